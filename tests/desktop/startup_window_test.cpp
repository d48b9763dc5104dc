// Started from the desktop, a game that cannot start says why in a window of its own, not only
// on a terminal nobody sees: another copy on the same save, a data directory it may not use,
// broken settings, a broken table. The window waits for the player and the exit code tells.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/prefs.h"
#include "support/asset_files.h"
#include "support/game_fixture.h"
#include "support/game_process.h"

#include "desktop/virtual_display.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::GameProcess;
using testing_support::TempDir;
using testing_support::VirtualDisplay;
using testing_support::WaitFor;

struct Failure {
  const char* name;
  // Prepares `dir` and returns the arguments that make the game fail there.
  std::function<std::vector<std::string>(const std::string& dir, engine::Prefs& holder)> setUp;
  int exitCode;
  const char* said;  // on stderr
};

void PrintTo(const Failure& f, std::ostream* os) {
  *os << f.name;
}

// A copy of the shipped assets with `file` rewritten by `edit`.
std::string AssetsWith(const std::string& dir, const std::string& file,
                       const std::function<std::string(std::string)>& edit) {
  const std::string assets = testing_support::CopyShippedAssets(dir + "/assets");
  testing_support::RewriteFile(assets + "/" + file, edit);
  return assets;
}

class StartupWindow : public ::testing::TestWithParam<Failure> {};

TEST_P(StartupWindow, TheReasonIsShownInAWindowThatWaitsForThePlayer) {
  VirtualDisplay x;
  ASSERT_NE(x.display(), nullptr) << "Xvfb is needed (scripts/setup installs it)";
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  engine::Prefs holder;
  std::vector<std::string> argv = GetParam().setUp(dir.path(), holder);
  argv.insert(argv.begin(), testing_support::SnackBinary());
  if (argv[1] == "AS_PLAYER") {
    argv.erase(argv.begin() + 1);
    if (geteuid() == 0) argv.insert(argv.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  }
  GameProcess game(argv, {"DISPLAY=" + x.name(), "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"});
  ::Window window = 0;
  ASSERT_TRUE(WaitFor([&] { return (window = x.Find("小吃摊 Snack Stall")) != 0; }, 15s)) << "no window came up\n"
                                                                                          << game.Stderr();
  EXPECT_EQ(game.WaitWithin(500), -1) << "the window stays until the player closes it";
  // Asked again while the game stays: on a loaded machine the first request can reach the window
  // before its message loop listens, as a player's first click on a window still coming up does.
  int status = -1;
  for (int tries = 0; tries < 20 && status < 0; ++tries) {
    if (const ::Window now = x.Find("小吃摊 Snack Stall"); now != 0) window = now;
    testing_support::AskToClose(x.display(), window);
    status = game.WaitWithin(500);
  }
  EXPECT_EQ(status, GetParam().exitCode) << game.Stderr();
  EXPECT_NE(game.Stderr().find(GetParam().said), std::string::npos) << game.Stderr();
}

INSTANTIATE_TEST_SUITE_P(
    EveryFailure, StartupWindow,
    ::testing::Values(Failure{"AnotherCopyRunning",
                              [](const std::string& dir, engine::Prefs& holder) {
                                std::string err;
                                fs::create_directories(dir + "/data");
                                EXPECT_TRUE(holder.Open(dir + "/data/prefs.sqlite3", err)) << err;
                                return std::vector<std::string>{"--data-dir", dir + "/data"};
                              },
                              1, "already running"},
                      Failure{"DataDirectoryRefused",
                              [](const std::string& dir, engine::Prefs&) {
                                // A directory the player may not write into.
                                fs::create_directories(dir + "/locked");
                                chmod((dir + "/locked").c_str(), 0555);
                                return std::vector<std::string>{"AS_PLAYER", "--data-dir", dir + "/locked/snackstall"};
                              },
                              1, "cannot create data directory"},
                      Failure{"BrokenSettings",
                              [](const std::string& dir, engine::Prefs&) {
                                const std::string assets = testing_support::CopyShippedAssets(dir + "/assets");
                                testing_support::SetSetting(assets, "SaveAndReload.saveTime", "soon");
                                return std::vector<std::string>{"--assets", assets, "--data-dir", dir + "/data"};
                              },
                              2, "SaveAndReload.saveTime"},
                      Failure{"BrokenTable",
                              [](const std::string& dir, engine::Prefs&) {
                                const std::string assets = AssetsWith(dir, "Data/Material.csv", [](std::string s) {
                                  // The first record's price (its third cell) is no number.
                                  const size_t line = s.find("\n1,");
                                  const size_t third = s.find(',', s.find(',', line + 1) + 1) + 1;
                                  return s.replace(third, s.find(',', third) - third, "four");
                                });
                                return std::vector<std::string>{"--assets", assets, "--data-dir", dir + "/data"};
                              },
                              2, "Material.csv"}),
    [](const ::testing::TestParamInfo<Failure>& info) { return std::string(info.param.name); });

}  // namespace
