/*
 * Runs the main menu: starting, continuing and leaving a game, and the panels around that. Panels
 * open and close by scaling between 0 and 1, and the menu itself is hidden by setting its scale to
 * 0. NewGame and ContinueGame both prepare the game's data first, then set saveCycle on the
 * SaveAndReload found through Canvas, then hide the menu. InGame reads those two marks back, and
 * the leave panel and the keyboard shortcuts depend on it.
 */
#include "ui/menu.h"

#include "ads/zentavo_sdk_manager.h"
#include "economy/market.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "persistence/save_and_reload.h"
#include "ui/pause.h"
#include "ui/setting.h"
#include "ui/statistics.h"

#include <filesystem>

namespace {
constexpr float kPanelSeconds = 0.3f;
}

namespace ui {

std::string AboutText(const std::string& version, const std::string& dataDir, const std::vector<std::string>& fonts) {
  // The licence of each face the game is made for; another face brings its own terms.
  auto licence = [](const std::string& file) -> std::string {
    // Only the file name is matched, so a folder that happens to contain a font's name cannot pick
    // the wrong licence.
    std::string name = std::filesystem::path(file).filename().string();
    if (name.find("wqy-microhei") != std::string::npos)
      return "文泉驿微米黑，Apache License 2.0 或 GPLv3（附字体例外）";
    if (name.find("NotoColorEmoji") != std::string::npos) return "Noto Color Emoji，SIL Open Font License 1.1";
    name += "，许可见字体自带的说明";
    return name;
  };
  // Appended piece by piece: the optimiser's overlap check misreads joins of a literal and a
  // temporary string here.
  std::string text = "版本 ";
  text += version;
  text += "\n\n存档位置：\n";
  text += SaveLocationText(dataDir);
  text += "\n\n字体：";
  const std::vector<std::string> shipped = {"wqy-microhei.ttc", "NotoColorEmoji.ttf"};
  // An empty list falls back to the two shipped fonts.
  for (const std::string& f : fonts.empty() ? shipped : fonts) {
    text += '\n';
    text += licence(f);
  }
  return text;
}

}  // namespace ui

void Menu::OnCreate() {
  // Every later access to the save component goes through this node, and each use copes with it
  // being null.
  Canvas = engine().scene().FindWithTag("Canvas");
}

void Menu::OpenPanel(engine::Node* panel) {
  if (panel) engine().tweens().Scale(panel, {1, 1, 1}, kPanelSeconds);
}

void Menu::ClosePanel(engine::Node* panel) {
  if (panel) engine().tweens().Scale(panel, {0, 0, 0}, kPanelSeconds);
}

// With no saved game there is nothing to replace, so the game starts at once; otherwise the panel
// comes first.
void Menu::EnterNewGamePanel() {
  if (!SaveAndReload::HasSavedGame(engine().prefs())) {
    NewGame();
    return;
  }
  OpenPanel(NewGamePanel);
}

void Menu::ExitNewGamePanel() {
  ClosePanel(NewGamePanel);
}

void Menu::NewGame() {
  auto* save = Canvas ? Canvas->Get<SaveAndReload>() : nullptr;
  // Checked before anything is changed, so a failure leaves the menu and the current state as they
  // were.
  if (!save) {
    engine().log().Error("menu: the Canvas carries no SaveAndReload; no new game");
    return;
  }
  if (NewGamePanel) NewGamePanel->scale = {0, 0, 0};
  save->InitData();
  // A new game starts running and with nothing on its books.
  engine().time().paused = false;
  // ContinueGame takes the mere presence of this key as "left paused", so clearing the flag in
  // memory is not enough.
  engine().prefs().DeleteKey(ui::Pause::kPausedKey);
  ui::StatisticsKeeper::StartAfresh(engine());
  // Periodic saving goes on only after InitData and the fresh statistics, so it cannot write a
  // half-prepared game.
  save->saveCycle = true;
  // A missing Market is only logged; the new game still starts.
  if (auto* market = Market ? Market->Get<::Market>() : nullptr)
    market->Refresh();
  else
    engine().log().Error("menu: no Market to redraw for the new game");
  node()->scale = {0, 0, 0};
}

void Menu::EnterContinueGamePanel() {
  if (SaveAndReload::HasSavedGame(engine().prefs())) {
    ContinueGame();
    return;
  }
  OpenPanel(ContinueGamePanel);
}

void Menu::ExitContinueGamePanel() {
  ClosePanel(ContinueGamePanel);
}

