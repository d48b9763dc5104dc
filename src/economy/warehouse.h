#pragma once
#include "engine/component.h"

class PlayerAttribute;
class LoadMaterialData;

// The stock list: one line "name*count" per stored material, in the warehouse map's order.
// Rebuilt whenever the stock changes through a purchase, a sale back or a stall's consumption.
// While nothing is stored, the optional hint tells a new player where materials come from.
class Warehouse : public engine::Component {
  ENGINE_COMPONENT(Warehouse)
 public:
  engine::Node* MaterialTemplate = nullptr;  // its root carries the line's label
  engine::Node* Content = nullptr;
  engine::Node* EmptyHint = nullptr;  // shown exactly while the warehouse holds nothing

  void OnCreate() override;
  void Refresh();

  static void Reflect(engine::TypeBuilder<Warehouse>& t);

 private:
  PlayerAttribute* _playerAttribute = nullptr;
  LoadMaterialData* _loadMaterialData = nullptr;
};
