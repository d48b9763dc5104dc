/*
 * Keeps the money and cook-point labels in step with PlayerAttribute. Each Update first writes its
 * label if needed, then answers its debug keys, then sleeps until the state changes or a key goes
 * down. A debug key changes the state after the label was written, so the new value shows at the
 * Update that follows.
 */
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
  if (MoneyText) {
    const int32_t money = _playerAttribute->money;
    // moneyShown_ forces the first write: with money at 0 and an empty label, the other two tests
    // would find nothing to do.
    if (!moneyShown_ || money != shownMoneyValue_ || MoneyText->text != shownMoney_) {
      shownMoney_ = std::to_string(money) + "元";
      shownMoneyValue_ = money;
      moneyShown_ = true;
      MoneyText->text = shownMoney_;
    }
  }
  auto& input = engine().input();
  if (input.GetKeyDown('A')) _playerAttribute->AddMoney(10000);
  if (input.GetKeyDown('C')) _playerAttribute->cookPoint = engine::SatAdd(_playerAttribute->cookPoint, 2);
  // Nothing to show until the money moves, and no key to answer until one goes down.
  Sleep(Until::StateChange);
  Sleep(Until::KeyDown);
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
  Sleep(Until::StateChange);
  Sleep(Until::KeyDown);
}

void CookPoint::Refresh() {
  // Refresh can also be called by name, without Update's check before it, so it tests the pointer
  // itself.
  if (!_playerAttribute) return;
  const int32_t points = _playerAttribute->cookPoint;
  const engine::Label* label = engine::LabelOf(CookPointText);
  // Without a label to compare, the number alone decides.
  if (pointsShown_ && points == shownPointsValue_ && (!label || label->text == shownPoints_)) return;
  shownPoints_ = std::to_string(points);
  shownPointsValue_ = points;
  pointsShown_ = true;
  engine::SetText(CookPointText, shownPoints_);
}

void CookPoint::Explain() {
  // Starts null at each tap, so no pointer to the banner is kept between calls.
  engine::Node* notices = nullptr;
  ui::ShowNotice(engine(), notices, kCookPointExplained);
}

void CookPoint::Reflect(engine::TypeBuilder<CookPoint>& t) {
  t.field("CookPointText", &CookPoint::CookPointText)
      .op("Refresh", &CookPoint::Refresh)
      .op("Explain", &CookPoint::Explain);
}
