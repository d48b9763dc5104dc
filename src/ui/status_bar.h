#pragma once
#include <cstdint>
#include <string>

#include "engine/component.h"
#include "engine/ui.h"

class PlayerAttribute;

// The money label of the top bar, rewritten from the player state when it changes. A text
// written over the label from outside stays until the next change.
// Debug keys: A adds 10000 money, C adds 2 cook points.
class PlayerInformation : public engine::Component {
  ENGINE_COMPONENT(PlayerInformation)
 public:
  engine::Node* Money = nullptr;
  engine::Label* MoneyText = nullptr;  // looked up on Money when the label is created

  void OnCreate() override;
  void Update(float dt) override;

  static void Reflect(engine::TypeBuilder<PlayerInformation>& t);

 private:
  PlayerAttribute* _playerAttribute = nullptr;
  // The money label's last text and the money it was made from.
  std::string shownMoney_;
  int32_t shownMoneyValue_ = 0;
  bool moneyShown_ = false;
};

// What cook points are, as the game explains them where they are shown.
inline constexpr const char* kCookPointExplained = "厨艺：小吃品质提升、研发失败时增加；厨艺越高，研发成功率越高";

// The cook-point label of the top bar, rewritten when the player's state changes. Debug key: C
// adds 50 cook points (with the money label's 2, one press adds 52).
class CookPoint : public engine::Component {
  ENGINE_COMPONENT(CookPoint)
 public:
  engine::Node* CookPointText = nullptr;

  void OnCreate() override;
  void Update(float dt) override;
  void Refresh();
  // Says what cook points are for, on the notice banner: a tap on the label asks.
  void Explain();

  static void Reflect(engine::TypeBuilder<CookPoint>& t);

 private:
  PlayerAttribute* _playerAttribute = nullptr;
  // The label's last text and the cook points it was made from.
  std::string shownPoints_;
  int32_t shownPointsValue_ = 0;
  bool pointsShown_ = false;
};
