#pragma once
#include "engine/component.h"

// The navigation bar's switch between the six views. A view is hidden by scaling it to zero,
// never by deactivating it, so everything in a hidden view keeps running.
class ModuleViewManager : public engine::Component {
  ENGINE_COMPONENT(ModuleViewManager)
 public:
  engine::Node* SellView = nullptr;
  engine::Node* WarehouseView = nullptr;  // also carries WarehouseMajor
  engine::Node* MarketView = nullptr;
  engine::Node* CreateView = nullptr;
  engine::Node* SquareView = nullptr;
  engine::Node* CollectionView = nullptr;  // also carries Collection
  engine::Node* SellSelected = nullptr;
  engine::Node* WarehouseSelected = nullptr;
  engine::Node* MarketSelected = nullptr;
  engine::Node* CreateSelected = nullptr;
  engine::Node* SquareSelected = nullptr;
  engine::Node* CollectionSelected = nullptr;

  void EnterSell();
  void EnterWarehouse();
  void EnterMarket();
  void EnterCreate();
  void EnterSquare();
  void EnterCollection();

  static void Reflect(engine::TypeBuilder<ModuleViewManager>& t);

 private:
  void Switch(int chosen);
};
