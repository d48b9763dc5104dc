// The faces a start found are remembered in the preference store, and the next start takes them
// from there without asking fontconfig, as long as both files are still there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/prefs.h"
#include "engine/sdl/fonts.h"
#include "support/game_fixture.h"
#include "support/game_process.h"

// Last: the X headers define names (None, Bool, Status) that other headers use.
#include "desktop/virtual_display.h"

namespace {

namespace fs = std::filesystem;
using testing_support::GameProcess;
using testing_support::TempDir;
using testing_support::VirtualDisplay;

constexpr const char* kKey = "FontFiles";

class RememberedFonts : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(x.display(), nullptr) << "Xvfb is needed (scripts/setup installs it)";
    std::string err;
    ASSERT_TRUE(desktop::FindChineseFont(text, err)) << err;
    ASSERT_TRUE(desktop::FindEmojiFont(emoji, err)) << err << " (scripts/setup installs the font)";
  }
  std::string Store() const { return dir.path() + "/data/prefs.sqlite3"; }
  void Write(const std::string& record) {
    fs::create_directories(dir.path() + "/data");
    engine::Prefs prefs;
    std::string err;
    ASSERT_TRUE(prefs.Open(Store(), err)) << err;
    prefs.SetString(kKey, record);
    ASSERT_TRUE(prefs.Save()) << prefs.lastError();
    prefs.Close();
  }
  // Starts the game in a window until its first frame; what the store then remembers.
  std::string Start() {
    GameProcess game({testing_support::SnackBinary(), "--data-dir", dir.path() + "/data", "--exit-after-first-frame"},
                     {"DISPLAY=" + x.name(), "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"});
    EXPECT_EQ(game.Wait(), 0) << game.Stderr();
    engine::Prefs prefs;
    std::string err;
    EXPECT_TRUE(prefs.OpenReadOnly(Store(), err)) << err;
    return prefs.GetString(kKey);
  }
  std::string Found() const { return text.path + "\n" + std::to_string(text.index) + "\n" + emoji; }
  // A name for `file` that only this test uses: fontconfig would never answer with it.
  std::string Alias(const std::string& file, const std::string& name) {
    const std::string to = dir.path() + "/" + name;
    fs::create_symlink(file, to);
    return to;
  }

  VirtualDisplay x;
  TempDir dir;
  desktop::FontFile text;
  std::string emoji;
};

TEST_F(RememberedFonts, TheFirstStartRemembersWhatFontconfigFound) {
  EXPECT_EQ(Start(), Found());
}

TEST_F(RememberedFonts, AStartTakesTheRememberedFacesWhileBothFilesExist) {
  const std::string record = Alias(text.path, "text" + fs::path(text.path).extension().string()) + "\n" +
                             std::to_string(text.index) + "\n" +
                             Alias(emoji, "emoji" + fs::path(emoji).extension().string());
  Write(record);
  EXPECT_EQ(Start(), record) << "looked up again instead of taking the remembered faces";
}

TEST_F(RememberedFonts, AFaceGoneOrARecordOutOfShapeIsLookedUpAgain) {
  const std::string idx = std::to_string(text.index);
  const struct {
    const char* what;
    std::string record;
  } cases[] = {
      {"the text face is gone", dir.path() + "/gone.ttc\n" + idx + "\n" + emoji},
      {"the emoji face is gone", text.path + "\n" + idx + "\n" + dir.path() + "/gone.ttf"},
      {"no emoji face was found last time", text.path + "\n" + idx + "\n"},
      {"the index is not a number", text.path + "\nfirst\n" + emoji},
      {"a line is missing", text.path + "\n" + emoji},
  };
  for (const auto& c : cases) {
    Write(c.record);
    EXPECT_EQ(Start(), Found()) << c.what;
  }
}

}  // namespace
