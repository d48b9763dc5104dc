#include "economy/warehouse_major.h"

#include <utility>

#include "data/tables.h"
#include "economy/material_in_warehouse.h"
#include "engine/engine.h"
#include "engine/numbers.h"
#include "engine/ui.h"
#include "research/progress.h"
#include "state/player_attribute.h"
#include "ui/feedback.h"
#include "ui/tips.h"

namespace {
using engine::SetText;
}  // namespace

void WarehouseMajor::OnCreate() {
  _loadMaterialData = LoadMaterialData::getInstance();
  _playerAttribute = PlayerAttribute::getInstance();
  Tips = engine().scene().FindWithTag("Tips");
  Refresh();
}

::Progress* WarehouseMajor::Bar() const {
  return Progress ? Progress->Get<::Progress>() : nullptr;
}

void WarehouseMajor::Refresh() {
  if (!_playerAttribute) _playerAttribute = PlayerAttribute::getInstance();
  if (!Content || !MaterialTemplate) {
    engine().log().Error("WarehouseMajor: no row container or row template");
    return;
  }
  auto& scene = engine().scene();
  // The rows there are given their material where they stand and only the difference is made
  // or taken away: opening the view again does not rebuild every row.
  size_t at = 0;
  for (auto [id, count] : _playerAttribute->warehouse) {
    const bool reused = at < Content->childCount();
    engine::Node* row = reused ? Content->child(at) : scene.Copy(MaterialTemplate, Content);
    auto* material = row->Get<MaterialInWarehouse>();
    if (!material) {
      engine().log().Error("WarehouseMajor: the row template carries no MaterialInWarehouse");
      scene.Destroy(row);
      continue;
    }
    ++at;
    // Every stored material came from an offer that recorded its price; a missing entry would
    // mean the stock was written by hand, and such a unit sells for nothing rather than crash.
    const int32_t* price = std::as_const(_playerAttribute->currentPrice).find(id);
    if (!price) engine().log().Error("WarehouseMajor: no current price for material " + std::to_string(id));
    const int32_t now = price ? *price : 0;
    if (reused && (material->id != id || material->price != now)) {
      material->id = id;
      material->price = now;
      material->Init();  // a new row does this as it starts
    }
    material->id = id;
    material->price = now;
  }
  while (Content->childCount() > at) scene.Destroy(Content->child(Content->childCount() - 1));
}

void WarehouseMajor::Update(float) {
  RefreshIntro();
  RefreshProgress();
  auto* bar = Bar();
  const bool done = bar && bar->time >= bar->createTime;
  // Done, the expansion puts its bar back to empty and raises the capacity, which wakes the
  // panel again. Not expanding, it shows only the player's money and capacity until a click, a
  // restore or the console gives it work.
  if (done)
    UpgradeMajor();
  else if (!ifUpgrading)
    Sleep(Until::StateChange);
}

void WarehouseMajor::RefreshIntro() {
  if (!_playerAttribute) _playerAttribute = PlayerAttribute::getInstance();
  const bool full = _playerAttribute->capacityMax >= maxCapacity;
  if (UpgradeButton) UpgradeButton->SetActive(!full);
  const engine::Label* label = engine::LabelOf(IntroText);
  if (introShown_ && full == shownFull_ && upgradeSpend == shownSpend_ && upgradeCapacity == shownStep_ &&
      (!label || label->text == shownIntro_))
    return;
  shownIntro_ = full ? "仓库容量已达到上限"
                     : "花费" + std::to_string(upgradeSpend) + "元提升仓库" + std::to_string(upgradeCapacity) + "容量";
  shownFull_ = full;
  shownSpend_ = upgradeSpend;
  shownStep_ = upgradeCapacity;
  introShown_ = true;
  SetText(IntroText, shownIntro_);
}

void WarehouseMajor::RefreshProgress() {
  // The bar is deactivated, not just hidden, while idle: an inactive bar does not advance.
  if (Progress) Progress->SetActive(ifUpgrading);
  if (IntroText) IntroText->SetActive(!ifUpgrading);
  SetText(UpgradeButtonText, ifUpgrading ? "扩容中" : "扩容");
  ui::SetAvailable(UpgradeButton, !ifUpgrading && _playerAttribute && _playerAttribute->money >= upgradeSpend);
}

void WarehouseMajor::Upgrade() {
  Wake();
  if (ifUpgrading) return;
  if (!_playerAttribute) _playerAttribute = PlayerAttribute::getInstance();
  if (!_playerAttribute->IfEnoughMoney(upgradeSpend)) {
    if (!Tips) Tips = engine().scene().FindWithTag("Tips");
    if (auto* tips = Tips ? Tips->Get<::Tips>() : nullptr)
      tips->ShowTips("资金不足");
    else
      engine().log().Error("WarehouseMajor: no floating tips tagged Tips");
    return;
  }
  _playerAttribute->AddMoney(-static_cast<int64_t>(upgradeSpend), MoneyKind::Expansion);
  ifUpgrading = true;
}

void WarehouseMajor::UpgradeMajor() {
  if (!_playerAttribute) _playerAttribute = PlayerAttribute::getInstance();
  ifUpgrading = false;
  if (auto* bar = Bar()) bar->time = 0;
  _playerAttribute->capacityMax = engine::SatAdd(_playerAttribute->capacityMax, upgradeCapacity);
  // Put the bar away now: left active it would run once more this frame, and the next
  // expansion would start with that frame already on it.
  RefreshProgress();
}

void WarehouseMajor::ADComplete() {
  Wake();
  auto* bar = Bar();
  if (!bar) {
    engine().log().Error("WarehouseMajor: no expansion bar");
    return;
  }
  bar->time = bar->createTime;
  bar->Refresh();
}

void WarehouseMajor::Reflect(engine::TypeBuilder<WarehouseMajor>& t) {
  t.field("Content", &WarehouseMajor::Content)
      .field("MaterialTemplate", &WarehouseMajor::MaterialTemplate)
      .field("upgradeSpend", &WarehouseMajor::upgradeSpend)
      .field("upgradeCapacity", &WarehouseMajor::upgradeCapacity)
      .field("maxCapacity", &WarehouseMajor::maxCapacity)
      .field("Progress", &WarehouseMajor::Progress)
      .field("IntroText", &WarehouseMajor::IntroText)
      .field("UpgradeButton", &WarehouseMajor::UpgradeButton)
      .field("UpgradeButtonText", &WarehouseMajor::UpgradeButtonText)
      .field("ifUpgrading", &WarehouseMajor::ifUpgrading)
      .field("Tips", &WarehouseMajor::Tips)
      .op("Refresh", &WarehouseMajor::Refresh)
      .op("Upgrade", &WarehouseMajor::Upgrade)
      .op("UpgradeMajor", &WarehouseMajor::UpgradeMajor)
      .op("RefreshIntro", &WarehouseMajor::RefreshIntro)
      .op("RefreshProgress", &WarehouseMajor::RefreshProgress)
      .op("ADComplete", &WarehouseMajor::ADComplete);
}
