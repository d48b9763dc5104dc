#include "calendar/date.h"

#include <array>

#include "calendar/event.h"
#include "engine/engine.h"
#include "engine/numbers.h"
#include "square/crazy_thursday.h"
#include "state/player_attribute.h"
#include "state/statistics.h"

namespace calendar {

const std::string& WeekdayText(int32_t day) {
  static const std::array<std::string, 7> kTexts = {"星期天", "星期一", "星期二", "星期三",
                                                    "星期四", "星期五", "星期六"};
  // A negative day (only a damaged save could bring one) still names a weekday instead of
  // reading outside the table.
  const int32_t w = ((day % 7) + 7) % 7;
  return kTexts[static_cast<size_t>(w)];
}

}  // namespace calendar

namespace {
using engine::SetText;
}  // namespace

void Date::OnCreate() {
  _playerAttribute = PlayerAttribute::getInstance();
}

void Date::Update(float dt) {
  time += dt;
  RefreshProgress();
  if (time >= refreshTime) BeginNewDay();
  if (engine().input().GetKeyDown('D')) {
    // Only the number moves: a quick way to reach a weekday without its day-change steps.
    _playerAttribute->day = engine::SatAdd(_playerAttribute->day, 1);
    Refresh();
  }
}

void Date::BeginNewDay() {
  // Whatever of the frame lies beyond the day's end is dropped, so one long frame (a stall,
  // a catch-up at a high time scale) moves the calendar by one day only.
  time = 0;
  PlayerAttribute* pa = _playerAttribute;
  // The day that ends goes into the statistics' history with the money it ended on.
  GameStatistics::getInstance()->CloseDay(pa->day, pa->money);
  // A restored day at the top of the range stays there rather than wrapping to a negative day.
  pa->day = engine::SatAdd(pa->day, 1);
  pa->currntTurnTableTime = 0;
  pa->turnTableMaxTime = 5;
  Refresh();

  const int32_t day = pa->day;
  if (day % 3 == 0) {
    if (auto* event = Event ? Event->Get<::Event>() : nullptr)
      event->GetBuff();
    else
      engine().log().Error("Date: no event component to ask for the day's event");
  }
  auto* festival = CrazyThursday ? CrazyThursday->Get<::CrazyThursday>() : nullptr;
  if (day % 7 == 4) {
    if (festival)
      festival->buffID = engine().random().Range(1, 3);
    else
      engine().log().Error("Date: no festival component for Thursday");
  }
  if (day % 7 == 5) {
    if (festival)
      festival->OverGame();
    else
      engine().log().Error("Date: no festival component for Friday");
  }
}

void Date::Refresh() {
  if (!_playerAttribute) _playerAttribute = PlayerAttribute::getInstance();
  const int32_t day = _playerAttribute->day;
  SetText(Day, "第" + std::to_string(day) + "天");
  SetText(Week, calendar::WeekdayText(day));
}

void Date::RefreshProgress() {
  if (!Full) return;
  if (auto* img = Full->Get<engine::Image>()) img->fillAmount = refreshTime > 0 ? time / refreshTime : 1.0f;
}

void Date::Reflect(engine::TypeBuilder<Date>& t) {
  t.field("time", &Date::time)
      .field("refreshTime", &Date::refreshTime)
      .field("Full", &Date::Full)
      .field("Day", &Date::Day)
      .field("Week", &Date::Week)
      .field("Event", &Date::Event)
      .field("CrazyThursday", &Date::CrazyThursday)
      .op("Refresh", &Date::Refresh)
      .op("RefreshProgress", &Date::RefreshProgress);
}
