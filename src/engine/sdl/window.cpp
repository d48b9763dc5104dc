// The desktop window: events in, frames out, at the display's pace.
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <thread>

#include "engine/launch.h"
#include "engine/sdl/audio.h"
#include "engine/sdl/desktop.h"
#include "engine/sdl/icon.h"
#include "engine/sdl/lifecycle.h"
#include "engine/sdl/message_window.h"
#include "engine/sdl/offscreen.h"
#include "engine/sdl/renderer.h"
#include "engine/sdl/transform.h"

// Last: the X headers define names (None, Bool, Status) that other headers use.
#include <SDL_syswm.h>
#ifdef SDL_VIDEO_DRIVER_X11
#include <X11/Xlib.h>
#endif

namespace desktop {

namespace {

// Taken while the program's static data is set up, before main: the start the player sees.
const auto kProcessStart = std::chrono::steady_clock::now();

// Since the start: since the exec itself when the launcher wrote its wall-clock second into
// SNACK_EXEC_AT (bash's $EPOCHREALTIME), which counts the loading of the libraries too; else
// since the program's static data was set up.
double MillisecondsSinceStart() {
  if (const char* at = std::getenv("SNACK_EXEC_AT"); at && *at) {
    char* end = nullptr;
    const double execAt = std::strtod(at, &end);
    if (end != at && execAt > 0) {
      const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
      return (now - execAt) * 1000.0;
    }
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kProcessStart).count();
}

// The record of the faces found (RememberedFonts), so the next start need not look again.
constexpr const char* kFontsKey = "FontFiles";

char KeyName(SDL_Keycode sym) {
  if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<char>('A' + (sym - SDLK_a));
  if (sym >= SDLK_0 && sym <= SDLK_9) return static_cast<char>('0' + (sym - SDLK_0));
  if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return static_cast<char>('1' + (sym - SDLK_KP_1));
  if (sym == SDLK_KP_0) return '0';
  return 0;
}

// The player's keys by the engine's names; null for any other key.
const char* PlayerKey(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_ESCAPE:
      return "Escape";
    case SDLK_SPACE:
      return "Space";
    case SDLK_PAGEUP:
      return "PageUp";
    case SDLK_PAGEDOWN:
      return "PageDown";
    default:
      break;
  }
  static const char* const kF[12] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return kF[sym - SDLK_F1];
  return nullptr;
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
        case SDL_WINDOWEVENT_LEAVE:
          state.hoveredNode = 0;
          break;
        default:
          break;
      }
      break;
    case SDL_MOUSEMOTION: {
      // Only a button that does something lights up; a panel's click-swallowing backdrop does not.
      engine::Button* b = ButtonAt(engine, e.motion.x, e.motion.y);
      state.hoveredNode = b && b->target ? b->node()->id() : 0;
      break;
    }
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
    case SDL_KEYDOWN: {
      if (e.key.repeat) break;
      const SDL_Keycode sym = e.key.keysym.sym;
      const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
      // The window's own keys: they work on every screen, the menu's included.
      if (sym == SDLK_F11 || (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER))) {
        engine::ToggleFullscreen(engine);
        break;
      }
      if (alt) break;  // Alt with a letter belongs to the desktop, not to the game
      if (const char* name = PlayerKey(sym))
        engine.input().Press(std::string_view(name));
      else if (char k = KeyName(sym))
        engine.input().Press(k);
      break;
    }
    case SDL_MOUSEWHEEL: {
      // Up (away from the player) turns back a page, down turns forward, whichever way the
      // desktop scrolls its own lists.
      int y = e.wheel.y;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
      if (y > 0) engine.input().Press(std::string_view("WheelUp"));
      if (y < 0) engine.input().Press(std::string_view("WheelDown"));
      break;
    }
    default:
      break;
  }
}

