#pragma once
#include <string>
#include <vector>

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
  // The about panel's text: the version, where the game keeps its save, the fonts.
  engine::Node* AboutText = nullptr;
  // "返回主菜单？": asked when the player leaves a game with Escape.
  engine::Node* LeavePanel = nullptr;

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
  void EnterLeavePanel();
  void ExitLeavePanel();
  // Saves the game under way and brings the menu back, by loading the scene anew as after an
  // advertisement; the game continues from the menu.
  void ReturnToMainMenu();
  // Leaves the program (the game is saved on the way out when one is under way).
  void QuitGame();
  // Whether a game is under way, the menu gone.
  bool InGame();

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
// The about panel's text for the game's version, its data directory (empty: kept in memory
// only) and the font files it draws with.
std::string AboutText(const std::string& version, const std::string& dataDir, const std::vector<std::string>& fonts);
}  // namespace ui
