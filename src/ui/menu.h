#pragma once
#include "engine/component.h"

// The main menu over the game screen at start: a new game, continuing the saved game, the
// about panel. Either start hides the menu and switches periodic saving on.
class Menu : public engine::Component {
  ENGINE_COMPONENT(Menu)
 public:
  engine::Node* Canvas = nullptr;  // carries SaveAndReload; replaced by the object tagged "Canvas"
  engine::Node* Market = nullptr;  // carries Market
  engine::Node* NewGamePanel = nullptr;
  engine::Node* ContinueGamePanel = nullptr;
  engine::Node* AboutPanel = nullptr;
  // Tells the player what became of a saved game that could not be read: refused (the menu
  // stays) or replaced by its backup (the game goes on). Lives outside the menu object so it
  // stays visible once the menu is hidden.
  engine::Node* SaveNoticePanel = nullptr;
  engine::Node* SaveNoticeText = nullptr;

  void OnCreate() override;

  void EnterNewGamePanel();
  void ExitNewGamePanel();
  void NewGame();
  void EnterContinueGamePanel();
  void ExitContinueGamePanel();
  void ContinueGame();
  void EnterAboutPanel();
  void ExitAboutPanel();
  void ExitSaveNoticePanel();

  static void Reflect(engine::TypeBuilder<Menu>& t);

 private:
  void OpenPanel(engine::Node* panel);
  void ClosePanel(engine::Node* panel);
  void ShowSaveNotice(const char* text);
};

namespace ui {
// The texts of the saved-game notice.
inline constexpr const char* kSaveRefusedText =
    "存档已损坏，无法读取。\n原存档已原样保留，没有任何改动。\n可以稍后再试，或开始新游戏。";
inline constexpr const char* kSaveFromBackupText = "存档已损坏，无法读取。\n已为你读取上一次的备份存档。";
}  // namespace ui