namespace {

// No GPU render node: OpenGL would be Mesa's software rasteriser, which costs more CPU than our
// own drawing of only the changed regions and maps some 50 MB of LLVM. SDL_RENDER_DRIVER decides
// when the player sets it.
bool PreferSoftware() {
  if (const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER); driver && *driver)
    return std::string(driver) == "software";
#ifdef __linux__
  std::error_code ec;
  // Stepped with the error code: a range-for would throw if reading the directory failed midway.
  for (std::filesystem::directory_iterator it("/dev/dri", ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().string().rfind("renderD", 0) == 0 && access(it->path().c_str(), R_OK | W_OK) == 0)
      return false;
  return true;
#else
  return false;
#endif
}

// Where frames go.
class Display {
 public:
  virtual ~Display() = default;
  // Draws what changed since the last frame and shows it; false when nothing needed showing.
  // With `capture`, the frame is also written there as a PNG (false in `captured` on failure).
  virtual bool Show(engine::Node* root, const WindowState& pointer, const std::string& capture, bool& captured) = 0;
  // The window was resized or uncovered: the next Show() shows the whole picture.
  virtual void Lost() = 0;
  // Pointer position in window coordinates to logical canvas pixels.
  virtual void ToLogical(int& x, int& y) const = 0;
  virtual const char* name() const = 0;
  // Whether the last Show() drew the whole screen (a first frame, a resize, a new surface).
  virtual bool lastWhole() const = 0;
};

// What the window's frames cost, told when it closes (with --verbose): how many were drawn,
// and after the first, how many had to draw the whole screen, the slowest and how many took
// longer than a 60 Hz frame.
struct FrameCounts {
  int64_t frames = 0, drawn = 0, whole = 0, over = 0;
  double slowest = 0;  // ms of work in one frame: the game's step and the drawing
  void Add(double ms, bool wasDrawn, bool wasWhole) {
    ++frames;
    drawn += wasDrawn;
    if (frames == 1) return;  // the start-up's: measured on its own
    whole += wasDrawn && wasWhole;
    over += ms > 1000.0 / 60.0;
    slowest = std::max(slowest, ms);
  }
  std::string Describe() const {
    char line[200];
    std::snprintf(line, sizeof line,
                  "window frames: %lld, drawn %lld; after the first: whole-screen redraws %lld, slowest %.1f ms, "
                  "over 16.7 ms %lld",
                  static_cast<long long>(frames), static_cast<long long>(drawn), static_cast<long long>(whole), slowest,
                  static_cast<long long>(over));
    return line;
  }
};

// A GPU renderer: its back buffer is undefined after each present, so a changed frame is drawn
// whole; an unchanged one is not drawn or presented at all.
class GpuDisplay : public Display {
 public:
  GpuDisplay(SDL_Renderer* r, FontBook& fonts) : renderer_(r), scene_(r, fonts) {
    SDL_RenderSetLogicalSize(renderer_, static_cast<int>(kLogicalW), static_cast<int>(kLogicalH));
  }
  ~GpuDisplay() override {
    scene_.text().Clear();
    SDL_DestroyRenderer(renderer_);
  }
  bool Show(engine::Node* root, const WindowState& pointer, const std::string& capture, bool& captured) override {
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    scene_.SetPixelScale(std::min(sx, sy));
    scene_.SetPressed(pointer.pressedNode);
    scene_.SetHovered(pointer.hoveredNode);
    const bool changed = !scene_.Prepare(root).empty();
    if (!changed && !lost_ && capture.empty()) return false;
    // A GPU renderer draws every changed frame whole.
    scene_.DrawAll(root);
    if (!capture.empty()) captured = Capture(renderer_, capture);
    SDL_RenderPresent(renderer_);
    lost_ = false;
    return true;
  }
  void Lost() override { lost_ = true; }
  void ToLogical(int&, int&) const override {}  // SDL maps the pointer for a window's renderer
  const char* name() const override { return "gpu"; }
  bool lastWhole() const override { return true; }

