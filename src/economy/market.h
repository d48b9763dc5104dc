#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/scene.h"

namespace engine {
class Image;
class Label;
}  // namespace engine

class PlayerAttribute;
class LoadMaterialData;

namespace economy {

// The three materials every starter meal needs; a new player must always be able to buy them.
inline constexpr int32_t kStarterMaterials[3] = {7, 1, 5};
// Days on which the market makes sure the starter materials are on offer.
inline constexpr int32_t kStarterDays = 5;

// Which drawn materials go on show. On the first days the starter materials that the draw
// missed are appended (7, then 1, then 5) and the list keeps its last `showCount` entries.
// Where that would push out a starter material the draw did bring, the earliest ordinary
// material is dropped in its place, so all three stay buyable.
std::vector<int32_t> ShownOffers(std::vector<int32_t> drawn, int32_t day, int32_t showCount);

// Every redraw lets the player cook something: when no owned meal has all its materials among
// the `shown` offers, the owned meal that lacks fewest (the earlier owned on a tie) gets its
// missing materials appended, and as many of the earliest offers that meal does not use make
// room for them. `ownedMeals` lists each owned meal's materials, in the order the meals were
// gained; a meal needing more materials than there are offers is passed over.
std::vector<int32_t> KeepOneMealCookable(std::vector<int32_t> shown,
                                         const std::vector<std::vector<int32_t>>& ownedMeals);

}  // namespace economy

// The market view: `showMaterialCount` offers drawn at random from the material table and
// redrawn every `refreshTime` seconds of game time, the timer shown by the fill of `Full`.
class Market : public engine::Component {
  ENGINE_COMPONENT(Market)
 public:
  engine::Node* Content = nullptr;        // its children, in order, are the offers
  engine::Node* GoodsTemplate = nullptr;  // carries Goods and the labels Name, Price, Have
  int32_t showMaterialCount = 0;
  float time = 0;
  float refreshTime = 0;
  engine::Node* Full = nullptr;  // image filled by time / refreshTime
  // The seconds left to the next redraw, and a flash over the offers at each redraw: the
  // offers change under the player's eyes, not silently.
  engine::Node* Countdown = nullptr;
  engine::Node* RedrawFlash = nullptr;

  void OnCreate() override;
  void Update(float dt) override;
  void Refresh();
  void RefreshProgress();

  static void Reflect(engine::TypeBuilder<Market>& t);

 private:
  LoadMaterialData* _loadMaterialData = nullptr;
  PlayerAttribute* _playerAttribute = nullptr;
  // The countdown's last text and the whole seconds it was made from.
  std::string shownCountdown_;
  int64_t shownSeconds_ = -1;
  engine::Found<engine::Image> fullBar_;  // the image on Full
};

// One market offer: a material at the price drawn for it, bought 1, 10 or 100 units at a time.
class Goods : public engine::Component {
  ENGINE_COMPONENT(Goods)
 public:
  int32_t id = 0;
  engine::Node* Name = nullptr;
  engine::Node* Price = nullptr;
  engine::Node* Have = nullptr;
  int32_t price = 0;
  int32_t standardPrice = 0;
  std::string name;
  engine::Node* Warehouse = nullptr;  // the stock list, found by tag "Warehouse"
  engine::Node* Tips = nullptr;       // the floating tips, found by tag "Tips"
  // The material's picture and standard price (against which the price's colour reads), the
  // three buy buttons (greyed while money or room is short) and the figure that rises when
  // units are bought.
  engine::Node* Picture = nullptr;
  engine::Node* StandardPrice = nullptr;
  engine::Node* BuyOneButton = nullptr;
  engine::Node* BuyTenButton = nullptr;
  engine::Node* BuyOneHundredButton = nullptr;
  engine::Node* BoughtFigures = nullptr;

  // The market sets id and price right after copying the offer, so the offer reads them here.
  void OnStart() override;
  void Update(float dt) override;
  void Init();
  void Refresh();
  void BuyOne();
  void BuyTen();
  void BuyOneHundred();

  static void Reflect(engine::TypeBuilder<Goods>& t);

 private:
  void Buy(int32_t count);
  void ShowTip(const std::string& text);

  PlayerAttribute* _playerAttribute = nullptr;
  LoadMaterialData* _loadMaterialData = nullptr;

  // What the stock count and the buy buttons were last drawn from: the units of this material,
  // the money, the price and the warehouse's fill and room. Refresh redraws when one differs.
  struct Shown {
    int32_t have = 0;
    int32_t money = 0;
    int32_t price = 0;
    int64_t stored = 0;
    int32_t capacityMax = 0;
    engine::Node* buttons[3] = {nullptr, nullptr, nullptr};
    bool operator==(const Shown&) const = default;
  };
  Shown shown_;
  std::string shownHave_;
  bool haveShown_ = false;
  engine::Found<engine::Label> haveLabel_;  // the stock count's label, as found on Have
};
