/*
 * Drives the warehouse screen's rows, which sell stored materials back, and its capacity display.
 * A MaterialInWarehouse row takes its id and price from WarehouseMajor, while its count comes from
 * PlayerAttribute on every update; a sale changes PlayerAttribute and refreshes the separate stock
 * list, and the row's next Refresh shows the new count or removes the row. Capacity reads the same
 * PlayerAttribute but sleeps between state changes.
 */
#include "economy/material_in_warehouse.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "data/tables.h"
#include "economy/price_colour.h"
#include "economy/warehouse.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "state/player_attribute.h"
#include "ui/feedback.h"
#include "ui/pictures.h"

namespace {
using engine::SetText;
}  // namespace

// ---- MaterialInWarehouse ------------------------------------------------------------------------

void MaterialInWarehouse::OnStart() {
  _playerAttribute = PlayerAttribute::getInstance();
  _loadMaterialData = LoadMaterialData::getInstance();
  Warehouse = engine().scene().FindWithTag("Warehouse");
  Init();
}

// The row does not sleep, so it notices by itself when cooking or a sale elsewhere changes its
// stock.
void MaterialInWarehouse::Update(float) {
  Refresh();
}

// Runs at start, and again when WarehouseMajor gives a reused row another material or price. The
// count is left to Refresh: count text and buttons depend on the number alone, so they stay right
// even if the new material has the same count as the old. An id without a record changes nothing.
void MaterialInWarehouse::Init() {
  if (!_loadMaterialData) _loadMaterialData = LoadMaterialData::getInstance();
  const auto* record = _loadMaterialData->Find(id);
  if (!record) return;
  name = record->name;
  standardPrice = record->price;
  economy::ShowPricedMaterial(Name, Price, name, price, standardPrice);
  ui::SetPicture(Picture, PictureTable::getInstance()->Material(id));
}

// Redraws only when the count or the label's text differs from what was last written. A material
// with no entry in the warehouse destroys its row, and the IsDestroyed test keeps a repeated call
// from doing so twice.
void MaterialInWarehouse::Refresh() {
  if (!_playerAttribute) _playerAttribute = PlayerAttribute::getInstance();
  // The const view selects the read-only find, so looking up the count does not count as a change
  // to the stock.
  if (const int32_t* have = std::as_const(_playerAttribute->warehouse).find(id)) {
    const engine::Label* label = engine::LabelOf(Have);
    if (haveShown_ && *have == shownCount_ && (!label || label->text == shownHave_)) return;
    shownHave_ = std::to_string(*have);
    shownCount_ = *have;
    haveShown_ = true;
    SetText(Have, shownHave_);
    // With 37 units stored, the buttons for 1 and 10 are available and the one for 100 is not.
    ui::SetAvailable(SellOneButton, *have >= 1);
    ui::SetAvailable(SellTenButton, *have >= 10);
    ui::SetAvailable(SellOneHundredButton, *have >= 100);
    return;
  }
  // Sold out or cooked away: the row goes with its material.
  if (!node()->IsDestroyed()) engine().scene().Destroy(node());
}

void MaterialInWarehouse::SellOne() {
  Sell(1);
}
void MaterialInWarehouse::SellTen() {
  Sell(10);
}
void MaterialInWarehouse::SellOneHundred() {
  Sell(100);
}

// Sells the full count or nothing: with 37 units, a request for 100 returns without a tip and
// without selling the 37.
void MaterialInWarehouse::Sell(int32_t count) {
  if (!_playerAttribute) _playerAttribute = PlayerAttribute::getInstance();
  if (!_playerAttribute->ifEnoughMaterial(id, count)) return;
  _playerAttribute->SpendMaterial(id, count);
  // Widened before multiplying, so a high price times 100 cannot overflow 32 bits. A price of 0,
  // which WarehouseMajor sets when none is recorded, brings in nothing.
  _playerAttribute->AddMoney(static_cast<int64_t>(price) * count, MoneyKind::SellBack);
  if (!Warehouse) Warehouse = engine().scene().FindWithTag("Warehouse");
  if (auto* stock = Warehouse ? Warehouse->Get<::Warehouse>() : nullptr)
    stock->Refresh();
  else
    engine().log().Error("MaterialInWarehouse: no stock list tagged Warehouse");
}

