#pragma once
#include <string>

#include "engine/component.h"

class PlayerAttribute;

// The square view's two entries behind the weekday gate: the lucky wheel on Saturdays and
// Sundays, the food festival on Thursdays. An entry's 进入 is greyed on the days it is closed;
// a click there still says why.
class Square : public engine::Component {
  ENGINE_COMPONENT(Square)
 public:
  engine::Node* TurnTable = nullptr;
  engine::Node* CrazyThursday = nullptr;
  engine::Node* Tips = nullptr;
  engine::Node* TurnTableEnter = nullptr;
  engine::Node* CrazyThursdayEnter = nullptr;

  void OnCreate() override;
  void Update(float dt) override;
  void EnterTurnTable();
  void EnterCrazyThursday();

  static void Reflect(engine::TypeBuilder<Square>& t);

 private:
  void ShowTip(const std::string& text);
  int32_t Weekday();
  static bool WheelOpen(int32_t weekday) { return weekday == 6 || weekday == 0; }
  static bool FestivalOpen(int32_t weekday) { return weekday == 4; }

  PlayerAttribute* _playerAttribute = nullptr;
  int32_t _greyedFor = -1;  // the weekday the entries' look was last set for
};
