#include "ui/pause.h"

#include "engine/engine.h"
#include "engine/ui.h"
#include "persistence/save_and_reload.h"

namespace ui {

bool Pause::GameUnderWay() const {
  const auto* save = Canvas ? Canvas->Get<SaveAndReload>() : nullptr;
  return save && save->saveCycle;
}

bool Pause::IsPaused() {
  return engine().time().paused;
}

void Pause::Save() {
  auto* save = Canvas ? Canvas->Get<SaveAndReload>() : nullptr;
  if (save && save->saveCycle) save->SaveData();
  sinceSave_ = 0;
}

void Pause::PauseGame() {
  if (!GameUnderWay() || IsPaused()) return;
  engine().time().paused = true;
  engine().prefs().SetInt(kPausedKey, 1);
  // Written at once with the game as it stands: the pause and the document agree on disk.
  Save();
}

void Pause::ResumeGame() {
  if (!IsPaused()) return;
  engine().time().paused = false;
  engine().prefs().DeleteKey(kPausedKey);
  Save();
}

void Pause::Toggle() {
  if (IsPaused())
    ResumeGame();
  else
    PauseGame();
}

void Pause::Update(float) {
  const bool paused = IsPaused();
  engine::SetText(Caption, paused ? "继续" : "暂停");
  engine::Show(Banner, paused);
  if (!paused) return;
  // Game time stands still, and the save period with it: the changes the player makes while
  // paused are kept on real time instead.
  sinceSave_ += engine().time().unscaledDeltaTime;
  const auto* save = Canvas ? Canvas->Get<SaveAndReload>() : nullptr;
  if (save && sinceSave_ >= save->saveTime) Save();
}

void Pause::Reflect(engine::TypeBuilder<Pause>& t) {
  t.field("Canvas", &Pause::Canvas)
      .field("Caption", &Pause::Caption)
      .field("Banner", &Pause::Banner)
      .op("Toggle", &Pause::Toggle)
      .op("PauseGame", &Pause::PauseGame)
      .op("ResumeGame", &Pause::ResumeGame)
      .op("IsPaused", &Pause::IsPaused);
}

}  // namespace ui
