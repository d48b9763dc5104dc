// The baselines for the desktop CPU measurement: a window of the game's size that presents an
// empty frame at the game's pace (vsync, else a sleeping cap at the display's rate) and does
// nothing else. It presents the way the game would on this machine: through a GPU renderer, or,
// with no GPU render node, by sending the window's own surface (the game's software display).
// With "poll" it presents once and then only polls its events and sleeps out each 60 Hz frame:
// what a game whose screen does not change could cost at the least.
// Usage: bare_sdl_loop SECONDS [gpu|software|poll]
#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace {
bool NoGpu() {
  if (const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER); driver && *driver)
    return std::string(driver) == "software";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
    if (entry.path().filename().string().rfind("renderD", 0) == 0 && access(entry.path().c_str(), R_OK | W_OK) == 0)
      return false;
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 20.0;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare_sdl_loop: %s\n", SDL_GetError());
    return 1;
  }
  const bool poll = argc > 2 && std::strcmp(argv[2], "poll") == 0;
  const bool software = poll || (argc > 2 ? std::strcmp(argv[2], "software") == 0 : NoGpu());
  SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* r = nullptr;
  SDL_Surface* surface = nullptr;
  if (w && software) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    surface = SDL_GetWindowSurface(w);
  } else if (w) {
    r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (r) SDL_RenderSetLogicalSize(r, 540, 960);
  }
  if (!r && !surface) {
    std::fprintf(stderr, "bare_sdl_loop: %s\n", SDL_GetError());
    return 1;
  }
  int hz = 60;
  SDL_DisplayMode mode;
  if (!poll && SDL_GetWindowDisplayMode(w, &mode) == 0 && mode.refresh_rate >= 30) hz = mode.refresh_rate;
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  // Paced as the game paces its frames: to a deadline one period on each frame.
  using Clock = std::chrono::steady_clock;
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / hz));
  Clock::time_point next = Clock::now() + period;
  const uint64_t start = SDL_GetPerformanceCounter();
  long frames = 0;
  bool quit = false;
  while (!quit && (SDL_GetPerformanceCounter() - start) / freq < seconds) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT) quit = true;
    if (poll && frames > 0) {
      // The screen stays as it is.
    } else if (surface) {
      SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 58, 36, 22));
      SDL_UpdateWindowSurface(w);
    } else {
      SDL_SetRenderDrawColor(r, 58, 36, 22, 255);
      SDL_RenderClear(r);
      SDL_RenderPresent(r);
    }
    ++frames;
    const Clock::time_point now = Clock::now();
    if (now >= next + period) {
      next = now + period;
      continue;
    }
    if (now < next) std::this_thread::sleep_until(next);
    next += period;
  }
  std::printf("bare_sdl_loop (%s): %ld frames in %.1f s\n",
              poll       ? "poll"
              : software ? "software"
                         : "gpu",
              frames, (SDL_GetPerformanceCounter() - start) / freq);
  if (r) SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
