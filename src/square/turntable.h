#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"

class PlayerAttribute;
class LoadMealData;

namespace square {

// The wheel's six sectors by final angle a (0..359): 0 nothing (0-108), 1 to 4 the money
// prizes (109-216, 217-288, 289-324, 325-345), 5 the dark-meal recipe (346-359).
int32_t SectorOf(int32_t angleDegrees);
// The first and last whole degree of each sector, in sector order.
struct SectorRange {
  int32_t first, last;
};
inline constexpr SectorRange kSectors[6] = {{0, 108}, {109, 216}, {217, 288}, {289, 324}, {325, 345}, {346, 359}};
// Money paid by sectors 1 to 4 (index by sector; 0 and 5 pay none here).
inline constexpr int32_t kSectorMoney[6] = {0, 5000, 10000, 20000, 50000, 0};
inline constexpr int32_t kJackpotMoney = 100000;

// The spin's target angle from a raw draw in [3600, 7200): a draw that would end 352..359
// degrees round goes 10 degrees further.
int32_t AdjustAngle(int32_t raw);

}  // namespace square

// The lucky wheel: a spin costs `spend` and one of the day's spins, turns the disc for five
// seconds, rests one, and pays the sector under the pointer.
class Turntable : public engine::Component {
  ENGINE_COMPONENT(Turntable)
 public:
  engine::Node* Table = nullptr;  // the disc
  engine::Node* NoGiftPanle = nullptr;
  engine::Node* Gift1Panel = nullptr;
  engine::Node* Gift2Panel = nullptr;
  engine::Node* Gift3Panel = nullptr;
  engine::Node* Gift4Panel = nullptr;
  engine::Node* Gift5Panel = nullptr;
  engine::Node* Gift5PanelDesc = nullptr;
  engine::Node* Gift5Intro = nullptr;
  engine::Node* Mask = nullptr;
  engine::Node* Time = nullptr;
  engine::Node* Tips = nullptr;
  int32_t spend = 0;
  engine::Node* ADTime = nullptr;
  // The spin button (greyed with no spin left or too little money) and the picture of the
  // recipe won on the prize panel.
  engine::Node* PlayButton = nullptr;
  engine::Node* Gift5Picture = nullptr;

  void OnCreate() override;
  void Update(float dt) override;

  void Play();
  // Pays the sector of a spin that stopped at `angle` degrees (any whole number; taken mod 360).
  void Award(int32_t angle);
  void Reset(int32_t order);
  void Exit();
  void ADtime();
  void RefreshTime();
  void RefreshGift5Intro();
  std::vector<int32_t> GetNotOwnedDarkMeal();

  static void Reflect(engine::TypeBuilder<Turntable>& t);

 private:
  engine::Node* Panel(int32_t order) const;
  void ShowTip(const std::string& text);
  PlayerAttribute* pa();
  LoadMealData* lmd();

  PlayerAttribute* _playerAttribute = nullptr;
  LoadMealData* _loadMealData = nullptr;
};
