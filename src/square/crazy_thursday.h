#pragma once
#include <cstdint>
#include <string>

#include "engine/component.h"

class PlayerAttribute;

// The weekly food festival: the day clock draws this week's buff set (1 or 2) on Thursday and
// ends the festival on Friday; a player who pays to join gets the set on every stall
// evaluation until then.
class CrazyThursday : public engine::Component {
  ENGINE_COMPONENT(CrazyThursday)
 public:
  int32_t buffID = 0;  // this week's festival row, 0 when none is drawn
  engine::Node* Buff1 = nullptr;
  engine::Node* Buff2 = nullptr;
  bool isPlaying = false;  // joined this week
  engine::Node* PlayButton = nullptr;
  engine::Node* Tips = nullptr;
  int32_t spend = 0;
  engine::Node* Sell = nullptr;

  void OnCreate() override;
  void Update(float dt) override;

  void Play();
  void Exit();
  void Refresh();
  void OverGame();
  void GetTodayBuff();

  static void Reflect(engine::TypeBuilder<CrazyThursday>& t);

 private:
  void ShowTip(const std::string& text);

  PlayerAttribute* _playerAttribute = nullptr;
};
