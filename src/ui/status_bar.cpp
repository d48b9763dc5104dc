#include "ui/status_bar.h"

#include <string>

#include "engine/engine.h"
#include "engine/numbers.h"
#include "engine/ui.h"
#include "state/player_attribute.h"
#include "ui/feedback.h"

void PlayerInformation::OnCreate() {
  MoneyText = engine::LabelOf(Money);
  _playerAttribute = PlayerAttribute::getInstance();
}

void PlayerInformation::Update(float) {
  if (!_playerAttribute) return;
  // The label is written before the keys are read, so a debug change shows from the next frame.
  if (MoneyText) MoneyText->text = std::to_string(_playerAttribute->money) + "元";
  auto& input = engine().input();
  if (input.GetKeyDown('A')) _playerAttribute->AddMoney(10000);
  if (input.GetKeyDown('C')) _playerAttribute->cookPoint = engine::SatAdd(_playerAttribute->cookPoint, 2);
}

void PlayerInformation::Reflect(engine::TypeBuilder<PlayerInformation>& t) {
  t.field("Money", &PlayerInformation::Money).field("MoneyText", &PlayerInformation::MoneyText);
}

void CookPoint::OnCreate() {
  _playerAttribute = PlayerAttribute::getInstance();
}

void CookPoint::Update(float) {
  if (!_playerAttribute) return;
  Refresh();
  if (engine().input().GetKeyDown('C')) _playerAttribute->cookPoint = engine::SatAdd(_playerAttribute->cookPoint, 50);
}

void CookPoint::Refresh() {
  if (_playerAttribute) engine::SetText(CookPointText, std::to_string(_playerAttribute->cookPoint));
}

void CookPoint::Explain() {
  engine::Node* notices = nullptr;
  ui::ShowNotice(engine(), notices, kCookPointExplained);
}

void CookPoint::Reflect(engine::TypeBuilder<CookPoint>& t) {
  t.field("CookPointText", &CookPoint::CookPointText)
      .op("Refresh", &CookPoint::Refresh)
      .op("Explain", &CookPoint::Explain);
}
