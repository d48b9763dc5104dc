/*
 * Opens the wheel and the festival from the square on their weekdays. Update greys the entries
 * when the weekday changes, while the two Enter methods test the day again, since a greyed entry
 * can still be clicked and must then answer with a tip.
 */
#include "square/square.h"

#include "engine/engine.h"
#include "state/player_attribute.h"
#include "ui/feedback.h"
#include "ui/tips.h"

void Square::OnCreate() {
  Tips = engine().scene().FindWithTag("Tips");
  _playerAttribute = PlayerAttribute::getInstance();
}

void Square::Update(float) {
  Sleep(Until::StateChange);  // the weekday moves with the player's day
  const int32_t w = Weekday();
  // The stored weekday starts at -1, which no day from 0 up gives, so the first update sets both
  // entries.
  if (w == _greyedFor) return;
  _greyedFor = w;
  ui::SetAvailable(TurnTableEnter, WheelOpen(w));
  ui::SetAvailable(CrazyThursdayEnter, FestivalOpen(w));
}

int32_t Square::Weekday() {
  if (!_playerAttribute) _playerAttribute = PlayerAttribute::getInstance();
  // Day 11 gives 4, a festival day; days 13 and 14 give 6 and 0, the wheel's days.
  return _playerAttribute->day % 7;
}

void Square::ShowTip(const std::string& text) {
  if (auto* tips = Tips ? Tips->Get<::Tips>() : nullptr)
    tips->ShowTips(text);
  else
    engine().log().Error("Square: no tips for \"" + text + "\"");
}

void Square::EnterTurnTable() {
  if (WheelOpen(Weekday())) {
    if (TurnTable) TurnTable->SetActive(true);
    return;
  }
  ShowTip("开放日期未到");
}

void Square::EnterCrazyThursday() {
  if (FestivalOpen(Weekday())) {
    if (CrazyThursday) CrazyThursday->SetActive(true);
    return;
  }
  ShowTip("开放日期未到");
}

void Square::Reflect(engine::TypeBuilder<Square>& t) {
  t.field("TurnTable", &Square::TurnTable)
      .field("CrazyThursday", &Square::CrazyThursday)
      .field("Tips", &Square::Tips)
      .field("TurnTableEnter", &Square::TurnTableEnter)
      .field("CrazyThursdayEnter", &Square::CrazyThursdayEnter)
      .op("EnterTurnTable", &Square::EnterTurnTable)
      .op("EnterCrazyThursday", &Square::EnterCrazyThursday);
}
