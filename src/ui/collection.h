#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"

class PlayerAttribute;
class LoadMealData;
class LoadMaterialData;

// The catalogue: every meal of the table, page by page — the owned meals first, in the order
// the player got them, then one locked placeholder per meal still unknown. An owned entry opens
// a detail panel.
class Collection : public engine::Component {
  ENGINE_COMPONENT(Collection)
 public:
  engine::Node* Content = nullptr;
  engine::Node* MealInCollection = nullptr;    // template of an owned entry
  engine::Node* UnlockInCollection = nullptr;  // template of a placeholder
  engine::Node* Detail = nullptr;
  int32_t countEachPage = 0;
  int32_t pageCount = 0;
  int32_t currentPage = 0;
  std::vector<int32_t> meals;
  engine::Node* NextPageArrow = nullptr;
  engine::Node* PreviousPageArrow = nullptr;
  engine::Node* PageText = nullptr;  // "2/4": the page shown of how many
  engine::Node* DetailName = nullptr;
  engine::Node* DetailBuff = nullptr;
  engine::Node* DetailSpend = nullptr;
  engine::Node* DetailPrice = nullptr;
  engine::Node* DetailCycle = nullptr;
  engine::Node* DetailHistory = nullptr;
  engine::Node* TypeTemplate = nullptr;  // a picture whose first child carries the word
  engine::Node* TypeContent = nullptr;
  engine::Node* DetailPicture = nullptr;  // the meal's picture on the detail panel

  void OnCreate() override;

  void Refresh();
  void NextPage();
  void PreviousPage();
  void ViewDetail(int32_t id);
  void HideDetail();

  static void Reflect(engine::TypeBuilder<Collection>& t);

 private:
  void FillPage();
  void SetArrows();
  int32_t PerPage();

  PlayerAttribute* _playerAttribute = nullptr;
  LoadMealData* _loadMealData = nullptr;
  LoadMaterialData* _loadMaterialData = nullptr;
};

// One owned meal of the catalogue page: name, sales count and quality word, written once when
// the entry is made.
class MealInCollection : public engine::Component {
  ENGINE_COMPONENT(MealInCollection)
 public:
  int32_t id = 0;
  engine::Node* Count = nullptr;
  engine::Node* Name = nullptr;
  engine::Node* Level = nullptr;
  engine::Node* Collection = nullptr;  // found by the tag "Collection"
  engine::Node* Picture = nullptr;

  void OnCreate() override;
  // The catalogue sets `id` right after copying the entry, so the entry reads it here.
  void OnStart() override;
  void Refresh();
  void ViewDetail();

  static void Reflect(engine::TypeBuilder<MealInCollection>& t);

 private:
  PlayerAttribute* _playerAttribute = nullptr;
  LoadMealData* _loadMealData = nullptr;
};

namespace ui {

// The quality word of a level 0..3 ("初级" .. "极品"); empty outside that range.
std::string QualityWord(int32_t level);
// The speed word of a cycle time: below 7 s "快", 7 to 10 s "中", above 10 s "慢".
std::string SpeedWord(float cycleSeconds);
// Seconds as the screens show a cycle time: "8秒", "6.5秒" (to a tenth).
std::string SecondsText(float seconds);
// A count or a sum of money as the screens show big numbers: in full below ten thousand, then
// in 万 (ten thousands) or 亿 (hundred millions) to one decimal, cut down, never rounded up, so a
// goal not yet reached never reads as reached: 9999, 3.4万, 100万, 99.9万 for 999999, 1.2亿.
std::string ShortNumber(int64_t n);
// A span of play time: "3小时05分", "12分", "不到1分钟".
std::string PlayTimeText(int64_t seconds);
// The page number of a paged list, "2/4", on `node` (nothing when it is missing).
void ShowPage(engine::Node* node, int32_t current, int32_t count);

}  // namespace ui
