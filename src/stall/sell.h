#pragma once
#include <cstdint>
#include <vector>

#include "engine/component.h"

class PlayerAttribute;
class LoadEventlData;
class LoadCrazyData;
class LoadMealData;

namespace stall {
// The meal picker opens and closes by scale, never by its active flag: its entries look it
// up by tag when they are made, and a tag search skips inactive objects.
void ShowPicker(engine::Node* panel, bool shown);
}  // namespace stall

// The stall board: holds the five slots, opens the meal picker for an empty slot and pages
// through it, and drives the buff evaluation of all slots (RefreshAllMealAttribute).
class Sell : public engine::Component {
  ENGINE_COMPONENT(Sell)
 public:
  int32_t maxSell = 0;
  engine::Node* Meals = nullptr;  // the slot container; its children are the slots
  engine::Node* Add = nullptr;
  engine::Node* Full = nullptr;
  engine::Node* SelectMeal = nullptr;
  engine::Node* SelectMealContent = nullptr;
  engine::Node* MealInSelectTemplate = nullptr;

 private:
  PlayerAttribute* _playerAttribute = nullptr;

 public:
  int32_t countEachPage = 0;
  int32_t pageCount = 0;
  std::vector<int32_t> meals;  // ids the open picker lists
  int32_t currentPage = 0;
  engine::Node* NextPageArrow = nullptr;
  engine::Node* PreviousPageArrow = nullptr;
  engine::Node* PageText = nullptr;  // "2/4": the page shown of how many
  int32_t currentOrder = 0;          // the slot the open picker fills
  engine::Node* Event = nullptr;     // carries the random-event component

 private:
  LoadEventlData* _loadEventlData = nullptr;

 public:
  engine::Node* CrazyThursday = nullptr;  // carries the festival component

 private:
  LoadCrazyData* _loadCrazyData = nullptr;

 public:
  // The banners of the two festival sets on the board: each shown exactly while the stalls
  // sell with its buffs (the player joined and the set is drawn), as of the last evaluation.
  engine::Node* FestivalBuff1 = nullptr;
  engine::Node* FestivalBuff2 = nullptr;

  void OnCreate() override;
  // Keeps the markers up to date (Refresh) as slots are bought and finish their refit.
  void Update(float dt) override;

  void AddMeal();
  void NextPage();
  void PreviousPage();
  void ExitSelectMeal();
  void Refresh();
  void RefreshAllMealAttribute();

  static void Reflect(engine::TypeBuilder<Sell>& t);

 private:
  void Singletons();
  void BuildPage(int32_t page);
  void RefreshArrows();
  int32_t PerPage();
};

// One entry of the meal picker: an owned meal with what a player weighs before choosing it
// (picture, quality, price and cycle at that quality, the materials per sale with the stock of
// each, the short ones in red); choosing it puts the meal into the slot the picker was opened
// for.
class MealInSelect : public engine::Component {
  ENGINE_COMPONENT(MealInSelect)
 public:
  int32_t id = 0;
  engine::Node* Name = nullptr;
  engine::Node* Picture = nullptr;
  engine::Node* Level = nullptr;
  engine::Node* Price = nullptr;
  engine::Node* Cycle = nullptr;
  engine::Node* Materials = nullptr;

 private:
  LoadMealData* _loadMealData = nullptr;

 public:
  engine::Node* SelectMeal = nullptr;
  engine::Node* SellContent = nullptr;
  engine::Node* Sell = nullptr;
  int32_t order = 0;

  // The board sets id and order right after copying the entry, so the entry reads them here.
  void OnStart() override;
  // The stock changes while the picker is open (stalls keep selling): the materials follow.
  void Update(float dt) override;
  void Refresh();
  void RefreshMaterials();
  void Select();

  static void Reflect(engine::TypeBuilder<MealInSelect>& t);

 private:
  void Resolve();
};
