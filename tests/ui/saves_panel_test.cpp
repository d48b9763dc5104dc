// The settings' 存档管理 panel as a player uses it: the way in from the settings, the daily
// copies listed newest first, a restore that asks first, export to a file and the clipboard,
// and imports that change nothing unless the document is good.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/game_fixture.h"

namespace {

using nlohmann::json;
using testing_support::Game;
using testing_support::GameOptions;
using testing_support::TempDir;

// Uses the saves panel through its buttons, from the settings to the panel and on to the
// confirmation, and compares the game's state before and after the player agrees. Click presses
// the first button whose path ends in the given text and then lets 0.35 seconds pass, so panels
// have finished moving when it returns. PlayFiveDays supplies the daily copies; the import test
// instead joins export and import through one clipboard string. Money is set to a telling amount
// before each step, which shows whose state is in force.
void Click(Game& g, const std::string& pathEnd) {
  engine::Node* found = nullptr;
  g.engine().scene().ForEachNode([&](engine::Node* n) {
    const std::string p = n->Path();
    // The length is compared first because the subtraction below would wrap round for a path
    // shorter than the wanted end. The walk cannot be stopped, so found keeps the first match.
    if (!found && n->Get<engine::Button>() && p.size() >= pathEnd.size() &&
        p.compare(p.size() - pathEnd.size(), pathEnd.size(), pathEnd) == 0)
      found = n;
  });
  // A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_NE(found, nullptr) << pathEnd;
  ASSERT_TRUE(found->IsDrawn()) << pathEnd << " is not on screen";
  std::string err;
  EXPECT_TRUE(found->Get<engine::Button>()->Click(&err)) << err;
  g.Advance(0.35f, 0.05f);
}

// A game that reached day 5, saved on each day.
void PlayFiveDays(Game& g) {
  g.Ok("call Menu NewGame");
  for (int day = 1; day <= 5; ++day) {
    // Moves the clock on by 600 for each save, so no two copies carry the same time.
    g.Ok("clock " + std::to_string(1700000000 + day * 600));
    g.Ok("set PlayerAttribute.day " + std::to_string(day));
    // Day and money identify each copy: day 3 has 333, day 5 has 555.
    g.Ok("set PlayerAttribute.money " + std::to_string(day * 111));
    g.Ok("call SaveAndReload SaveData");
  }
}

TEST(SavesPanel, TheSettingsLeadToTheCopiesAndARestoreAsksFirst) {
  Game g;
  PlayFiveDays(g);
  g.Ok("call Setting EnterSettingPanel");
  g.Advance(0.35f, 0.05f);
  Click(g, "SettingPanel/Card/SavesButton");
  ASSERT_TRUE(g.Shown("SavesPanel.Panel"));
  EXPECT_FALSE(g.Shown("SavesPanel.NoCopies"));
  // Newest first: day 5 on top, day 1 at the bottom.
  std::vector<std::string> rows;
  g.engine().scene().ForEachNode([&](engine::Node* n) {
    // Keeps the description of each visible row; the label inside its Restore button is also
    // called Text and has to be left out.
    if (n->Path().find("SavesPanel/Card/Copy") != std::string::npos && n->name == "Text" &&
        n->Path().find("Restore") == std::string::npos && n->IsDrawn())
      rows.push_back(n->Get<engine::Label>()->text);
  });
  ASSERT_EQ(rows.size(), 5u);
  // rfind from position 0 tests only how the row begins; what follows the money is left open.
  EXPECT_EQ(rows[0].rfind("第5天，资金555元", 0), 0u) << rows[0];
  EXPECT_EQ(rows[4].rfind("第1天，资金111元", 0), 0u) << rows[4];

  // An amount found in no copy, so both the wait for an answer and the cancel can be seen to leave
  // the game alone.
  g.Ok("set PlayerAttribute.money 9999");
  // Rows count from 0 with the newest first, so Copy2 is day 5 - 2 = 3.
  Click(g, "SavesPanel/Card/Copy2/Restore");  // day 3
  ASSERT_TRUE(g.Shown("SavesPanel.ConfirmPanel"));
  EXPECT_NE(g.Text("SavesPanel.ConfirmText").find("第3天，资金333元"), std::string::npos);
  EXPECT_EQ(g.State()["money"], 9999) << "nothing happens before the player confirms";
  Click(g, "SavesConfirmPanel/Card/Cancel");
  EXPECT_FALSE(g.Shown("SavesPanel.ConfirmPanel"));
  EXPECT_EQ(g.State()["money"], 9999);

  Click(g, "SavesPanel/Card/Copy2/Restore");
  Click(g, "SavesConfirmPanel/Card/Confirm");
  EXPECT_EQ(g.State()["day"], 3);
  EXPECT_EQ(g.State()["money"], 333);
  EXPECT_FALSE(g.Shown("SavesPanel.Panel")) << "the panels close over the restored game";
  EXPECT_FALSE(g.Shown("Setting.SettingPanel"));
  EXPECT_NE(g.Ok("tips").dump().find("已恢复第3天的存档"), std::string::npos) << g.Ok("tips").dump();
}

TEST(SavesPanel, FromTheMenuARestoredGameStartsAtOnce) {
  TempDir dir;
  {
    Game first(GameOptions{.dataDir = dir.path()});
    PlayFiveDays(first);
  }
  Game g(GameOptions{.dataDir = dir.path()});
  Click(g, "Menu/Buttons/Settings");
  Click(g, "SettingPanel/Card/SavesButton");
  Click(g, "SavesPanel/Card/Copy1/Restore");  // day 4
  Click(g, "SavesConfirmPanel/Card/Confirm");
  EXPECT_EQ(g.State()["day"], 4);
  EXPECT_EQ(g.Get("SaveAndReload.saveCycle"), true);
  // Starts as true so that the test also fails if no node called Menu is found.
  bool menuShown = true;
  g.engine().scene().ForEachNode([&](engine::Node* n) {
    if (n->Path().size() >= 5 && n->Path().compare(n->Path().size() - 5, 5, "/Menu") == 0) menuShown = n->IsDrawn();
  });
  EXPECT_FALSE(menuShown) << "the menu is gone: the restored game is under way";
}

TEST(SavesPanel, ExportGoesToAFileAndTheClipboardAndImportsAreCheckedFirst) {
  TempDir dir;
  Game g(GameOptions{.dataDir = dir.path()});
  // Both callbacks below share this string, so what the export writes is what the import reads,
  // and the test can alter it in between.
  std::string clipboard;
  g.engine().setClipboardText = [&](const std::string& t) {
    clipboard = t;
    return true;
  };
  g.engine().getClipboardText = [&] { return clipboard; };
  g.Ok("call Menu NewGame");
  // No save is requested after this, so the export has to take the game as it stands now.
  g.Ok("set PlayerAttribute.money 2024");
  g.Ok("call Setting EnterSettingPanel");
  g.Ok("call SavesPanel EnterSavesPanel");
  g.Advance(0.35f, 0.05f);

  Click(g, "SavesPanel/Card/Export");
  const std::string status = g.Text("SavesPanel.Status");
  EXPECT_NE(status.find(dir.path() + "/exports/snackstall-"), std::string::npos) << status;
  EXPECT_NE(status.find("剪贴板"), std::string::npos) << status;
  EXPECT_EQ(json::parse(clipboard)["money"], 2024);

  // Damaged text on the clipboard: said so, nothing asked, nothing changed.
  g.Ok("set PlayerAttribute.money 5");
  json damaged = json::parse(clipboard);
  // The text remains valid JSON, so it must be refused for its content and not for its syntax.
  damaged["day"] = -1;
  clipboard = damaged.dump();
  Click(g, "SavesPanel/Card/ImportClipboard");
  EXPECT_FALSE(g.Shown("SavesPanel.ConfirmPanel"));
  EXPECT_NE(g.Text("SavesPanel.Status").find("不是可用的存档"), std::string::npos) << g.Text("SavesPanel.Status");
  EXPECT_EQ(g.State()["money"], 5);

  // The exported file, from the export folder.
  Click(g, "SavesPanel/Card/ImportFile");
  // Only the clipboard was damaged; the file still holds the good export, and confirming it takes
  // the money from 5 back to 2024.
  ASSERT_TRUE(g.Shown("SavesPanel.ConfirmPanel"));
  EXPECT_NE(g.Text("SavesPanel.ConfirmText").find("资金2024元"), std::string::npos) << g.Text("SavesPanel.ConfirmText");
  Click(g, "SavesConfirmPanel/Card/Confirm");
  EXPECT_EQ(g.State()["money"], 2024);
}

TEST(SavesPanel, WithNothingToImportThePlayerIsToldWhereFilesGo) {
  TempDir dir;
  Game g(GameOptions{.dataDir = dir.path()});
  g.Ok("call Setting EnterSettingPanel");
  g.Ok("call SavesPanel EnterSavesPanel");
  g.Advance(0.35f, 0.05f);
  EXPECT_TRUE(g.Shown("SavesPanel.NoCopies"));
  // Each press replaces the status line, so it is read before the next button is pressed.
  Click(g, "SavesPanel/Card/ImportFile");
  EXPECT_NE(g.Text("SavesPanel.Status").find(dir.path() + "/exports"), std::string::npos);
  Click(g, "SavesPanel/Card/ImportClipboard");
  EXPECT_EQ(g.Text("SavesPanel.Status"), "剪贴板里没有存档。");
  // No game was started or saved in this new folder, so there is nothing to export.
  Click(g, "SavesPanel/Card/Export");
  EXPECT_EQ(g.Text("SavesPanel.Status"), "还没有可以导出的游戏。");
}

}  // namespace
