#pragma once
#include <string>

#include "engine/component.h"

class PlayerAttribute;

// The square view's two entries behind the weekday gate: the lucky wheel on Saturdays and
// Sundays, the food festival on Thursdays.
class Square : public engine::Component {
  ENGINE_COMPONENT(Square)
 public:
  engine::Node* TurnTable = nullptr;
  engine::Node* CrazyThursday = nullptr;
  engine::Node* Tips = nullptr;

  void OnCreate() override;
  void EnterTurnTable();
  void EnterCrazyThursday();

  static void Reflect(engine::TypeBuilder<Square>& t);

 private:
  void ShowTip(const std::string& text);
  int32_t Weekday();

  PlayerAttribute* _playerAttribute = nullptr;
};
