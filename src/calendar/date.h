#pragma once
#include <cstdint>
#include <string>

#include "engine/component.h"

class PlayerAttribute;

namespace calendar {

// The weekday text of a day number: day % 7, 1 Monday ... 6 Saturday, 0 Sunday.
const std::string& WeekdayText(int32_t day);

}  // namespace calendar

// The day clock: counts game time within the day, fills the day bar, and at each day change
// renews the wheel's spins, may start an event (every third day), draws the festival buff on
// Thursdays and closes the festival on Fridays.
class Date : public engine::Component {
  ENGINE_COMPONENT(Date)
 public:
  float time = 0;
  float refreshTime = 0;
  engine::Node* Full = nullptr;           // image of the day bar
  engine::Node* Day = nullptr;            // label "第N天"
  engine::Node* Week = nullptr;           // label with the weekday
  engine::Node* Event = nullptr;          // carries the random-event component
  engine::Node* CrazyThursday = nullptr;  // carries the festival component

  void OnCreate() override;
  void Update(float dt) override;
  void Refresh();
  void RefreshProgress();

  static void Reflect(engine::TypeBuilder<Date>& t);

 private:
  void BeginNewDay();

  PlayerAttribute* _playerAttribute = nullptr;
};
