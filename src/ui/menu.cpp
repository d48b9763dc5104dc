#include "ui/menu.h"

#include "economy/market.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "persistence/save_and_reload.h"

namespace {
constexpr float kPanelSeconds = 0.3f;
}

void Menu::OnCreate() {
  Canvas = engine().scene().FindWithTag("Canvas");
}

void Menu::OpenPanel(engine::Node* panel) {
  if (panel) engine().tweens().Scale(panel, {1, 1, 1}, kPanelSeconds);
}

void Menu::ClosePanel(engine::Node* panel) {
  if (panel) engine().tweens().Scale(panel, {0, 0, 0}, kPanelSeconds);
}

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
  if (!save) {
    engine().log().Error("menu: the Canvas carries no SaveAndReload; no new game");
    return;
  }
  if (NewGamePanel) NewGamePanel->scale = {0, 0, 0};
  save->InitData();
  save->saveCycle = true;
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
  save->saveCycle = true;
  node()->scale = {0, 0, 0};
  // Closing the game is how a desktop player leaves it: the stall earns for the time away.
  save->ReplayTimeAway();
}

void Menu::EnterAboutPanel() {
  OpenPanel(AboutPanel);
}
void Menu::ExitAboutPanel() {
  ClosePanel(AboutPanel);
}
void Menu::ExitSaveNoticePanel() {
  ClosePanel(SaveNoticePanel);
}

void Menu::ShowSaveNotice(const char* text) {
  engine::SetText(SaveNoticeText, text);
  OpenPanel(SaveNoticePanel);
}

void Menu::Reflect(engine::TypeBuilder<Menu>& t) {
  t.field("Canvas", &Menu::Canvas)
      .field("Market", &Menu::Market)
      .field("NewGamePanel", &Menu::NewGamePanel)
      .field("ContinueGamePanel", &Menu::ContinueGamePanel)
      .field("AboutPanel", &Menu::AboutPanel)
      .field("SaveNoticePanel", &Menu::SaveNoticePanel)
      .field("SaveNoticeText", &Menu::SaveNoticeText)
      .op("EnterNewGamePanel", &Menu::EnterNewGamePanel)
      .op("ExitNewGamePanel", &Menu::ExitNewGamePanel)
      .op("NewGame", &Menu::NewGame)
      .op("EnterContinueGamePanel", &Menu::EnterContinueGamePanel)
      .op("ExitContinueGamePanel", &Menu::ExitContinueGamePanel)
      .op("ContinueGame", &Menu::ContinueGame)
      .op("EnterAboutPanel", &Menu::EnterAboutPanel)
      .op("ExitAboutPanel", &Menu::ExitAboutPanel)
      .op("ExitSaveNoticePanel", &Menu::ExitSaveNoticePanel);
}
