#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "data/lists.h"
#include "engine/component.h"
#include "engine/scene.h"

class Progress;
namespace engine {
class Button;
class Image;
}  // namespace engine

class PlayerAttribute;
class LoadMealData;
class LoadMaterialData;
class LoadBuffData;

namespace stall {
// The stall board's selling positions. The board builder, the saved game's slot list and the
// position targets of the buffs (3001 for the first ...) all count this many.
inline constexpr int32_t kSlotCount = 5;
}  // namespace stall

// One of the five selling positions of the stall board. A slot sells its meal in timed
// cycles: the materials are paid when a cycle starts, the price is earned when it ends. When
// the warehouse cannot supply the next cycle the slot waits, marked "[食材不足] ", and starts
// again by itself once the materials are there. Sales raise the meal's quality level at the
// counts in `levelCount`. Price and cycle come from the meal table at the meal's level and are
// then reshaped by the buffs the board evaluates over all slots (meal_buffs.cpp).
class Meal : public engine::Component {
  ENGINE_COMPONENT(Meal)
 public:
  int32_t id = 0;
  int32_t price = 0;
  float cycle = 0;
  std::string name;
  std::string spend;
  engine::Node* Name = nullptr;
  engine::Node* Price = nullptr;
  engine::Node* Material = nullptr;
  float time = 0;
  engine::Node* Progress = nullptr;  // image filled by time / cycle

 private:
  PlayerAttribute* _playerAttribute = nullptr;
  LoadMealData* _loadMealData = nullptr;
  LoadMaterialData* _loadMaterialData = nullptr;
  LoadBuffData* _loadBuffData = nullptr;

 public:
  bool stop = true;
  engine::Node* Warehouse = nullptr;  // the stock list, found by tag "Warehouse"
  bool isLock = false;
  bool isEmpty = false;
  bool isUnlocking = false;
  engine::Node* Lock = nullptr;
  engine::Node* Empty = nullptr;
  engine::Node* UnLocking = nullptr;
  engine::Node* UnlockProgress = nullptr;  // carries the Progress that times the unlock
  engine::Node* Sell = nullptr;            // the stall board, found by tag "Sell"
  int32_t unLockMoney = 0;
  engine::Node* LockText = nullptr;
  int32_t order = 0;
  std::vector<int32_t> levelCount;  // sales counts that raise the level from 0, 1 and 2
  std::vector<int32_t> buffs;       // buff ids gathered by the last evaluation
  engine::Node* Tips = nullptr;     // the floating tips, found by tag "Tips"
  int32_t level = 0;

  // What the card shows besides the texts above: the meal's picture, its quality word, its
  // sales toward the next level ("12/20"), its cycle time, the figures rising at each sale and
  // level-up, the flash of a level-up, and the buy control of the lock overlay (greyed while
  // the money is short). The notice banner, found by tag "Notices", says when an unlock is done.
  engine::Node* Picture = nullptr;
  engine::Node* QualityText = nullptr;
  engine::Node* LevelProgressText = nullptr;
  engine::Node* CycleText = nullptr;
  engine::Node* SaleFigures = nullptr;
  engine::Node* CookFigures = nullptr;
  engine::Node* LevelFlash = nullptr;
  engine::Node* UnlockButton = nullptr;
  engine::Node* Notices = nullptr;

  void OnCreate() override;
  void Update(float dt) override;

  void Refresh();
  void RefreshData();
  void RefreshView();
  void RefreshState();
  void RefreshProgress();
  void CheckCycle();
  void Cycle(bool ifFirst);
  bool ifEnoughMaterial();
  void SpendMaterial();
  void CheckLevelUp();
  void DeleteMeal();
  void ClickAddMeal();
  void ClickUnlock();

  // Buff evaluation (meal_buffs.cpp).
  void ClearSelfBuff();
  void AnalysisSelfbuff();
  void AnalysisBuff(int32_t buffTarget, int32_t buffId);
  // AnalysisBuff for each pair of two "|" lists of a table row (a meal's own effects, a
  // festival set). The targets set the number of pairs: spare buff ids are unused; too few is
  // a table fault, logged under `row`, and only the complete pairs apply.
  void AnalysisBuffPairs(const std::string& buffTargets, const std::string& buffIds, const std::string& row);
  void GetValueChangeOfAllBuff();
  void RefreshAtrributeOfBuff(int32_t type, float value);

  static void Reflect(engine::TypeBuilder<Meal>& t);

 private:
  void Singletons();
  void ShowTip(const std::string& text);
  // The slots of the board this slot stands on, in position order (this one included).
  std::vector<Meal*> Slots() const;
  // Level of this slot's meal in the owned-meal map (0 when the map lacks it).
  int32_t OwnedLevel() const;
  // The quality, level progress and cycle labels.
  void RefreshNumbers();
  // The materials per sale; while waiting, the shortage mark in front and the materials in
  // stock set apart in grey, so the short ones stand out in the line's red.
  std::string MaterialLine();
  // The pairs of `spend`, read again only when `spend` has changed.
  const std::vector<data::Pair>& SpendPairs();
  // Writes the material line into its label unless the stop mark and the stock of each
  // material are as they were when the label last got it.
  void ShowMaterialLine();

  std::string readSpend_;
  std::vector<data::Pair> spendPairs_;
  bool spendRead_ = false;
  // What the material label was last given, and the stop mark and in-stock flags it came from.
  std::string shownLine_;
  std::string shownSpend_;
  std::vector<bool> shownInStock_;
  bool shownStop_ = false;
  bool lineShown_ = false;
  // The unlock timer, the cooking bar's image and the unlock button, as found on their nodes.
  engine::Found<::Progress> unlockTimer_;
  engine::Found<engine::Image> progressBar_;
  engine::Found<engine::Button> unlockButton_;
};
