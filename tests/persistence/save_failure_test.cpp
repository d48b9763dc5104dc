// The game as a player meets a store that will not take the save: a full disk, a file the game
// may not write, a store found damaged, a second copy of the game on the same save. Each is
// shown in the game's own screen, in words, and none costs progress.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/prefs.h"
#include "support/game_fixture.h"
#include "support/game_process.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::GameProcess;
using testing_support::SnackBinary;
using testing_support::TempDir;

json OnDisk(const std::string& dir, const std::string& key) {
  engine::Prefs disk;
  std::string err;
  EXPECT_TRUE(disk.OpenReadOnly(dir + "/prefs.sqlite3", err)) << err;
  const std::string text = disk.GetString(key);
  return text.empty() ? json() : json::parse(text, nullptr, false);
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::vector<std::string> Headless(const std::string& dataDir) {
  return {SnackBinary(), "--headless", "--seed", "3", "--data-dir", dataDir};
}

TEST(SaveFailure, AFullDiskIsShownWithinASaveAndTheSaveGoesThroughOnceThereIsRoom) {
  TempDir dir;
  const std::string flag = dir.path() + "/disk-is-full";
  GameProcess game(Headless(dir.path() + "/data"), {"LD_PRELOAD=" SNACK_FULL_DISK_SHIM, "SNACK_FULL_DISK_FLAG=" + flag,
                                                    "SNACK_FULL_DISK_MATCH=prefs.sqlite3"});
  game.Ok("call Menu NewGame");
  game.Ok("advance 4.5 0.1");
  ASSERT_FALSE(game.Ok("shown SaveNotice.Banner")) << "saving works: no banner";

  std::ofstream(flag) << "full";
  game.Ok("set PlayerAttribute.money 777");
  game.Ok("advance 4.1 0.1");  // the save of this period fails
  game.Ok("frame");
  EXPECT_TRUE(game.Ok("shown SaveNotice.Banner"));
  EXPECT_EQ(game.Ok("text SaveNotice.BannerText"), "存档失败：磁盘已满。游戏会继续尝试保存。");
  game.Ok("advance 8 0.1");  // two more periods, two more tries
  EXPECT_TRUE(game.Ok("shown SaveNotice.Banner")) << "the notice lasts while saving fails";
  EXPECT_GE(Count(game.Ok("log").dump(), "could not be written to storage"), 3) << "tried every period";
  EXPECT_NE(OnDisk(dir.path() + "/data", "data")["money"], 777);

  fs::remove(flag);
  game.Ok("advance 4.1 0.1");
  game.Ok("frame");
  EXPECT_FALSE(game.Ok("shown SaveNotice.Banner")) << "the notice goes with the first save that works";
  EXPECT_EQ(OnDisk(dir.path() + "/data", "data")["money"], 777) << "nothing of the failed saves was lost";
  game.Ok("quit");
  EXPECT_EQ(game.Wait(), 0);
}

// The game runs as an ordinary user: root may write any file.
std::vector<std::string> AsPlayer(std::vector<std::string> argv) {
  if (geteuid() == 0) argv.insert(argv.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  return argv;
}

TEST(SaveFailure, ASaveFileTheGameMayNotWriteIsShownAtOnceAndSavingResumesWhenItMay) {
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  const std::string data = dir.path() + "/data";
  {
    GameProcess first(AsPlayer(Headless(data)));
    first.Ok("call Menu NewGame");
    first.Ok("set PlayerAttribute.money 1234");
    first.Ok("call SaveAndReload SaveData");
    first.Ok("quit");
    ASSERT_EQ(first.Wait(), 0) << first.Stderr();
  }
  const std::string store = data + "/prefs.sqlite3";
  ASSERT_EQ(chmod(store.c_str(), 0444), 0);
  GameProcess game(AsPlayer(Headless(data)));
  game.Ok("frame");
  EXPECT_TRUE(game.Ok("shown SaveNotice.Banner")) << "on the menu already, before any save";
  EXPECT_EQ(game.Ok("text SaveNotice.BannerText"), "存档失败：没有写入存档的权限。游戏会继续尝试保存。");
  game.Ok("call Menu EnterContinueGamePanel");
  EXPECT_EQ(game.Ok("get PlayerAttribute.money"), 1234) << "the read-only game still continues";
  game.Ok("set PlayerAttribute.money 4321");
  game.Ok("advance 4.1 0.1");
  EXPECT_TRUE(game.Ok("shown SaveNotice.Banner"));

  ASSERT_EQ(chmod(store.c_str(), 0644), 0);
  game.Ok("advance 4.1 0.1");
  game.Ok("frame");
  EXPECT_FALSE(game.Ok("shown SaveNotice.Banner"));
  EXPECT_EQ(OnDisk(data, "data")["money"], 4321);
  game.Ok("quit");
  EXPECT_EQ(game.Wait(), 0);
}

TEST(SaveFailure, AStoreFoundDamagedIsSetAsideAndThePlayerIsToldWhere) {
  TempDir dir;
  fs::create_directories(dir.path() + "/data");
  std::ofstream(dir.path() + "/data/prefs.sqlite3") << std::string(4096, 'x');
  testing_support::Game g(testing_support::GameOptions{.dataDir = dir.path() + "/data"});
  g.Advance(0.4f, 0.05f);
  EXPECT_TRUE(g.Shown("SaveNotice.NoticePanel"));
  const std::string text = g.Text("SaveNotice.NoticeText");
  EXPECT_EQ(text.rfind("存档文件已损坏，已另存为 prefs.sqlite3.damaged-", 0), 0u) << text;
  EXPECT_FALSE(g.Shown("SaveNotice.Banner")) << "the new store saves: nothing is failing";
  bool aside = false;
  for (const auto& e : fs::directory_iterator(dir.path() + "/data"))
    aside = aside || e.path().filename().string().find(".damaged-") != std::string::npos;
  EXPECT_TRUE(aside);
  g.Ok("call SaveNotice CloseNotice");
  g.Advance(0.4f, 0.05f);
  EXPECT_FALSE(g.Shown("SaveNotice.NoticePanel"));
}

// ---- one game per save ------------------------------------------------------------------------

TEST(OneGamePerSave, ASecondCopyIsToldTheGameRunsAndLeavesTheSaveAlone) {
  TempDir dir;
  const std::string data = dir.path() + "/data";
  GameProcess first(Headless(data));
  first.Ok("call Menu NewGame");
  first.Ok("set PlayerAttribute.money 500");
  first.Ok("call SaveAndReload SaveData");
  const std::string before =
      testing_support::ReadFile(data + "/prefs.sqlite3") + testing_support::ReadFile(data + "/prefs.sqlite3-wal");

  // A copy started on the same directory, as a double click on the launcher would; in the
  // window it would show the same words in a window of its own.
  GameProcess second(Headless(data));
  EXPECT_EQ(second.Wait(), 1);
  EXPECT_NE(second.Stderr().find("already running"), std::string::npos) << second.Stderr();
  EXPECT_NE(second.Stderr().find("process " + std::to_string(first.pid())), std::string::npos) << second.Stderr();
  EXPECT_EQ(testing_support::ReadFile(data + "/prefs.sqlite3") + testing_support::ReadFile(data + "/prefs.sqlite3-wal"),
            before)
      << "the second copy did not touch the store";

  // The first copy plays on and its progress is what is saved.
  first.Ok("set PlayerAttribute.money 900");
  first.Ok("call SaveAndReload SaveData");
  first.Ok("quit");
  EXPECT_EQ(first.Wait(), 0);
  EXPECT_EQ(OnDisk(data, "data")["money"], 900);

  // Once the first is gone, a new copy starts and continues it.
  GameProcess third(Headless(data));
  third.Ok("call Menu EnterContinueGamePanel");
  EXPECT_EQ(third.Ok("get PlayerAttribute.money"), 900);
  third.Ok("quit");
  EXPECT_EQ(third.Wait(), 0);
}

TEST(OneGamePerSave, ACopyOnTheMenuCannotOverwriteTheGameAnotherCopyPlays) {
  // The old fault: a copy left on the menu continued its old picture of the save later. Now
  // the copy that came second never got the save at all.
  TempDir dir;
  const std::string data = dir.path() + "/data";
  GameProcess playing(Headless(data));
  playing.Ok("call Menu NewGame");
  GameProcess idle(Headless(data));
  EXPECT_EQ(idle.Wait(), 1);
  for (int money : {100, 200, 300}) {
    playing.Ok("set PlayerAttribute.money " + std::to_string(money * 10));
    playing.Ok("advance 4.1 0.1");
  }
  EXPECT_EQ(OnDisk(data, "data")["money"], 3000);
  playing.Ok("quit");
  EXPECT_EQ(playing.Wait(), 0);
}

}  // namespace
