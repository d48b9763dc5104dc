// The desktop window: events in, frames out, at the display's pace.
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <chrono>
#include <cstdio>
#include <iostream>

#include "engine/sdl/audio.h"
#include "engine/sdl/desktop.h"
#include "engine/sdl/icon.h"
#include "engine/sdl/offscreen.h"
#include "engine/sdl/renderer.h"
#include "engine/sdl/transform.h"

namespace desktop {

namespace {

// Taken while the program's static data is set up, before main: the start the player sees.
const auto kProcessStart = std::chrono::steady_clock::now();

char KeyName(SDL_Keycode sym) {
  if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<char>('A' + (sym - SDLK_a));
  if (sym >= SDLK_0 && sym <= SDLK_9) return static_cast<char>('0' + (sym - SDLK_0));
  if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return static_cast<char>('1' + (sym - SDLK_KP_1));
  if (sym == SDLK_KP_0) return '0';
  return 0;
}

// The back buffer before it is presented (afterwards its contents are undefined). SDL reads the
// letterboxed canvas in device pixels into the top-left of a buffer the size of the whole output,
// which is never smaller than the canvas.
bool Capture(SDL_Renderer* renderer, const std::string& file) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer, &w, &h);
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  bool ok = shot && SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) == 0 &&
            IMG_SavePNG(shot, file.c_str()) == 0;
  if (!ok) std::cerr << "snackstall: cannot capture the window to " << file << ": " << SDL_GetError() << "\n";
  if (shot) SDL_FreeSurface(shot);
  return ok;
}

engine::Button* ButtonAt(engine::Engine& engine, int x, int y) {
  return FindButtonAt(engine.scene().root(), kLogicalW, kLogicalH, static_cast<float>(x), static_cast<float>(y));
}

}  // namespace

void HandleEvent(engine::Engine& engine, const SDL_Event& e, WindowState& state) {
  switch (e.type) {
    case SDL_QUIT:
      state.quit = true;
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          // Background is "cannot be seen", not "lost focus": a game left visible beside
          // another window keeps selling.
          if (!engine.inBackground()) engine.NotifyPause(true);
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
          if (engine.inBackground()) {
            engine.NotifyPause(false);
            state.resumed = true;
          }
          break;
        case SDL_WINDOWEVENT_CLOSE:
          state.quit = true;
          break;
        default:
          break;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT) {
        engine::Button* b = ButtonAt(engine, e.button.x, e.button.y);
        state.pressedNode = b ? b->node()->id() : 0;
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT) {
        // A click is a press and a release on the same button; sliding off cancels it.
        engine::Button* b = ButtonAt(engine, e.button.x, e.button.y);
        const uint64_t pressed = state.pressedNode;
        state.pressedNode = 0;
        if (b && b->node()->id() == pressed) {
          std::string err;
          if (!b->Click(&err)) engine.log().Error("click on " + b->node()->Path() + ": " + err);
        }
      }
      break;
    case SDL_KEYDOWN:
      if (!e.key.repeat)
        if (char k = KeyName(e.key.keysym.sym)) engine.input().Press(k);
      break;
    default:
      break;
  }
}

bool SaveOnQuit(engine::Engine& engine) {
  bool saved = false;
  engine.scene().ForEachComponent([&](engine::Component* c) {
    if (saved || c->removed() || c->Type().name != "SaveAndReload") return;
    const engine::FieldInfo* cycle = c->Type().Field("saveCycle");
    const engine::OpInfo* save = c->Type().Op("SaveData");
    if (!cycle || !save) return;
    const engine::Json on = cycle->get(c);
    if (!on.is_boolean() || !on.get<bool>()) return;  // still at the menu: nothing to keep
    engine::Json result;
    std::string err;
    if (save->invoke(c, engine::Json::array(), result, err))
      saved = true;
    else
      engine.log().Error("saving on quit failed: " + err);
  });
  return saved;
}

