#pragma once
#include "engine/component.h"

namespace ui {

// The player's pause (the status bar's button, the Space key): the game's time stands still,
// every timer, sale and scheduled call with it, and goes on from where it stood. Panels, tips
// and the rest of the screen keep working. While paused:
// - the game is saved every save period of real time (the player can still buy and sell);
// - a trip to the background replays nothing: the game was not running;
// - the pause is remembered beside the saved game ("data.paused"), so a game left paused
//   continues paused, without replaying the time it was closed.
class Pause : public engine::Component {
  ENGINE_COMPONENT(Pause)
 public:
  static constexpr const char* kPausedKey = "data.paused";

  engine::Node* Canvas = nullptr;   // carries the saving
  engine::Node* Caption = nullptr;  // the button's caption: "暂停", or "继续" while paused
  engine::Node* Banner = nullptr;   // shown while paused

  void Update(float dt) override;

  void Toggle();
  void PauseGame();
  void ResumeGame();
  bool IsPaused();

  static void Reflect(engine::TypeBuilder<Pause>& t);

 private:
  bool GameUnderWay() const;
  void Save();
  float sinceSave_ = 0;  // real seconds
};

}  // namespace ui
