// The window game on a display of its own, ended every way a desktop ends a program: the four
// signals, the window closed, the window destroyed by another program, the game's connection
// killed, the display gone. Each time a game under way is saved once, the store holds it in
// its one file, and the process exits 0 instead of living on without a window. And while it
// runs, the display's screen saver still comes on.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "engine/prefs.h"
#include "support/game_fixture.h"
#include "support/game_process.h"

// Last: the X headers define names (None, Bool, Status) that other headers use.
#include "desktop/virtual_display.h"

#include <X11/extensions/scrnsaver.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::GameProcess;
using testing_support::TempDir;
using testing_support::VirtualDisplay;
using testing_support::WaitFor;

struct Way {
  const char* name;
  std::function<void(VirtualDisplay&, ::Window, pid_t)> end;
};

void PrintTo(const Way& w, std::ostream* os) {
  *os << w.name;
}

class Leaving : public ::testing::TestWithParam<Way> {};

TEST_P(Leaving, SavesTheGameOnceAndExitsZero) {
  VirtualDisplay x;
  ASSERT_NE(x.display(), nullptr) << "Xvfb is needed (scripts/setup installs it)";
  TempDir dir;
  const std::string script = dir.path() + "/play.txt";
  // A game under way whose save period never comes round: only leaving can save it.
  std::ofstream(script) << "call Menu NewGame\nset SaveAndReload.saveTime 100000\nset PlayerAttribute.money 4242\n";
  GameProcess game({testing_support::SnackBinary(), "--data-dir", dir.path() + "/data", "--console-script", script},
                   {"DISPLAY=" + x.name(), "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"});
  ::Window window = 0;
  ASSERT_TRUE(WaitFor([&] { return (window = x.Find("Snack Stall")) != 0; }, 15s)) << game.Stderr();
  // A few frames in the window; a GPU renderer makes the window anew as it starts, so the one
  // to act on is the one there now.
  std::this_thread::sleep_for(500ms);
  window = x.Find("Snack Stall");
  ASSERT_NE(window, 0u);

  GetParam().end(x, window, game.pid());
  const int code = game.WaitWithin(10000);
  ASSERT_EQ(code, 0) << (code == -1 ? "still running without its window" : "") << "\n" << game.Stderr();

  const std::string store = dir.path() + "/data/prefs.sqlite3";
  std::error_code ec;
  EXPECT_TRUE(!fs::exists(store + "-wal") || fs::file_size(store + "-wal", ec) == 0)
      << "the log is folded into the store file";
  // The store file alone, without anything beside it, holds the game.
  TempDir copy;
  fs::copy_file(store, copy.path() + "/prefs.sqlite3");
  engine::Prefs prefs;
  std::string err;
  ASSERT_TRUE(prefs.Open(copy.path() + "/prefs.sqlite3", err)) << err;
  ASSERT_TRUE(prefs.HasKey("data")) << "nothing was saved on the way out";
  EXPECT_EQ(nlohmann::json::parse(prefs.GetString("data"))["money"], 4242);
}

INSTANTIATE_TEST_SUITE_P(EveryWay, Leaving,
                         ::testing::Values(Way{"Sigterm", [](VirtualDisplay&, ::Window, pid_t p) { kill(p, SIGTERM); }},
                                           Way{"Sigint", [](VirtualDisplay&, ::Window, pid_t p) { kill(p, SIGINT); }},
                                           Way{"Sighup", [](VirtualDisplay&, ::Window, pid_t p) { kill(p, SIGHUP); }},
                                           Way{"Sigquit", [](VirtualDisplay&, ::Window, pid_t p) { kill(p, SIGQUIT); }},
                                           Way{"WindowClosed",
                                               [](VirtualDisplay& x, ::Window w, pid_t) {
                                                 // What a window manager sends for the close button.
                                                 XEvent e{};
                                                 e.xclient.type = ClientMessage;
                                                 e.xclient.window = w;
                                                 e.xclient.message_type =
                                                     XInternAtom(x.display(), "WM_PROTOCOLS", False);
                                                 e.xclient.format = 32;
                                                 e.xclient.data.l[0] = static_cast<long>(
                                                     XInternAtom(x.display(), "WM_DELETE_WINDOW", False));
                                                 e.xclient.data.l[1] = CurrentTime;
                                                 XSendEvent(x.display(), w, False, NoEventMask, &e);
                                                 XFlush(x.display());
                                               }},
                                           Way{"WindowDestroyed",
                                               [](VirtualDisplay& x, ::Window w, pid_t) {
                                                 XDestroyWindow(x.display(), w);
                                                 XFlush(x.display());
                                               }},
                                           Way{"ConnectionKilled",
                                               [](VirtualDisplay& x, ::Window w, pid_t) {
                                                 XKillClient(x.display(), w);
                                                 XFlush(x.display());
                                               }},
                                           Way{"DisplayGone", [](VirtualDisplay& x, ::Window, pid_t) { x.Vanish(); }}),
                         [](const ::testing::TestParamInfo<Way>& info) { return std::string(info.param.name); });

TEST(Desktop, TheScreenSaverStillComesOnWhileTheGameRuns) {
  VirtualDisplay x;
  ASSERT_NE(x.display(), nullptr) << "Xvfb is needed (scripts/setup installs it)";
  int event = 0, error = 0;
  ASSERT_TRUE(XScreenSaverQueryExtension(x.display(), &event, &error)) << "the display has no screen saver extension";
  XSetScreenSaver(x.display(), 1, 0, DontPreferBlanking, AllowExposures);  // on after a second idle
  XFlush(x.display());
  TempDir dir;
  GameProcess game({testing_support::SnackBinary(), "--data-dir", dir.path() + "/data"},
                   {"DISPLAY=" + x.name(), "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"});
  ASSERT_TRUE(WaitFor([&] { return x.Find("Snack Stall") != 0; }, 15s)) << game.Stderr();
  XScreenSaverInfo* info = XScreenSaverAllocInfo();
  const bool on = WaitFor(
      [&] {
        XScreenSaverQueryInfo(x.display(), DefaultRootWindow(x.display()), info);
        return info->state == ScreenSaverOn;
      },
      5s);
  XFree(info);
  EXPECT_TRUE(on) << "the game kept the screen saver off";
  kill(game.pid(), SIGTERM);
  EXPECT_EQ(game.WaitWithin(10000), 0);
}

}  // namespace
