// A window wider than the canvas shows the letterbox bars beside it in their colour, and a part
// of the window covered by another and uncovered again is drawn again, bars and canvas alike.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "support/game_fixture.h"
#include "support/game_process.h"

// Last: the X headers define names (None, Bool, Status) that other headers use.
#include "desktop/virtual_display.h"

#include <X11/Xutil.h>

namespace {

using namespace std::chrono_literals;
using testing_support::GameProcess;
using testing_support::TempDir;
using testing_support::VirtualDisplay;
using testing_support::WaitFor;

constexpr unsigned long kLetterbox = 0x3A2416;  // 58, 36, 22
constexpr unsigned long kCover = 0x00FF00;      // a green the game never draws

struct Grab {
  int w = 0, h = 0;
  std::vector<unsigned long> px;
  unsigned long At(int x, int y) const {
    return px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
  }
};

Grab Shown(Display* d, ::Window w) {
  XWindowAttributes a;
  Grab g;
  if (!XGetWindowAttributes(d, w, &a)) return g;
  XImage* img =
      XGetImage(d, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
  if (!img) return g;
  g.w = a.width;
  g.h = a.height;
  for (int y = 0; y < g.h; ++y)
    for (int x = 0; x < g.w; ++x) g.px.push_back(XGetPixel(img, x, y) & 0xFFFFFF);
  XDestroyImage(img);
  return g;
}

TEST(Letterbox, TheBarsShowTheirColourAndAnUncoveredPartIsShownAgain) {
  VirtualDisplay x;
  ASSERT_NE(x.display(), nullptr) << "Xvfb is needed (scripts/setup installs it)";
  TempDir dir;
  const std::string script = dir.path() + "/wheel.txt";
  // The wheel with the day's spins used up.
  std::ofstream(script) << "call Menu NewGame\nset PlayerAttribute.currntTurnTableTime 5\n"
                           "call ModuleViewManager EnterSquare\ncall Square EnterTurnTable\nadvance 0.3\n";
  GameProcess game({testing_support::SnackBinary(), "--data-dir", dir.path() + "/data", "--console-script", script,
                    "--window-size", "780x940"},
                   {"DISPLAY=" + x.name(), "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"});
  ::Window window = 0;
  ASSERT_TRUE(WaitFor([&] { return (window = x.Find("Snack Stall")) != 0; }, 15s)) << game.Stderr();
  // All of it on the screen, where the display can be read back. The canvas is 940 high and 529
  // wide in the middle: bars of some 125 pixels either side.
  XMoveWindow(x.display(), window, 0, 0);
  XSync(x.display(), False);
  Grab before;
  ASSERT_TRUE(WaitFor(
      [&] {
        before = Shown(x.display(), window);
        return before.w == 780 && before.h == 940 && before.At(390, 470) != kLetterbox && before.At(390, 470) != 0;
      },
      10s))
      << "the canvas was never drawn\n"
      << game.Stderr();
  std::this_thread::sleep_for(500ms);
  before = Shown(x.display(), window);
  for (int y : {2, 470, 937})
    for (int bx : {0, 60, 120, 660, 719, 779})
      EXPECT_EQ(before.At(bx, y), kLetterbox) << "bar pixel " << bx << "," << y;

  // Another window over the middle of both bars and the canvas, then gone again.
  Display* d = x.display();
  XSetWindowAttributes a;
  a.override_redirect = True;
  a.background_pixel = kCover;
  int wx = 0, wy = 0;
  ::Window child;
  XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &wx, &wy, &child);
  const int top = 300, bottom = 700;
  ::Window cover = XCreateWindow(d, DefaultRootWindow(d), wx + 20, wy + top, 740, bottom - top, 0, CopyFromParent,
                                 InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
  XMapRaised(d, cover);
  XSync(d, False);
  std::this_thread::sleep_for(400ms);
  XDestroyWindow(d, cover);
  XSync(d, False);
  std::this_thread::sleep_for(600ms);
  const Grab after = Shown(d, window);
  ASSERT_EQ(after.px.size(), before.px.size());
  int stale = 0, bars = 0;
  for (int y = top; y < bottom; ++y)
    for (int cx = 0; cx < after.w; ++cx) {
      const unsigned long p = after.At(cx, y);
      // The covering window's green left behind, or the background where the canvas should be.
      stale += p == kCover || (p == kLetterbox && before.At(cx, y) != kLetterbox);
      bars += (cx < 120 || cx >= 660) && p == kLetterbox;
    }
  EXPECT_EQ(stale, 0) << "pixels of the uncovered part that were not drawn again";
  EXPECT_EQ(bars, 2 * 120 * (bottom - top)) << "the bars in the uncovered part";
}

}  // namespace
