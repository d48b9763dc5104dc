#include "square/square.h"

#include "engine/engine.h"
#include "state/player_attribute.h"
#include "ui/tips.h"

void Square::OnCreate() {
  Tips = engine().scene().FindWithTag("Tips");
  _playerAttribute = PlayerAttribute::getInstance();
}

int32_t Square::Weekday() {
  if (!_playerAttribute) _playerAttribute = PlayerAttribute::getInstance();
  return _playerAttribute->day % 7;
}

void Square::ShowTip(const std::string& text) {
  if (auto* tips = Tips ? Tips->Get<::Tips>() : nullptr)
    tips->ShowTips(text);
  else
    engine().log().Error("Square: no tips for \"" + text + "\"");
}

void Square::EnterTurnTable() {
  const int32_t w = Weekday();
  if (w == 6 || w == 0) {
    if (TurnTable) TurnTable->SetActive(true);
    return;
  }
  ShowTip("开放日期未到");
}

void Square::EnterCrazyThursday() {
  if (Weekday() == 4) {
    if (CrazyThursday) CrazyThursday->SetActive(true);
    return;
  }
  ShowTip("开放日期未到");
}

void Square::Reflect(engine::TypeBuilder<Square>& t) {
  t.field("TurnTable", &Square::TurnTable)
      .field("CrazyThursday", &Square::CrazyThursday)
      .field("Tips", &Square::Tips)
      .op("EnterTurnTable", &Square::EnterTurnTable)
      .op("EnterCrazyThursday", &Square::EnterCrazyThursday);
}
