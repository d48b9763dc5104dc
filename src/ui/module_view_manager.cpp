/*
 * Switches between the game's six views, showing one and hiding the others. Every Enter method
 * passes its index to Switch, which scales the views, lights the matching mark in the navigation
 * bar and refreshes the two views that need it. No record of the current view is kept here: it can
 * be read only from the scales and the lit marks.
 */
#include "ui/module_view_manager.h"

#include "economy/warehouse_major.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "ui/collection.h"

namespace {
// These values index both arrays in Switch, so a new view needs the same place in all three lists,
// before kViewCount, which sizes the arrays.
enum View { kSell, kWarehouse, kMarket, kCreate, kSquare, kCollection, kViewCount };
}

void ModuleViewManager::Switch(int chosen) {
  // The warehouse is refreshed before it is scaled up, so it does not appear with old contents. A
  // missing component is logged and the switch still goes ahead.
  if (chosen == kWarehouse) {
    if (auto* major = WarehouseView ? WarehouseView->Get<::WarehouseMajor>() : nullptr)
      major->Refresh();
    else
      engine().log().Error("navigation: the warehouse view carries no WarehouseMajor");
  }
  engine::Node* const views[kViewCount] = {SellView, WarehouseView, MarketView, CreateView, SquareView, CollectionView};
  // Hidden views are scaled to zero rather than deactivated, and the change is immediate. For
  // kMarket, index 2, MarketView gets scale 1 and the other five get 0; a view that is not set is
  // skipped.
  for (int i = 0; i < kViewCount; ++i)
    if (views[i]) views[i]->scale = i == chosen ? engine::Vec3{1, 1, 1} : engine::Vec3{0, 0, 0};
  // Unlike the warehouse, the catalogue is refreshed once its view is already at full size.
  // Choosing the view that is already open refreshes it again.
  if (chosen == kCollection) {
    if (auto* catalogue = CollectionView ? CollectionView->Get<::Collection>() : nullptr)
      catalogue->Refresh();
    else
      engine().log().Error("navigation: the catalogue view carries no Collection");
  }
  engine::Node* const lit[kViewCount] = {SellSelected,   WarehouseSelected, MarketSelected,
                                         CreateSelected, SquareSelected,    CollectionSelected};
  // The marks, unlike the views, are switched on and off as nodes.
  for (int i = 0; i < kViewCount; ++i) engine::Show(lit[i], i == chosen);
}

void ModuleViewManager::EnterSell() {
  Switch(kSell);
}
void ModuleViewManager::EnterWarehouse() {
  Switch(kWarehouse);
}
// Like the sell, create and square views, the market is shown as it stands, with no refresh from
// here.
void ModuleViewManager::EnterMarket() {
  Switch(kMarket);
}
void ModuleViewManager::EnterCreate() {
  Switch(kCreate);
}
void ModuleViewManager::EnterSquare() {
  Switch(kSquare);
}
void ModuleViewManager::EnterCollection() {
  Switch(kCollection);
}

// Switch is not registered, so callers by name can reach only the six fixed views and never pass
// an index out of range.
void ModuleViewManager::Reflect(engine::TypeBuilder<ModuleViewManager>& t) {
  t.field("SellView", &ModuleViewManager::SellView)
      .field("WarehouseView", &ModuleViewManager::WarehouseView)
      .field("MarketView", &ModuleViewManager::MarketView)
      .field("CreateView", &ModuleViewManager::CreateView)
      .field("SquareView", &ModuleViewManager::SquareView)
      .field("CollectionView", &ModuleViewManager::CollectionView)
      .field("SellSelected", &ModuleViewManager::SellSelected)
      .field("WarehouseSelected", &ModuleViewManager::WarehouseSelected)
      .field("MarketSelected", &ModuleViewManager::MarketSelected)
      .field("CreateSelected", &ModuleViewManager::CreateSelected)
      .field("SquareSelected", &ModuleViewManager::SquareSelected)
      .field("CollectionSelected", &ModuleViewManager::CollectionSelected)
      .op("EnterSell", &ModuleViewManager::EnterSell)
      .op("EnterWarehouse", &ModuleViewManager::EnterWarehouse)
      .op("EnterMarket", &ModuleViewManager::EnterMarket)
      .op("EnterCreate", &ModuleViewManager::EnterCreate)
      .op("EnterSquare", &ModuleViewManager::EnterSquare)
      .op("EnterCollection", &ModuleViewManager::EnterCollection);
}
