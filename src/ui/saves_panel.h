#pragma once
#include <array>
#include <string>

#include "engine/component.h"

class SaveAndReload;

// The settings' "存档管理" panel: export the game to a file (and the clipboard), import one from
// the clipboard or from the newest file in the export folder, and restore one of the daily
// copies. Each replacement asks first and names what it replaces; the replaced game is kept
// among the copies, and a document that does not pass the check of a continue changes nothing.
class SavesPanel : public engine::Component {
  ENGINE_COMPONENT(SavesPanel)
 public:
  static constexpr int kRows = 5;

  engine::Node* Panel = nullptr;                // opened by scale
  engine::Node* Canvas = nullptr;               // carries SaveAndReload
  engine::Node* Menu = nullptr;                 // hidden once a replaced game is under way
  engine::Node* Settings = nullptr;             // the settings panel, closed with this one after a replacement
  engine::Node* Status = nullptr;               // what the last action came to
  std::array<engine::Node*, kRows> Rows{};      // one per daily copy; hidden when there is none
  std::array<engine::Node*, kRows> RowTexts{};  // the copy's day, money and time
  engine::Node* NoCopies = nullptr;
  engine::Node* ConfirmPanel = nullptr;
  engine::Node* ConfirmText = nullptr;

  void OnCreate() override;

  void EnterSavesPanel();
  void ExitSavesPanel();
  void Export();
  void ImportClipboard();
  void ImportFile();
  void AskRestore(int32_t row);
  void Confirm();
  void Cancel();
  void Refresh();

  static void Reflect(engine::TypeBuilder<SavesPanel>& t);

 private:
  SaveAndReload* Saver();
  void Ask(const std::string& question, const std::string& document, const std::string& done);
  void SetStatus(const std::string& text);

  std::string pending_;      // the document the confirmation would put in place
  std::string pendingDone_;  // what to say once it is
};
