// The statistics page from played days: the history recorded at each day change under its own
// keys (never in the saved document), kept through a save and continue and started afresh by a
// new game; the charts' windows of days, the best sellers, and the round axes and short
// numbers the page writes.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "data/tables.h"
#include "engine/ui.h"
#include "persistence/save_and_reload.h"
#include "state/player_attribute.h"
#include "state/statistics.h"
#include "support/game_fixture.h"
#include "ui/collection.h"
#include "ui/statistics.h"

namespace {

using testing_support::FirstOf;
using testing_support::Game;
using testing_support::GameOptions;
using testing_support::TempDir;

// A new game whose first stall sells with plenty in a warehouse large enough to hold it.
void StartSelling(Game& g) {
  // NewGame runs first because the capacity and the stock below are written onto the game it
  // starts.
  g.Ok("call Menu NewGame");
  // Raised before the materials go in, so that the warehouse limit does not cut the stock short.
  g.Ok("set PlayerAttribute.capacityMax 60000");
  for (auto [id, row] : LoadMaterialData::getInstance()->dbDictionary)
    g.Ok("call PlayerAttribute AddMaterial " + std::to_string(id) + " 1500");
}

// Advances by whole days of the game's own length, in steps of 0.05, plus one second that carries
// the clock past the last day change. PlayDays(g, 7) therefore leaves seven finished days and the
// eighth just begun.
void PlayDays(Game& g, int days) {
  const float day = g.Get("Date.refreshTime").get<float>();
  g.Advance(day * static_cast<float>(days) + 1, 0.05f);
}

// A null node gives a null chart, so an object missing from the page can be reported by the
// caller's ASSERT_NE.
engine::Chart* ChartOn(engine::Node* n) {
  return n ? n->Get<engine::Chart>() : nullptr;
}

TEST(StatisticsPage, AWeekOfSellingDrawsEveryDayOnTheChartsAndTheBestSeller) {
  Game g;
  StartSelling(g);
  PlayDays(g, 7);
  const GameStatistics& gs = *GameStatistics::getInstance();
  ASSERT_EQ(gs.days.size(), 7u);
  // Days are numbered from 1 while the vector starts at 0: index 0 holds day 1 and index 6 holds
  // day 7, without gaps or repeats.
  for (size_t i = 0; i < gs.days.size(); ++i) EXPECT_EQ(gs.days[i].day, static_cast<int32_t>(i) + 1);
  // An assertion, because with no sales the sums compared further down would agree at zero and
  // prove nothing.
  ASSERT_GT(gs.earned[static_cast<size_t>(MoneyKind::Sales)], 0) << "the stall sold nothing";

  // The page is opened only after the days are played, and the checks below read what it shows
  // from that history.
  g.Ok("call Statistics EnterStatistics");
  auto* page = FirstOf<ui::Statistics>(g);
  engine::Chart* money = ChartOn(page->MoneyChart);
  engine::Chart* income = ChartOn(page->IncomeChart);
  ASSERT_NE(money, nullptr);
  ASSERT_NE(income, nullptr);
  // Seven finished days and today.
  ASSERT_EQ(money->series.size(), 1u);
  ASSERT_EQ(money->series[0].values.size(), 8u);
  // Today has no closed entry yet, so its point is the money in hand. Exact equality holds because
  // no time passes after the page opens and both sides are floats.
  EXPECT_EQ(money->series[0].values.back(), static_cast<float>(PlayerAttribute::getInstance()->money));
  EXPECT_EQ(money->labels.back(), "今");
  EXPECT_LE(money->series[0].values.front(), money->axisMax);
  ASSERT_EQ(income->series.size(), kIncomeKinds);
  // The bars of each source add up to what was earned from it.
  double sales = 0;
  for (float v : income->series[static_cast<size_t>(MoneyKind::Sales)].values) sales += v;
  // The bars are floats while the total is an integer, so the sum may be off by rounding.
  EXPECT_NEAR(sales, static_cast<double>(gs.earned[static_cast<size_t>(MoneyKind::Sales)]), 1.0);

  // The best seller is worked out again here from the raw counts, independently of the page's own
  // ordering.
  const auto& counts = PlayerAttribute::getInstance()->mealsCount;
  ASSERT_FALSE(page->topMeals.empty());
  const int32_t best = page->topMeals.front();
  int32_t bestCount = 0, most = 0;
  for (auto [id, count] : counts) {
    if (id == best) bestCount = count;
    most = std::max(most, count);
  }
  // Counts are compared instead of ids, so two meals tied for first place cannot fail the test.
  EXPECT_EQ(bestCount, most) << "the first listed is the best seller";
  EXPECT_EQ(g.Text("Statistics.SalesText"), ui::ShortNumber(most) + "份") << "one meal sold";
  EXPECT_EQ(g.Text("Statistics.DaysText"), "第8天");
  EXPECT_FALSE(g.Shown("Statistics.NoSales"));
}

TEST(StatisticsPage, TheLineShowsSixtyDaysAndTheBarsThirty) {
  Game g;
  StartSelling(g);
  GameStatistics& gs = *GameStatistics::getInstance();
  // Days are closed directly instead of being played. Each closes with a hundred times its number,
  // so a value on the line tells which day it came from: 4200 is day 42.
  for (int32_t d = 1; d <= 100; ++d) gs.CloseDay(d, d * 100);
  // Today must follow the last closed day, 100, to be the final point of both charts.
  g.Ok("set PlayerAttribute.day 101");
  g.Ok("call Statistics EnterStatistics");
  auto* page = FirstOf<ui::Statistics>(g);
  const auto& line = ChartOn(page->MoneyChart)->series[0].values;
  ASSERT_EQ(line.size(), ui::Statistics::kMoneyDays);
  EXPECT_EQ(line.front(), 4200.0f) << "59 finished days from day 42, and today";
  EXPECT_EQ(ChartOn(page->IncomeChart)->series[0].values.size(), ui::Statistics::kIncomeDays);
  // At most seven day labels share the width, today's among them.
  const auto& labels = ChartOn(page->MoneyChart)->labels;
  // Each point keeps a label entry and the unlabelled ones are empty strings, so only the
  // non-empty ones are counted.
  EXPECT_LE(std::count_if(labels.begin(), labels.end(), [](const std::string& s) { return !s.empty(); }), 7);
  EXPECT_EQ(labels.back(), "今");
}

TEST(StatisticsPage, TheHistorySurvivesSaveAndContinueOutsideTheSavedDocument) {
  // Declared before the games so that the directory outlives both of them.
  TempDir dir;
  GameOptions options;
  options.dataDir = dir.path();
  nlohmann::json totals, days;
  {
    // This game is destroyed at the end of the block, before the second one opens the same
    // directory.
    Game g(options);
    StartSelling(g);
    PlayDays(g, 2);
    g.Ok("call SaveAndReload SaveData");
    // Read straight after the save with no time advanced in between, so these are the values the
    // store should give back.
    totals = g.Ok("call GameStatistics Totals");
    days = g.Ok("call GameStatistics Days");
    ASSERT_EQ(days.size(), 2u);
    // The document is searched for field names belonging to the totals; finding one would mean the
    // books had leaked into it.
    const std::string document = g.engine().prefs().GetString(SaveAndReload::kDataKey);
    ASSERT_FALSE(document.empty());
    EXPECT_EQ(document.find("todayIncome"), std::string::npos) << "the books stay out of the saved document";
    EXPECT_EQ(document.find("playSeconds"), std::string::npos);
  }
  Game g(options);
  g.Ok("call Menu ContinueGame");
  EXPECT_EQ(g.Ok("call GameStatistics Days"), days) << g.Ok("log").dump();
  nlohmann::json back = g.Ok("call GameStatistics Totals");
  EXPECT_EQ(back["earned"], totals["earned"]);
  EXPECT_EQ(back["todayIncome"], totals["todayIncome"]);

  // A new game starts with nothing on its books, in memory and in the store.
  g.Ok("call Menu NewGame");
  EXPECT_TRUE(g.Ok("call GameStatistics Days").empty());
  EXPECT_EQ(GameStatistics::getInstance()->TotalEarned(), 0);
  // No save is called after NewGame, so the new game itself must have replaced the stored days
  // with an empty array.
  EXPECT_EQ(g.engine().prefs().GetString(GameStatistics::kDaysKey), "[]");
}

TEST(StatisticsPage, UnreadableStoredBooksStartAfreshAndTheGameGoesOn) {
  TempDir dir;
  GameOptions options;
  options.dataDir = dir.path();
  {
    Game g(options);
    StartSelling(g);
    PlayDays(g, 1);
    g.Ok("call SaveAndReload SaveData");
    // Spoiled after a good save, so the game's own document can still be loaded while the days
    // cannot be parsed.
    g.Ok("prefs-set Statistics.days \"not json\"");
    g.Ok("call SaveAndReload SaveData");
  }
  Game g(options);
  g.Ok("call Menu ContinueGame");
  EXPECT_TRUE(g.Get("SaveAndReload.saveCycle").get<bool>()) << "the game itself continues";
  EXPECT_TRUE(g.Ok("call GameStatistics Days").empty());
  // Only the days were spoiled, yet the totals are expected to be zero too: the books are dropped
  // together.
  EXPECT_EQ(GameStatistics::getInstance()->TotalEarned(), 0);
}

TEST(ChartAxis, TopsAreRoundNumbersAtOrAboveTheHighest) {
  struct Case {
    double highest;
    double top;
  };
  // Zero still gets a top of 4, 101 goes up to 200, and an exact 1e6 stays where it is.
  const Case cases[] = {{0, 4}, {3, 4}, {4.5, 8}, {99, 100}, {101, 200}, {9000, 10000}, {102000, 200000}, {1e6, 1e6}};
  for (const Case& c : cases) {
    const ui::ChartAxis a = ui::RoundAxis(c.highest);
    EXPECT_EQ(a.top, c.top) << c.highest;
    // Asserted because front() and back() below need a non-empty list.
    ASSERT_EQ(a.ticks.size(), 5u);
    EXPECT_EQ(a.ticks.front(), 0);
    EXPECT_EQ(a.ticks.back(), a.top);
  }
}

TEST(ShortNumbers, BigNumbersReadInWanAndYiAndNeverRoundUp) {
  struct Case {
    int64_t n;
    const char* text;
  };
  // 万 is 10^4 and 亿 is 10^8, with one decimal that is cut off, not rounded: 999999 is 99.9999万 and
  // reads 99.9万. A zero decimal is dropped. INT64_MIN has no positive counterpart in 64 bits, so
  // its case catches code that simply negates the number.
  const Case cases[] = {{0, "0"},
                        {9999, "9999"},
                        {10000, "1万"},
                        {34000, "3.4万"},
                        {999999, "99.9万"},
                        {1000000, "100万"},
                        {120000000, "1.2亿"},
                        {-34000, "-3.4万"},
                        {INT64_MIN, "-92233720368.5亿"}};
  for (const Case& c : cases) EXPECT_EQ(ui::ShortNumber(c.n), c.text) << c.n;
}

}  // namespace