int RunWindow(engine::Engine& engine, const app::Options& options, const WindowExtras& extras) {
  SDL_SetHint(SDL_HINT_APP_NAME, "Snack Stall");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::cerr << "snackstall: cannot open a window (" << SDL_GetError()
              << "); use --headless for the console or --screenshot FILE\n";
    return 1;
  }
  if (TTF_Init() != 0) {
    std::cerr << "snackstall: cannot start the font renderer: " << TTF_GetError() << "\n";
    SDL_Quit();
    return 1;
  }
  int rc = 0;
  {
    FontFile file;
    FontBook fonts;
    std::string err;
    if (!ChooseFont(options.font, file, err) || !fonts.Open(file, err)) {
      std::cerr << "snackstall: " << err << "\n";
      TTF_Quit();
      SDL_Quit();
      return 1;
    }

    // Portrait, as tall as the screen allows up to the design size.
    int h = static_cast<int>(kLogicalH);
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) h = std::min(h, usable.h * 92 / 100);
    const int w = h * static_cast<int>(kLogicalW) / static_cast<int>(kLogicalH);
    SDL_Window* window = SDL_CreateWindow("小吃摊 Snack Stall", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
      std::cerr << "snackstall: cannot open a window: " << SDL_GetError() << "\n";
      TTF_Quit();
      SDL_Quit();
      return 1;
    }
    SDL_SetWindowMinimumSize(window, 270, 480);
    std::string iconErr;
    if (SDL_Surface* icon = DrawIcon(64, options.font, iconErr)) {
      SDL_SetWindowIcon(window, icon);
      SDL_FreeSurface(icon);
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
      std::cerr << "snackstall: cannot draw into the window: " << SDL_GetError() << "\n";
      SDL_DestroyWindow(window);
      TTF_Quit();
      SDL_Quit();
      return 1;
    }
    // Letterboxed at any window shape; SDL also maps the pointer into these logical pixels.
    SDL_RenderSetLogicalSize(renderer, static_cast<int>(kLogicalW), static_cast<int>(kLogicalH));

    std::string why;
    if (auto audio = MixerAudio::Open(why))
      engine.SetAudioBackend(std::move(audio));
    else
      engine.log().Info("silent: " + why);

    // Never faster than the display; where vsync does not hold the loop back (some virtual
    // displays), the loop sleeps out the rest of the frame instead of spinning.
    int hz = 60;
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate >= 30) hz = mode.refresh_rate;
    const double period = 1.0 / hz;
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());

    {
      SceneRenderer scene(renderer, fonts);
      WindowState state;
      uint64_t last = SDL_GetPerformanceCounter();
      int64_t frames = 0;
      while (!state.quit) {
        const uint64_t frameStart = SDL_GetPerformanceCounter();
        SDL_Event e;
        if (engine.inBackground()) {
          // Nothing ticks and nothing is drawn: wait for the window to come back.
          if (SDL_WaitEvent(&e)) HandleEvent(engine, e, state);
          while (!state.quit && SDL_PollEvent(&e)) HandleEvent(engine, e, state);
          continue;
        }
        while (!state.quit && SDL_PollEvent(&e)) HandleEvent(engine, e, state);
        if (state.quit || engine.inBackground()) continue;
        const uint64_t now = SDL_GetPerformanceCounter();
        if (state.resumed) {
          // Time away is the idle catch-up's business, not one giant frame.
          last = now;
          state.resumed = false;
        }
        const float dt = static_cast<float>((now - last) / freq);
        last = now;
        engine.Frame(dt);
        engine.audio().Sync(engine.scene().FindAll<engine::AudioSource>());

        float sx = 1, sy = 1;
        SDL_RenderGetScale(renderer, &sx, &sy);
        scene.SetPixelScale(std::min(sx, sy));
        scene.SetPressed(state.pressedNode);
        scene.DrawFrame(engine.scene().root());
        ++frames;
        const bool last = (extras.quitAfterFrames > 0 && frames >= extras.quitAfterFrames) ||
                          (frames == 1 && extras.exitAfterFirstFrame);
        if (last && !extras.captureFile.empty() && !Capture(renderer, extras.captureFile)) rc = 1;
        SDL_RenderPresent(renderer);
        if (frames == 1 && extras.exitAfterFirstFrame) {
          const double ms =
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kProcessStart).count();
          std::printf("first frame presented after %.1f ms\n", ms);
          std::fflush(stdout);
          break;
        }
        if (extras.quitAfterFrames > 0 && frames >= extras.quitAfterFrames) break;

        const double spent = (SDL_GetPerformanceCounter() - frameStart) / freq;
        if (spent < period - 0.001) SDL_Delay(static_cast<Uint32>((period - spent) * 1000));
      }
      SaveOnQuit(engine);
    }
    engine.SetAudioBackend(nullptr);  // closes the mixer while SDL is still up
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
  }
  TTF_Quit();
  SDL_Quit();
  return rc;
}

}  // namespace desktop
