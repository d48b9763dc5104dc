// The snackstall binary's desktop modes, run as a player or a script would: --screenshot with a
// console script, --write-icon, a missing font, and the real window under a virtual display.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "support/game_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string Binary() {
  if (const char* b = std::getenv("SNACK_BINARY"); b && *b) return b;
  return (fs::read_symlink("/proc/self/exe").parent_path() / "snackstall").string();
}

struct Outcome {
  int code = -1;
  std::string err;
};

Outcome Exec(const std::string& args, const std::string& dir, const std::string& prefix = "") {
  const std::string errFile = dir + "/stderr.txt";
  const std::string cmd =
      "SDL_AUDIODRIVER=dummy " + prefix + "'" + Binary() + "' " + args + " >/dev/null 2>'" + errFile + "'";
  Outcome r;
  const int status = std::system(cmd.c_str());
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(errFile);
  std::stringstream s;
  s << in.rdbuf();
  r.err = s.str();
  return r;
}

// Pixels of a PNG as ARGB.
struct Image {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  uint32_t At(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};

bool Load(const std::string& file, Image& out) {
  SDL_Surface* raw = IMG_Load(file.c_str());
  if (!raw) return false;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  if (!s) return false;
  out.w = s->w;
  out.h = s->h;
  out.px.resize(static_cast<size_t>(s->w) * s->h);
  for (int y = 0; y < s->h; ++y)
    std::memcpy(&out.px[static_cast<size_t>(y) * s->w], static_cast<uint8_t*>(s->pixels) + y * s->pitch, s->w * 4u);
  SDL_FreeSurface(s);
  return true;
}

size_t Colours(const Image& im) {
  std::set<uint32_t> c(im.px.begin(), im.px.end());
  return c.size();
}

void Write(const std::string& file, const std::string& text) {
  std::ofstream(file) << text;
}

class Cli : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return tmp.path() + "/" + name; }
  testing_support::TempDir tmp;
};

TEST_F(Cli, VersionPrintsTheBuildsVersionAndSucceeds) {
  const std::string cmd = "'" + Binary() + "' --version 2>&1";
  FILE* out = popen(cmd.c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::string text;
  char buf[256];
  while (size_t n = fread(buf, 1, sizeof buf, out)) text.append(buf, n);
  const int status = pclose(out);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
  EXPECT_EQ(text, std::string("snackstall ") + SNACK_VERSION + "\n");
}

TEST_F(Cli, ScreenshotRunsTheScriptThenDraws) {
  Write(Path("market.txt"), "# open the market\ncall Menu NewGame\n\ncall ModuleViewManager EnterMarket\n");
  Outcome r = Exec("--screenshot '" + Path("market.png") + "' --console-script '" + Path("market.txt") +
                       "' --frames 10 --seed 5 --data-dir '" + Path("data") + "'",
                   tmp.path());
  ASSERT_EQ(r.code, 0) << r.err;
  Image market;
  ASSERT_TRUE(Load(Path("market.png"), market));
  EXPECT_EQ(market.w, 540);
  EXPECT_EQ(market.h, 960);
  EXPECT_GT(Colours(market), 100u);

  Outcome menu = Exec("--screenshot '" + Path("menu.png") + "' --frames 10 --seed 5 --data-dir '" + Path("data2") + "'",
                      tmp.path());
  ASSERT_EQ(menu.code, 0) << menu.err;
  Image start;
  ASSERT_TRUE(Load(Path("menu.png"), start));
  size_t differ = 0;
  for (size_t i = 0; i < start.px.size(); ++i) differ += start.px[i] != market.px[i];
  EXPECT_GT(differ, start.px.size() / 5) << "the script's commands did not change the picture";
}

TEST_F(Cli, AFailingScriptLineIsReportedAndFailsTheRun) {
  Write(Path("bad.txt"), "call Menu NewGame\ncall Nobody Nothing\n");
  Outcome r = Exec("--screenshot '" + Path("bad.png") + "' --console-script '" + Path("bad.txt") +
                       "' --frames 1 --data-dir '" + Path("data") + "'",
                   tmp.path());
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("bad.txt:2"), std::string::npos) << r.err;
  EXPECT_TRUE(fs::exists(Path("bad.png"))) << "the picture is still written, to look at";

  Outcome missing = Exec("--screenshot '" + Path("x.png") + "' --console-script '" + Path("none.txt") +
                             "' --data-dir '" + Path("data") + "'",
                         tmp.path());
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("none.txt"), std::string::npos) << missing.err;
}

TEST_F(Cli, AFontThatCannotBeOpenedIsNamed) {
  Outcome r = Exec("--screenshot '" + Path("f.png") + "' --font /no/such/font.ttc --data-dir '" + Path("data") + "'",
                   tmp.path());
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("/no/such/font.ttc"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(Path("f.png")));
}