void Menu::ContinueGame() {
  auto* save = Canvas ? Canvas->Get<SaveAndReload>() : nullptr;
  if (!save) {
    engine().log().Error("menu: the Canvas carries no SaveAndReload; cannot continue");
    return;
  }
  // Only the two restored results go on into the game. The other two return with saveCycle
  // untouched and the menu still up. NoDocument is handled although EnterContinueGamePanel asks
  // first, because ContinueGame can also be called directly.
  switch (save->Reload()) {
    case SaveAndReload::ReloadResult::Restored:
      break;
    case SaveAndReload::ReloadResult::RestoredFromBackup:
      ShowSaveNotice(ui::kSaveFromBackupText);
      break;
    case SaveAndReload::ReloadResult::NoDocument:
      OpenPanel(ContinueGamePanel);
      return;
    case SaveAndReload::ReloadResult::Refused:
      // Nothing was restored: the player stays on the menu and nothing is saved over the
      // document, which may still be rescued.
      ShowSaveNotice(ui::kSaveRefusedText);
      return;
  }
  ui::StatisticsKeeper::Load(engine());
  save->saveCycle = true;
  node()->scale = {0, 0, 0};
  // A game left paused comes back paused, and nothing ran while it was away.
  if (engine().prefs().HasKey(ui::Pause::kPausedKey)) {
    // Returning here skips ReplayTimeAway, so a paused game earns nothing for the time away.
    engine().time().paused = true;
    return;
  }
  // Closing the game is how a desktop player leaves it: the stall earns for the time away.
  save->ReplayTimeAway();
}

void Menu::EnterAboutPanel() {
  // The text is rebuilt at each opening, from the data directory and fonts in use at that moment.
  engine::SetText(AboutText, ui::AboutText(SNACK_VERSION, engine().config().dataDir, engine().fontFiles));
  OpenPanel(AboutPanel);
}
void Menu::ExitAboutPanel() {
  ClosePanel(AboutPanel);
}
void Menu::ExitSaveNoticePanel() {
  ClosePanel(SaveNoticePanel);
}

void Menu::EnterLeavePanel() {
  if (InGame()) OpenPanel(LeavePanel);
}
void Menu::ExitLeavePanel() {
  ClosePanel(LeavePanel);
}

bool Menu::InGame() {
  auto* save = Canvas ? Canvas->Get<SaveAndReload>() : nullptr;
  // The exact comparison with 0 works because both starts assign the scale directly instead of
  // shrinking it over time. saveCycle is needed too, as a hidden menu alone does not prove that a
  // game was started.
  return save && save->saveCycle && node()->scale.x == 0;
}

void Menu::ReturnToMainMenu() {
  auto* save = Canvas ? Canvas->Get<SaveAndReload>() : nullptr;
  // Without a game under way nothing is written, so going back from the menu cannot replace the
  // stored game with unstarted data.
  if (save && save->saveCycle) {
    ui::StatisticsKeeper::Write(engine());
    save->SaveData();
  }
  // An ads manager on the Canvas takes over the return; without one the scene is loaded directly.
  if (auto* ads = Canvas ? Canvas->Get<ZentavoSdkManager>() : nullptr)
    ads->ReturnMainScene();
  else
    engine().LoadScene("Main");
}

void Menu::QuitGame() {
  // Unlike ReturnToMainMenu, this writes nothing itself.
  engine().RequestQuit();
}

void Menu::ShowSaveNotice(const char* text) {
  engine::SetText(SaveNoticeText, text);
  OpenPanel(SaveNoticePanel);
}

// NewGame and ContinueGame are registered beside their Enter versions, so callers by name can skip
// the saved-game check. The panel helpers are not registered.
void Menu::Reflect(engine::TypeBuilder<Menu>& t) {
  t.field("Canvas", &Menu::Canvas)
      .field("Market", &Menu::Market)
      .field("NewGamePanel", &Menu::NewGamePanel)
      .field("ContinueGamePanel", &Menu::ContinueGamePanel)
      .field("AboutPanel", &Menu::AboutPanel)
      .field("SaveNoticePanel", &Menu::SaveNoticePanel)
      .field("SaveNoticeText", &Menu::SaveNoticeText)
      .field("AboutText", &Menu::AboutText)
      .field("LeavePanel", &Menu::LeavePanel)
      .op("EnterNewGamePanel", &Menu::EnterNewGamePanel)
      .op("ExitNewGamePanel", &Menu::ExitNewGamePanel)
      .op("NewGame", &Menu::NewGame)
      .op("EnterContinueGamePanel", &Menu::EnterContinueGamePanel)
      .op("ExitContinueGamePanel", &Menu::ExitContinueGamePanel)
      .op("ContinueGame", &Menu::ContinueGame)
      .op("EnterAboutPanel", &Menu::EnterAboutPanel)
      .op("ExitAboutPanel", &Menu::ExitAboutPanel)
      .op("ExitSaveNoticePanel", &Menu::ExitSaveNoticePanel)
      .op("EnterLeavePanel", &Menu::EnterLeavePanel)
      .op("ExitLeavePanel", &Menu::ExitLeavePanel)
      .op("ReturnToMainMenu", &Menu::ReturnToMainMenu)
      .op("QuitGame", &Menu::QuitGame)
      .op("InGame", &Menu::InGame);
}