 private:
  SDL_Renderer* renderer_;
  SceneRenderer scene_;
  bool lost_ = true;
};

// Has the X server paint the window's background in the letterbox colour, so that the bars
// around the canvas need neither be drawn into the window surface nor sent. False (and nothing
// done) on another display system.
bool LetterboxByTheServer(SDL_Window* window, const SDL_Surface* surface) {
#ifdef SDL_VIDEO_DRIVER_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  ::Display* x = info.info.x11.display;
  XSetWindowBackground(x, info.info.x11.window, SDL_MapRGB(surface->format, kLetterbox.r, kLetterbox.g, kLetterbox.b));
  // Painted now as well: until this the window had no background to paint exposed parts with.
  XClearWindow(x, info.info.x11.window);
  XFlush(x);
  return true;
#else
  (void)window;
  (void)surface;
  return false;
#endif
}

// The window's own surface, drawn by the software renderer: only the regions that changed are
// redrawn and sent to the screen. Where the X server paints the letterbox bars, only the canvas
// is: a window maximised on a landscape screen is mostly bars, and their part of the surface
// (two thirds of 33 MB at 3840 x 2160) is then never touched.
class SurfaceDisplay : public Display {
 public:
  SurfaceDisplay(SDL_Window* w, FontBook& fonts) : window_(w), fonts_(fonts) {}
  ~SurfaceDisplay() override { Drop(); }
  bool Open(std::string& err) {
    Drop();
    surface_ = SDL_GetWindowSurface(window_);
    renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
    if (!renderer_) {
      err = SDL_GetError();
      return false;
    }
    SDL_RenderSetLogicalSize(renderer_, static_cast<int>(kLogicalW), static_cast<int>(kLogicalH));
    scene_ = std::make_unique<SceneRenderer>(renderer_, fonts_);
    scene_->SetTarget(surface_);
    canvas_ = ToDevice({0, 0, static_cast<int>(kLogicalW), static_cast<int>(kLogicalH)});
    const bool bars = canvas_.w < surface_->w || canvas_.h < surface_->h;
    if (bars && !serverBars_) serverBars_ = LetterboxByTheServer(window_, surface_);
    // The letterbox bars never change: painted once per surface, around the canvas at least.
    if (serverBars_)
      FillUnclipped(canvas_);
    else
      FillUnclipped({0, 0, surface_->w, surface_->h});
    barsDrawn_ = !serverBars_;
    whole_ = true;
    return true;
  }
  bool Show(engine::Node* root, const WindowState& pointer, const std::string& capture, bool& captured) override {
    if (reopen_) {
      reopen_ = false;
      std::string err;
      if (!Open(err)) return false;
    }
    if (!renderer_) return false;
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    scene_->SetPixelScale(std::min(sx, sy));
    scene_->SetPressed(pointer.pressedNode);
    scene_->SetHovered(pointer.hoveredNode);
    const std::vector<SDL_Rect> regions = scene_->Prepare(root);
    lastWhole_ = whole_ || (regions.size() == 1 && regions[0].x <= 0 && regions[0].y <= 0 &&
                            regions[0].w >= static_cast<int>(kLogicalW) && regions[0].h >= static_cast<int>(kLogicalH));
    if (regions.empty() && !whole_ && capture.empty()) return false;
    if (!regions.empty()) scene_->DrawRegions(root, regions);
    SDL_RenderFlush(renderer_);
    if (!capture.empty()) {
      if (!barsDrawn_) DrawBars();  // the picture is the window's, bars and all
      captured = IMG_SavePNG(surface_, capture.c_str()) == 0;
    }
    if (whole_) {
      if (serverBars_)
        SDL_UpdateWindowSurfaceRects(window_, &canvas_, 1);
      else
        SDL_UpdateWindowSurface(window_);
      whole_ = false;
      return true;
    }
    std::vector<SDL_Rect> device;
    for (const SDL_Rect& r : regions) {
      SDL_Rect d = ToDevice(r);
      if (serverBars_ && !SDL_IntersectRect(&d, &canvas_, &d)) continue;
      if (d.w > 0 && d.h > 0) device.push_back(d);
    }
    if (!device.empty()) SDL_UpdateWindowSurfaceRects(window_, device.data(), static_cast<int>(device.size()));
    return true;
  }
  void Lost() override {
    // A new size means a new surface; an uncovered window only needs the picture sent again.
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    if (!surface_ || surface_->w != w || surface_->h != h) reopen_ = true;
    whole_ = true;
  }
  void ToLogical(int& x, int& y) const override {
    if (!renderer_) return;
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    SDL_Rect vp;
    SDL_RenderGetViewport(renderer_, &vp);
    const float px = static_cast<float>(surface_->w) / static_cast<float>(std::max(ww, 1)),
                py = static_cast<float>(surface_->h) / static_cast<float>(std::max(wh, 1));
    x = static_cast<int>(std::floor(static_cast<float>(x) * px / sx - static_cast<float>(vp.x)));
    y = static_cast<int>(std::floor(static_cast<float>(y) * py / sy - static_cast<float>(vp.y)));
  }
  const char* name() const override { return "software"; }
  bool lastWhole() const override { return lastWhole_; }

