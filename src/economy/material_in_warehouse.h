#pragma once
#include <cstdint>
#include <string>

#include "engine/component.h"

class PlayerAttribute;
class LoadMaterialData;

// One row of the warehouse screen: a stored material with the price it sells back for (its
// latest market price when the list was built) and buttons to sell 1, 10 or 100 units.
class MaterialInWarehouse : public engine::Component {
  ENGINE_COMPONENT(MaterialInWarehouse)
 public:
  int32_t id = 0;
  engine::Node* Name = nullptr;
  engine::Node* Price = nullptr;
  engine::Node* Have = nullptr;
  int32_t price = 0;
  int32_t standardPrice = 0;
  std::string name;
  engine::Node* Warehouse = nullptr;  // the stock list, found by tag "Warehouse"
  // The material's picture and the three sell buttons, greyed while fewer units are stored.
  engine::Node* Picture = nullptr;
  engine::Node* SellOneButton = nullptr;
  engine::Node* SellTenButton = nullptr;
  engine::Node* SellOneHundredButton = nullptr;

  // The warehouse screen sets id and price right after copying the row; the row reads them here.
  void OnStart() override;
  void Update(float dt) override;
  void Init();
  void Refresh();
  void SellOne();
  void SellTen();
  void SellOneHundred();

  static void Reflect(engine::TypeBuilder<MaterialInWarehouse>& t);

 private:
  void Sell(int32_t count);

  PlayerAttribute* _playerAttribute = nullptr;
  LoadMaterialData* _loadMaterialData = nullptr;
  // The stock count the row was last drawn from, and the text its label got.
  std::string shownHave_;
  int32_t shownCount_ = 0;
  bool haveShown_ = false;
};

// The capacity label: units stored, "/", the warehouse's maximum, rewritten when the player's
// state changes.
class Capacity : public engine::Component {
  ENGINE_COMPONENT(Capacity)
 public:
  int32_t capacityMax = 0;
  int32_t capacityCurrent = 0;
  engine::Node* CapacityShow = nullptr;
  engine::Node* CapacityBar = nullptr;  // image filled by the share of the capacity in use

  void OnCreate() override;
  void Update(float dt) override;
  void Refresh();
  int32_t GetCurrentCapacity();

  static void Reflect(engine::TypeBuilder<Capacity>& t);

 private:
  PlayerAttribute* _playerAttribute = nullptr;
  // The label's last text and the units and maximum it was made from.
  std::string shownText_;
  int32_t shownCurrent_ = 0;
  int32_t shownMax_ = 0;
  bool textShown_ = false;
};