void MaterialInWarehouse::Reflect(engine::TypeBuilder<MaterialInWarehouse>& t) {
  t.field("id", &MaterialInWarehouse::id)
      .field("Name", &MaterialInWarehouse::Name)
      .field("Price", &MaterialInWarehouse::Price)
      .field("Have", &MaterialInWarehouse::Have)
      .field("price", &MaterialInWarehouse::price)
      .field("standardPrice", &MaterialInWarehouse::standardPrice)
      .field("name", &MaterialInWarehouse::name)
      .field("Warehouse", &MaterialInWarehouse::Warehouse)
      .field("Picture", &MaterialInWarehouse::Picture)
      .field("SellOneButton", &MaterialInWarehouse::SellOneButton)
      .field("SellTenButton", &MaterialInWarehouse::SellTenButton)
      .field("SellOneHundredButton", &MaterialInWarehouse::SellOneHundredButton)
      .op("Init", &MaterialInWarehouse::Init)
      .op("Refresh", &MaterialInWarehouse::Refresh)
      .op("SellOne", &MaterialInWarehouse::SellOne)
      .op("SellTen", &MaterialInWarehouse::SellTen)
      .op("SellOneHundred", &MaterialInWarehouse::SellOneHundred);
}

// ---- Capacity -----------------------------------------------------------------------------------

void Capacity::OnCreate() {
  _playerAttribute = PlayerAttribute::getInstance();
}

void Capacity::Update(float) {
  Refresh();
  Sleep(Until::StateChange);  // until the stock or the maximum moves
}

// Copies the maximum and the stored units into the public fields first, then draws label and bar
// from those copies. The bar is set on every call, the label only when its content would change.
void Capacity::Refresh() {
  if (!_playerAttribute) _playerAttribute = PlayerAttribute::getInstance();
  capacityMax = _playerAttribute->capacityMax;
  capacityCurrent = GetCurrentCapacity();
  const engine::Label* label = engine::LabelOf(CapacityShow);
  // textShown_ forces the first write, since the remembered numbers start at 0 and would match a
  // real 0/0.
  if (!textShown_ || capacityCurrent != shownCurrent_ || capacityMax != shownMax_ ||
      (label && label->text != shownText_)) {
    shownText_ = std::to_string(capacityCurrent) + "/" + std::to_string(capacityMax);
    shownCurrent_ = capacityCurrent;
    shownMax_ = capacityMax;
    textShown_ = true;
    SetText(CapacityShow, shownText_);
  }
  // 50 units of 200 fill a quarter. More units than the maximum stop at a full bar, and a maximum
  // of 0 or less also reads as full, which avoids a division by zero.
  if (auto* img = CapacityBar ? CapacityBar->Get<engine::Image>() : nullptr)
    img->fillAmount =
        capacityMax > 0 ? std::min(1.0f, static_cast<float>(capacityCurrent) / static_cast<float>(capacityMax)) : 1.0f;
}

// The total is 64-bit and is clamped before narrowing: 3,000,000,000 units are reported as
// 2,147,483,647 rather than wrapping to a negative number.
int32_t Capacity::GetCurrentCapacity() {
  if (!_playerAttribute) _playerAttribute = PlayerAttribute::getInstance();
  return static_cast<int32_t>(std::min<int64_t>(_playerAttribute->StoredUnits(), std::numeric_limits<int32_t>::max()));
}

void Capacity::Reflect(engine::TypeBuilder<Capacity>& t) {
  t.field("capacityMax", &Capacity::capacityMax)
      .field("capacityCurrent", &Capacity::capacityCurrent)
      .field("CapacityShow", &Capacity::CapacityShow)
      .field("CapacityBar", &Capacity::CapacityBar)
      .op("Refresh", &Capacity::Refresh)
      .op("GetCurrentCapacity", &Capacity::GetCurrentCapacity);
}
