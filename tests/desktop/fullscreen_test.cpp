// The real window and fullscreen: a game the player left fullscreen asks the window manager for
// it as it opens, and F11 pressed in the window gives the window back, remembered for the next
// start.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/prefs.h"
#include "support/game_fixture.h"
#include "support/game_process.h"

// Last: the X headers define names (None, Bool, Status) that other headers use.
#include "desktop/virtual_display.h"

#include <X11/keysym.h>

namespace {

using namespace std::chrono_literals;
using testing_support::GameProcess;
using testing_support::TempDir;
using testing_support::VirtualDisplay;
using testing_support::WaitFor;

// What the game asked the window manager about fullscreen, in order: true to add the state,
// false to take it away. The display has no window manager; the test listens where one would.
class FullscreenRequests {
 public:
  explicit FullscreenRequests(Display* d)
      : d_(d),
        state_(XInternAtom(d, "_NET_WM_STATE", False)),
        fullscreen_(XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False)) {
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, False);
  }
  // Reads what has come; the requests so far.
  const std::vector<bool>& Seen() {
    while (XPending(d_) > 0) {
      XEvent e;
      XNextEvent(d_, &e);
      if (e.type != ClientMessage || e.xclient.message_type != state_) continue;
      const auto atom = static_cast<Atom>(e.xclient.data.l[1]), other = static_cast<Atom>(e.xclient.data.l[2]);
      if (atom == fullscreen_ || other == fullscreen_) asked_.push_back(e.xclient.data.l[0] == 1);
    }
    return asked_;
  }

 private:
  Display* d_;
  Atom state_, fullscreen_;
  std::vector<bool> asked_;
};

// A key pressed and let go in `w`, which has the keyboard.
void PressKey(Display* d, ::Window w, KeySym sym) {
  XSetInputFocus(d, w, RevertToParent, CurrentTime);
  XSync(d, False);
  for (int type : {KeyPress, KeyRelease}) {
    XEvent e{};
    e.xkey.type = type;
    e.xkey.display = d;
    e.xkey.window = w;
    e.xkey.root = DefaultRootWindow(d);
    e.xkey.time = CurrentTime;
    e.xkey.same_screen = True;
    e.xkey.keycode = XKeysymToKeycode(d, sym);
    XSendEvent(d, w, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
  }
  XFlush(d);
}

TEST(Fullscreen, AGameLeftFullscreenAsksForItAtStartAndF11GivesTheWindowBackForTheNextStart) {
  VirtualDisplay x;
  ASSERT_NE(x.display(), nullptr) << "Xvfb is needed (scripts/setup installs it)";
  TempDir dir;
  const std::string data = dir.path() + "/data";
  const std::string prefsFile = data + "/prefs.sqlite3";
  std::filesystem::create_directories(data);
  {
    engine::Prefs prefs;
    std::string err;
    ASSERT_TRUE(prefs.Open(prefsFile, err)) << err;
    prefs.SetInt(engine::kFullscreenKey, 1);
    ASSERT_TRUE(prefs.Save()) << prefs.lastError();
  }
  FullscreenRequests requests(x.display());
  GameProcess game({testing_support::SnackBinary(), "--data-dir", data},
                   {"DISPLAY=" + x.name(), "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"});
  ::Window window = 0;
  ASSERT_TRUE(WaitFor([&] { return (window = x.Find("Snack Stall")) != 0; }, 15s)) << game.Stderr();
  EXPECT_TRUE(WaitFor([&] { return requests.Seen() == std::vector<bool>{true}; }, 10s))
      << "requests seen: " << requests.Seen().size();

  PressKey(x.display(), window, XK_F11);
  EXPECT_TRUE(WaitFor(
      [&] {
        return requests.Seen() == std::vector<bool>{true, false};
      },
      10s))
      << "requests seen: " << requests.Seen().size();

  testing_support::AskToClose(x.display(), window);
  EXPECT_EQ(game.WaitWithin(15000), 0) << game.Stderr();
  engine::Prefs disk;
  std::string err;
  ASSERT_TRUE(disk.OpenReadOnly(prefsFile, err)) << err;
  EXPECT_EQ(disk.GetInt(engine::kFullscreenKey, -1), 0) << "the window's choice is remembered";
}

}  // namespace
