// The baseline for the desktop CPU measurement: a window of the game's size and renderer that
// presents an empty frame at the game's pace (vsync, else a sleeping 60 Hz cap) and nothing else.
// Usage: bare_sdl_loop SECONDS
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 20.0;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare_sdl_loop: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
  if (!r) {
    std::fprintf(stderr, "bare_sdl_loop: %s\n", SDL_GetError());
    return 1;
  }
  SDL_RenderSetLogicalSize(r, 540, 960);
  int hz = 60;
  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(w, &mode) == 0 && mode.refresh_rate >= 30) hz = mode.refresh_rate;
  const double period = 1.0 / hz, freq = static_cast<double>(SDL_GetPerformanceFrequency());
  const uint64_t start = SDL_GetPerformanceCounter();
  long frames = 0;
  bool quit = false;
  while (!quit && (SDL_GetPerformanceCounter() - start) / freq < seconds) {
    const uint64_t frameStart = SDL_GetPerformanceCounter();
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT) quit = true;
    SDL_SetRenderDrawColor(r, 58, 36, 22, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
    ++frames;
    const double spent = (SDL_GetPerformanceCounter() - frameStart) / freq;
    if (spent < period - 0.001) SDL_Delay(static_cast<Uint32>((period - spent) * 1000));
  }
  std::printf("bare_sdl_loop: %ld frames in %.1f s\n", frames, (SDL_GetPerformanceCounter() - start) / freq);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