 private:
  // The device pixels a logical rectangle may touch, a pixel more all round.
  SDL_Rect ToDevice(const SDL_Rect& r) const {
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    SDL_Rect vp;
    SDL_RenderGetViewport(renderer_, &vp);
    const int x0 = std::max(0, static_cast<int>(std::floor(static_cast<float>(vp.x + r.x) * sx)) - 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(static_cast<float>(vp.y + r.y) * sy)) - 1);
    const int x1 = std::min(surface_->w, static_cast<int>(std::ceil(static_cast<float>(vp.x + r.x + r.w) * sx)) + 1);
    const int y1 = std::min(surface_->h, static_cast<int>(std::ceil(static_cast<float>(vp.y + r.y + r.h) * sy)) + 1);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
  }
  // Fills `r` with the letterbox colour, whatever clipping the renderer left on the surface.
  void FillUnclipped(const SDL_Rect& r) {
    SDL_Rect clip;
    SDL_GetClipRect(surface_, &clip);
    SDL_SetClipRect(surface_, nullptr);
    SDL_FillRect(surface_, &r, SDL_MapRGB(surface_->format, kLetterbox.r, kLetterbox.g, kLetterbox.b));
    SDL_SetClipRect(surface_, &clip);
  }
  // The bars the X server paints, drawn into the surface too.
  void DrawBars() {
    const SDL_Rect bars[] = {{0, 0, surface_->w, canvas_.y},
                             {0, canvas_.y + canvas_.h, surface_->w, surface_->h - canvas_.y - canvas_.h},
                             {0, canvas_.y, canvas_.x, canvas_.h},
                             {canvas_.x + canvas_.w, canvas_.y, surface_->w - canvas_.x - canvas_.w, canvas_.h}};
    for (const SDL_Rect& b : bars)
      if (b.w > 0 && b.h > 0) FillUnclipped(b);
    barsDrawn_ = true;
  }
  void Drop() {
    scene_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    surface_ = nullptr;  // owned by the window
  }
  SDL_Window* window_;
  FontBook& fonts_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SceneRenderer> scene_;
  bool whole_ = true, reopen_ = false, lastWhole_ = true;
  SDL_Rect canvas_{};        // the device pixels the canvas may touch
  bool serverBars_ = false;  // the X server paints the bars (the window's background is theirs)
  bool barsDrawn_ = true;    // the bars are in the surface too
};

// Sleeps out the rest of each frame to a deadline that moves on by one period a frame: the loop
// keeps the display's rate exactly (sleeps of whole milliseconds would run it a few frames a
// second fast) and never spins. A loop held up for a frame or more starts afresh from now.
class FramePacer {
 public:
  explicit FramePacer(double seconds)
      : period_(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds))),
        next_(Clock::now() + period_) {}
  void Wait() {
    const Clock::time_point now = Clock::now();
    if (now >= next_ + period_) {
      next_ = now + period_;
      return;
    }
    if (now < next_) std::this_thread::sleep_until(next_);
    next_ += period_;
  }

 private:
  using Clock = std::chrono::steady_clock;
  Clock::duration period_;
  Clock::time_point next_;
};

std::unique_ptr<Display> OpenDisplay(SDL_Window* window, FontBook& fonts, std::string& err) {
  if (!PreferSoftware()) {
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (r) return std::make_unique<GpuDisplay>(r, fonts);
  }
  // Our own framebuffer: without this SDL would present the window surface through a GPU
  // renderer of its own, and with it load the very GL stack we are avoiding.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  auto surface = std::make_unique<SurfaceDisplay>(window, fonts);
  if (!surface->Open(err)) return nullptr;
  return surface;
}

}  // namespace

