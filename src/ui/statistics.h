#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/scene.h"

class GameStatistics;
class SaveAndReload;

namespace ui {

// Keeps the game's statistics in the preference store while a game is under way: the totals
// whenever money moved (and the play time every few seconds), the days at each day change.
// It sits before the canvas in the tree, so what it writes in a frame goes out with that
// frame's save. Also counts the play time.
class StatisticsKeeper : public engine::Component {
  ENGINE_COMPONENT(StatisticsKeeper)
 public:
  engine::Node* Canvas = nullptr;  // carries the saving: only a game under way is counted
  float playTimeEvery = 5;         // real seconds between writes of the play time alone

  void Update(float dt) override;

  // Reads the statistics of the saved game (continue); ones that cannot be read start afresh.
  static void Load(engine::Engine& engine);
  // A new game: the statistics start afresh, in memory and in the store.
  static void StartAfresh(engine::Engine& engine);
  // Writes what changed to the store (not to disk: the next save does that).
  static void Write(engine::Engine& engine);

  static void Reflect(engine::TypeBuilder<StatisticsKeeper>& t);

 private:
  float sinceWrite_ = 0;
  engine::Found<SaveAndReload> saving_;  // on Canvas
};

// The statistics page (统计): the totals of the game, the money at the end of each of the last
// 60 days, each day's income by source, and the ten best-selling meals.
class Statistics : public engine::Component {
  ENGINE_COMPONENT(Statistics)
 public:
  static constexpr size_t kMoneyDays = 60;   // days of the money line
  static constexpr size_t kIncomeDays = 30;  // days of the income bars
  static constexpr size_t kTopMeals = 10;

  engine::Node* Panel = nullptr;
  // Totals, one label each.
  engine::Node* EarnedText = nullptr;
  engine::Node* IncomeText = nullptr;
  engine::Node* SpentText = nullptr;
  engine::Node* SpendingText = nullptr;
  engine::Node* SalesText = nullptr;
  engine::Node* DaysText = nullptr;
  engine::Node* ResearchText = nullptr;
  engine::Node* WheelText = nullptr;
  engine::Node* FestivalText = nullptr;
  engine::Node* PlayTimeText = nullptr;
  engine::Node* MoneyChart = nullptr;   // carries a line chart
  engine::Node* IncomeChart = nullptr;  // carries a stacked bar chart, one series per source
  engine::Node* TopMeals = nullptr;     // the rows of the best-selling meals are copied under it
  engine::Node* TopMealTemplate = nullptr;
  engine::Node* NoSales = nullptr;  // shown while nothing has been sold
  float refreshEvery = 1;           // real seconds between refreshes while the page is open

  void Update(float dt) override;
  void EnterStatistics();
  void ExitStatistics();
  void Refresh();

  // The meal ids of the best sellers as listed, for the console.
  std::vector<int32_t> topMeals;

  static void Reflect(engine::TypeBuilder<Statistics>& t);

 private:
  void RefreshTotals(const GameStatistics& gs);
  void RefreshCharts(const GameStatistics& gs);
  void RefreshTopMeals();
  float sinceRefresh_ = 0;
};

// One row of the best sellers: picture, name, a bar as long as its share of the best, sales.
class TopMeal : public engine::Component {
  ENGINE_COMPONENT(TopMeal)
 public:
  engine::Node* Picture = nullptr;
  engine::Node* Name = nullptr;
  engine::Node* Bar = nullptr;  // the fill image
  engine::Node* Count = nullptr;

  static void Reflect(engine::TypeBuilder<TopMeal>& t);
};

// A value axis from zero to a round number at or above `highest`, in `intervals` equal steps of
// 1, 2, 2.5 or 5 times a power of ten (never below 1): the top and the tick values.
struct ChartAxis {
  double top = 1;
  std::vector<double> ticks;
};
ChartAxis RoundAxis(double highest, int intervals = 4);

}  // namespace ui