TEST_F(Cli, WithoutAChineseFontThePlayerIsToldWhatToInstall) {
  // A fontconfig that knows no fonts at all: nothing can draw the game's text.
  Write(Path("fonts.conf"),
        "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" + Path("fc-cache") + "</cachedir></fontconfig>\n");
  Outcome r = Exec("--screenshot '" + Path("nofont.png") + "' --data-dir '" + Path("data") + "'", tmp.path(),
                   "FONTCONFIG_FILE='" + Path("fonts.conf") + "' ");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("no font with Chinese characters"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--font"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(Path("nofont.png")));
}

TEST_F(Cli, WithoutADisplayTheWindowRefusesAndSaysWhy) {
  // SDL would fall back to a driver that draws nowhere; the player gets a message instead.
  Outcome r = Exec("--data-dir '" + Path("data") + "'", tmp.path(),
                   "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 ");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
}

TEST_F(Cli, TheIconIsATransparentRoundedTile) {
  Outcome r = Exec("--write-icon '" + Path("icon.png") + "'", tmp.path());
  ASSERT_EQ(r.code, 0) << r.err;
  Image icon;
  ASSERT_TRUE(Load(Path("icon.png"), icon));
  EXPECT_EQ(icon.w, 256);
  EXPECT_EQ(icon.h, 256);
  EXPECT_EQ(icon.At(2, 2) >> 24, 0u) << "corners outside the rounded tile are transparent";
  EXPECT_EQ(icon.At(128, 240) >> 24, 255u);
  EXPECT_EQ(icon.At(128, 252) >> 24, 0u);
  EXPECT_GT(Colours(icon), 50u);
}

// The `factor` x `factor` block at (x, y) of `im` seen as one pixel: colour weighted by alpha.
std::array<int, 4> Average(const Image& im, int x, int y, int factor) {
  int64_t a = 0, r = 0, g = 0, b = 0;
  for (int dy = 0; dy < factor; ++dy)
    for (int dx = 0; dx < factor; ++dx) {
      const uint32_t p = im.At(x * factor + dx, y * factor + dy), pa = p >> 24;
      a += pa;
      r += ((p >> 16) & 0xFF) * pa;
      g += ((p >> 8) & 0xFF) * pa;
      b += (p & 0xFF) * pa;
    }
  if (a == 0) return {0, 0, 0, 0};
  return {int(a / (factor * factor)), int(r / a), int(g / a), int(b / a)};
}

TEST_F(Cli, EveryMenuIconSizeIsTheLargeIconShrunk) {
  // A desktop shows whichever size fits its panel, so each must read as the same tile with the
  // same character, the smallest too, where the strokes are thinner than a pixel.
  constexpr int kFactor = 8;
  for (const int size : {16, 24, 32, 48, 64, 128}) {
    Image small, large;
    for (const int drawn : {size, size * kFactor}) {
      const std::string file = Path(std::to_string(drawn) + ".png");
      Outcome r = Exec("--write-icon '" + file + "' --icon-size " + std::to_string(drawn), tmp.path());
      ASSERT_EQ(r.code, 0) << drawn << ": " << r.err;
      Image& im = drawn == size ? small : large;
      ASSERT_TRUE(Load(file, im)) << drawn;
      ASSERT_EQ(im.w, drawn);
      ASSERT_EQ(im.h, drawn);
    }
    size_t wrong = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const std::array<int, 4> want = Average(large, x, y, kFactor), got = Average(small, x, y, 1);
        int worst = std::abs(want[0] - got[0]);
        // Colour only counts where the pixel is visible.
        if (std::min(want[0], got[0]) > 64)
          for (int c = 1; c < 4; ++c) worst = std::max(worst, std::abs(want[c] - got[c]));
        wrong += worst > 64;
      }
    EXPECT_LE(wrong, static_cast<size_t>(size * size / 100)) << size << " px: pixels unlike the large icon";
  }
}

TEST_F(Cli, TheWindowShowsWhatTheScreenshotShows) {
  // A real window on a virtual display, against the software renderer's picture of the same
  // frame. Both ways of drawing into a window: the window's own surface (what the game picks
  // without a GPU, pixel for pixel the screenshot's renderer) and a GPU renderer (OpenGL on a
  // software rasteriser here: the same picture but for edge pixels).
  ASSERT_EQ(std::system("command -v xvfb-run >/dev/null 2>&1"), 0) << "xvfb-run is needed (scripts/setup installs it)";
  Outcome shot =
      Exec("--screenshot '" + Path("soft.png") + "' --frames 20 --seed 3 --data-dir '" + Path("s") + "'", tmp.path());
  ASSERT_EQ(shot.code, 0) << shot.err;
  Image b;
  ASSERT_TRUE(Load(Path("soft.png"), b));
  for (const std::string driver : {"software", "opengl"}) {
    const std::string file = Path("window-" + driver + ".png");
    Outcome win =
        Exec("--quit-after-frames 20 --capture-window '" + file + "' --seed 3 --verbose --data-dir '" +
                 Path("w" + driver) + "'",
             // D-Bus and Mesa keep a few allocations to the end, which a leak-checking
             // build would report as ours; the game's own leaks show in the other runs.
             tmp.path(),
             "ASAN_OPTIONS=detect_leaks=0 SDL_RENDER_DRIVER=" + driver + " xvfb-run -a -s '-screen 0 1280x1200x24' ");
    ASSERT_EQ(win.code, 0) << driver << ": " << win.err;
    EXPECT_NE(win.err.find(driver == "software" ? "software display" : "gpu display"), std::string::npos) << win.err;
    Image a;
    ASSERT_TRUE(Load(file, a)) << driver;
    ASSERT_EQ(a.w, b.w) << driver;
    ASSERT_EQ(a.h, b.h) << driver;
    size_t far = 0, any = 0;
    for (size_t i = 0; i < a.px.size(); ++i) {
      int worst = 0;
      for (int sh : {0, 8, 16})
        worst = std::max(worst, std::abs(int((a.px[i] >> sh) & 0xFF) - int((b.px[i] >> sh) & 0xFF)));
      far += worst > 40;
      any += worst > 0;
    }
    if (driver == "software")
      EXPECT_EQ(any, 0u) << "the window's own surface should show exactly the screenshot";
    else
      EXPECT_LT(far, a.px.size() / 100) << "the GPU window's picture differs from the screenshot";
    EXPECT_GT(Colours(a), 100u) << driver;
  }
}

}  // namespace