int RunWindow(engine::Engine& engine, const Options& options, const WindowExtras& extras, const ConsoleSetup& setup,
              const ScriptDone& scriptDone) {
  if (!options.consoleScript.empty()) {
    if (!RunConsoleScript(engine, options.consoleScript, setup)) return 1;
    if (scriptDone) scriptDone(engine);
  }
  PrepareToLeaveCleanly();
  SDL_SetHint(SDL_HINT_APP_NAME, "Snack Stall");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // The game takes no typed text, yet opening the X input method reads the locale's whole table
  // of compose sequences first: most of what SDL's start costs. Unless the player named a table,
  // an empty one is read; the variable is gone again before anything is started from the game.
  const bool noCompose = std::getenv("XCOMPOSEFILE") == nullptr && setenv("XCOMPOSEFILE", "/dev/null", 0) == 0;
  const int init = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  if (noCompose) unsetenv("XCOMPOSEFILE");
  if (init != 0) {
    std::cerr << "snackstall: cannot open a window (" << SDL_GetError()
              << "); use --headless for the console or --screenshot FILE\n";
    return 1;
  }
  // With no display SDL falls back to drivers that draw nowhere: a game nobody can see would
  // run until killed. Only when asked for by name are they what the player wants.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (driver && (asked == nullptr || *asked == 0) &&
      (std::string(driver) == "offscreen" || std::string(driver) == "dummy" || std::string(driver) == "evdev")) {
    std::cerr << "snackstall: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not usable); "
                 "use --headless for the console or --screenshot FILE\n";
    SDL_Quit();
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
    // The faces an earlier start found, while their files are there: starting fontconfig costs
    // more than opening the window.
    const std::string knownFonts = engine.prefs().GetString(kFontsKey);
    RememberedFonts(knownFonts);
    if (!ChooseFont(options.font, file, err) || !fonts.Open(file, err)) {
      std::cerr << "snackstall: " << err << "\n";
      TTF_Quit();
      // Without the game's font only SDL's own message box is left to say it.
      ShowMessageWindow("小吃摊 Snack Stall", "小吃摊无法启动：找不到可以显示中文的字体。\n\n" + err, options.font,
                        extras);
      SDL_Quit();
      return 1;
    }
    std::string why;
    if (!fonts.OpenPictures(why)) engine.log().Info(TextOnlyNote(why));
    engine.fontFiles = fonts.Files();
    if (const std::string found = FontsToRemember(); !found.empty() && found != knownFonts) {
      engine.prefs().SetString(kFontsKey, found);
      engine.prefs().SaveInBackground("the fonts found could not be remembered for the next start");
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
    if (extras.windowW > 0 && extras.windowH > 0) SDL_SetWindowSize(window, extras.windowW, extras.windowH);
    // Fullscreen as the player left it; from here on the window follows the preference, which
    // F11, Alt+Enter and the settings' switch turn over.
    engine.canGoFullscreen = true;
    bool fullscreen = false;
    uint64_t prefsSeen = 0;
    bool prefsRead = false;
    auto followFullscreen = [&] {
      // The store is read again only after it changed.
      if (prefsRead && prefsSeen == engine.prefs().changes()) return;
      prefsRead = true;
      prefsSeen = engine.prefs().changes();
      const bool wanted = engine.prefs().GetInt(engine::kFullscreenKey, 0) != 0;
      if (wanted == fullscreen) return;
      if (SDL_SetWindowFullscreen(window, wanted ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        engine.log().Error(std::string("cannot change fullscreen: ") + SDL_GetError());
        engine.prefs().SetInt(engine::kFullscreenKey, fullscreen ? 1 : 0);
        return;
      }
      fullscreen = wanted;
    };
    followFullscreen();
    engine.openFolder = [](const std::string& folder, std::string& failure) {
      return engine::OpenFolderOnDesktop(folder, failure);
    };
    // Drawn once the first frame is up: nobody waits for the taskbar's picture.
    auto setIcon = [&] {
      std::string iconErr;
      if (SDL_Surface* icon = DrawIcon(64, options.font, iconErr)) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
      }
    };
    std::unique_ptr<Display> display = OpenDisplay(window, fonts, err);
    if (!display) {
      std::cerr << "snackstall: cannot draw into the window: " << err << "\n";
      SDL_DestroyWindow(window);
      TTF_Quit();
      SDL_Quit();
      return 1;
    }
    engine.log().Info(std::string("drawing with the ") + display->name() + " display");
    // Only now: a GPU renderer may have made the window anew.
    WatchWindow(window, engine);

    if (auto audio = MixerAudio::Open(why))
      engine.SetAudioBackend(std::move(audio));
    else
      engine.log().Info("silent: " + why);

    // Never faster than the display; where vsync does not hold the loop back (no GPU, some
    // virtual displays), the loop sleeps out the rest of the frame instead of spinning.
    int hz = 60;
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate >= 30) hz = mode.refresh_rate;
    FramePacer pacer(1.0 / hz);
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());

    WindowState state;
    FrameCounts counts;
    std::vector<engine::AudioSource*> sources;
    const engine::Scene* sourcesOf = nullptr;
    uint64_t sourcesAt = 0;
    uint64_t last = SDL_GetPerformanceCounter();
    int64_t frames = 0;
    auto handle = [&](SDL_Event e) {
      if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) display->ToLogical(e.button.x, e.button.y);
      if (e.type == SDL_MOUSEMOTION) display->ToLogical(e.motion.x, e.motion.y);
      if (e.type == SDL_WINDOWEVENT &&
          (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED ||
           e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN))
        display->Lost();
      HandleEvent(engine, e, state);
      if (WindowGone(e)) state.quit = true;
    };
    while (!state.quit) {
      if (LeaveRequested()) break;
      const uint64_t frameStart = SDL_GetPerformanceCounter();
      SDL_Event e;
      if (engine.inBackground()) {
        // Nothing ticks and nothing is drawn: wait for the window to come back, waking now and
        // then to hear a signal that asks the game to leave.
        if (SDL_WaitEventTimeout(&e, 200)) handle(e);
        while (!state.quit && SDL_PollEvent(&e)) handle(e);
        continue;
      }
      while (!state.quit && SDL_PollEvent(&e)) handle(e);
      if (state.quit || engine.inBackground()) continue;
      followFullscreen();
      const uint64_t now = SDL_GetPerformanceCounter();
      if (state.resumed) {
        // Time away is the idle catch-up's business, not one giant frame.
        last = now;
        state.resumed = false;
      }
      const float dt = static_cast<float>(static_cast<double>(now - last) / freq);
      last = now;
      engine.Frame(dt);
      // The sound sources are looked for only when the scene's components changed.
      if (&engine.scene() != sourcesOf || engine.scene().membership() != sourcesAt) {
        sources = engine.scene().FindAll<engine::AudioSource>();
        sourcesOf = &engine.scene();
        sourcesAt = engine.scene().membership();
      }
      engine.audio().Sync(sources);
      // The game's wish to keep the screen on (screenSleepTimeout -1) is a phone's: on a desktop
      // the screen saver and the lock keep working while the game is open.

      ++frames;
      const bool final = (extras.quitAfterFrames > 0 && frames >= extras.quitAfterFrames) ||
                         (frames == 1 && extras.exitAfterFirstFrame);
      bool captured = true;
      const bool drawn =
          display->Show(engine.scene().root(), state, final ? extras.captureFile : std::string(), captured);
      counts.Add(static_cast<double>(SDL_GetPerformanceCounter() - frameStart) * 1000.0 / freq, drawn,
                 display->lastWhole());
      if (!captured) {
        std::cerr << "snackstall: cannot capture the window to " << extras.captureFile << "\n";
        rc = 1;
      }
      if (frames == 1 && extras.exitAfterFirstFrame) {
        std::printf("first frame presented after %.1f ms\n", MillisecondsSinceStart());
        std::fflush(stdout);
        break;
      }
      if (final || engine.quitRequested()) break;
      if (frames == 1) setIcon();

      pacer.Wait();
    }
    engine.log().Info(counts.Describe());
    engine.RunQuitHook();
    StopWatching(engine);
    engine.openFolder = nullptr;
    engine.canGoFullscreen = false;
    engine.SetAudioBackend(nullptr);  // closes the mixer while SDL is still up
    display.reset();
    DestroyWindow(window);
  }
  TTF_Quit();
  SDL_Quit();
  return rc;
}

}  // namespace desktop
