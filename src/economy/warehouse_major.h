#pragma once
#include <cstdint>
#include <string>

#include "engine/component.h"

class PlayerAttribute;
class LoadMaterialData;
class Progress;

// The warehouse view: the rows of stored materials to sell back, and the timed expansion that
// raises the warehouse capacity by `upgradeCapacity` for `upgradeSpend`, offered while the
// capacity is below `maxCapacity`.
class WarehouseMajor : public engine::Component {
  ENGINE_COMPONENT(WarehouseMajor)
 public:
  engine::Node* Content = nullptr;           // the rows
  engine::Node* MaterialTemplate = nullptr;  // carries MaterialInWarehouse and its labels
  int32_t upgradeSpend = 0;
  int32_t upgradeCapacity = 0;
  int32_t maxCapacity = 0;
  engine::Node* Progress = nullptr;  // the expansion bar; its createTime is one expansion's length
  engine::Node* IntroText = nullptr;
  engine::Node* UpgradeButton = nullptr;
  engine::Node* UpgradeButtonText = nullptr;
  bool ifUpgrading = false;
  engine::Node* Tips = nullptr;

  void OnCreate() override;
  void Update(float dt) override;
  void Refresh();
  void Upgrade();
  void UpgradeMajor();
  void RefreshIntro();
  void RefreshProgress();
  void ADComplete();

  static void Reflect(engine::TypeBuilder<WarehouseMajor>& t);

 private:
  ::Progress* Bar() const;

  LoadMaterialData* _loadMaterialData = nullptr;
  PlayerAttribute* _playerAttribute = nullptr;
  // The intro's last text and the spend and step it was made from (full: the top was reached).
  std::string shownIntro_;
  int32_t shownSpend_ = 0;
  int32_t shownStep_ = 0;
  bool shownFull_ = false;
  bool introShown_ = false;
};
