#include "engine/sdl/lifecycle.h"

#include <SDL_syswm.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <iostream>

#include "engine/sdl/desktop.h"

#ifdef SDL_VIDEO_DRIVER_X11
#include <X11/Xlib.h>
#endif

namespace desktop {

namespace {

volatile std::sig_atomic_t leaveSignal = 0;
std::atomic<bool> windowGone{false};
engine::Engine* watched = nullptr;

void OnLeaveSignal(int sig) {
  leaveSignal = sig;
}

#ifdef SDL_VIDEO_DRIVER_X11
::Window watchedWindow = 0;
Display* watchedDisplay = nullptr;

// A request about a window that no longer exists is the window destroyed under us: noted, and
// the loop leaves. Any other X error is logged; SDL's own handler would end the process.
int OnXError(Display*, XErrorEvent* e) {
  if (e->error_code == BadWindow || e->error_code == BadDrawable || e->resourceid == watchedWindow) windowGone = true;
  if (watched)
    watched->log().Error("X error " + std::to_string(e->error_code) + " on request " + std::to_string(e->request_code));
  return 0;
}

// The connection to the display is lost: no window can come back. The X library would end the
// process on return, so the game's last save happens here, on the main thread, between frames
// (the X library is only called there, never from inside the game's frame).
int OnXIoError(Display*) {
  if (watched) {
    std::cerr << "snackstall: the display went away; saving and leaving\n";
    watched->RunQuitHook();
    watched->prefs().Save();
    watched->prefs().Close();
  }
  std::cerr.flush();
  _exit(0);
}
#endif

}  // namespace

void PrepareToLeaveCleanly() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  struct sigaction sa {};
  sa.sa_handler = OnLeaveSignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaction(sig, &sa, nullptr);
}

bool LeaveRequested() {
  return leaveSignal != 0 || windowGone;
}

void WatchWindow(SDL_Window* window, engine::Engine& engine) {
  watched = &engine;
  // SDL turns the screen saver off for as long as video runs; a desktop game has no cause to.
  SDL_EnableScreenSaver();
  engine.setClipboardText = [](const std::string& text) { return SDL_SetClipboardText(text.c_str()) == 0; };
  engine.getClipboardText = [] {
    std::string text;
    if (char* t = SDL_GetClipboardText()) {
      text = t;
      SDL_free(t);
    }
    return text;
  };
#ifdef SDL_VIDEO_DRIVER_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    watchedWindow = info.info.x11.window;
    watchedDisplay = info.info.x11.display;
    XSetErrorHandler(OnXError);
    XSetIOErrorHandler(OnXIoError);
    // The X events SDL does not handle itself, the window's destruction among them.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  }
#else
  (void)window;
#endif
}

bool WindowGone(const SDL_Event& event) {
#ifdef SDL_VIDEO_DRIVER_X11
  if (event.type == SDL_SYSWMEVENT && event.syswm.msg && event.syswm.msg->subsystem == SDL_SYSWM_X11) {
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type == DestroyNotify && x.xdestroywindow.window == watchedWindow) windowGone = true;
  }
#else
  (void)event;
#endif
  return windowGone;
}

void StopWatching(engine::Engine& engine) {
  engine.setClipboardText = nullptr;
  engine.getClipboardText = nullptr;
  // The handlers stay: destroying a window that is already gone answers with an X error, which
  // SDL's handler would turn into an exit code of 1 on the way out.
  watched = nullptr;
}

}  // namespace desktop

namespace desktop {

void DestroyWindow(SDL_Window* window) {
  SDL_DestroyWindow(window);
#ifdef SDL_VIDEO_DRIVER_X11
  // The answers to requests about a window that was already gone come back here, to the
  // handler that ignores them, not after SDL has put back the one that ends the process.
  if (watchedDisplay) XSync(watchedDisplay, False);
  watchedDisplay = nullptr;
  watchedWindow = 0;
#endif
}

}  // namespace desktop
