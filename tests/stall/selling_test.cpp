// One stall slot selling as a player sees it: materials paid when a cycle starts, the price
// earned when it ends, waiting when the stock runs out, levels rising at the thresholds.
#include <gtest/gtest.h>

#include "research/progress.h"
#include "stall/stall_helpers.h"

using namespace stall_test;
using testing_support::Game;

namespace {

constexpr engine::Color kRed{255, 0, 0, 255};
constexpr engine::Color kGreen{54, 133, 10, 255};

// The first slot of a new game sells meal 5 (鸡蛋灌饼, 16元, 8 s, one 面粉, 鸡蛋 and 葱花).
TEST(Selling, MaterialsOnTheFirstFramePriceAfterTheCycleThenWaitingWhenShort) {
  Game g;
  Meal* slot = Slot(g, 0);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(g.Get("Meal[0].id"), 5);
  EXPECT_EQ(g.Get("Meal[0].price"), 16);
  EXPECT_EQ(g.Get("Meal[0].cycle"), 8.0);

  // Nothing in stock: the slot waits with the shortage mark and its time does not run.
  Frames(g, 4);
  EXPECT_EQ(g.Get("Meal[0].stop"), true);
  EXPECT_EQ(g.Get("Meal[0].time"), 0.0);
  EXPECT_EQ(g.Text("Meal[0].Material"), "[食材不足] 面粉*1 鸡蛋*1 葱花*1 ");
  EXPECT_EQ(LabelColour(slot->Material), kRed);
  EXPECT_EQ(g.Text("Meal[0].Price"), "16元");
  EXPECT_EQ(g.Text("Meal[0].Name"), "鸡蛋灌饼");

  StockEggPancake(2);
  const int32_t money = Money();
  g.Frame(0.25f);  // the first frame with stock pays this cycle's materials and starts the clock
  EXPECT_EQ(g.Get("Meal[0].stop"), false);
  EXPECT_EQ(Stock(1), 1);
  EXPECT_EQ(Stock(5), 1);
  EXPECT_EQ(Stock(7), 1);
  EXPECT_EQ(StockLines(g), (std::vector<std::string>{"面粉*1", "鸡蛋*1", "葱花*1"}));
  EXPECT_EQ(g.Text("Meal[0].Material"), "面粉*1 鸡蛋*1 葱花*1 ");
  EXPECT_EQ(LabelColour(slot->Material), kGreen);

  Frames(g, 30);  // 7.75 s into the 8 s cycle
  EXPECT_EQ(Money(), money);
  EXPECT_EQ(SalesOf(5), 0);
  g.Frame(0.25f);  // 8 s: the sale completes and the next cycle's materials go in the same frame
  EXPECT_EQ(Money(), money + 16);
  EXPECT_EQ(SalesOf(5), 1);
  EXPECT_EQ(Stock(1), 0);
  EXPECT_FALSE(PlayerAttribute::getInstance()->warehouse.contains(5));
  EXPECT_TRUE(StockLines(g).empty());
  EXPECT_EQ(g.Get("Meal[0].time"), 0.0);
  EXPECT_EQ(g.Get("Meal[0].stop"), false);

  // The paid cycle still completes; then the slot stops and shows the shortage in red.
  Frames(g, 32);
  EXPECT_EQ(Money(), money + 32);
  EXPECT_EQ(SalesOf(5), 2);
  EXPECT_EQ(g.Get("Meal[0].stop"), true);
  EXPECT_EQ(g.Text("Meal[0].Material"), "[食材不足] 面粉*1 鸡蛋*1 葱花*1 ");
  EXPECT_EQ(LabelColour(slot->Material), kRed);
  Frames(g, 8);
  EXPECT_EQ(g.Get("Meal[0].time"), 0.0);

  // Restocked by the market, it starts again by itself.
  StockEggPancake(1);
  g.Frame(0.25f);
  EXPECT_EQ(g.Get("Meal[0].stop"), false);
  EXPECT_EQ(Stock(1), 0);
  EXPECT_EQ(LabelColour(slot->Material), kGreen);
}

TEST(Selling, AFrameLongerThanTheCycleCompletesOneSaleOnly) {
  Game g;
  StockEggPancake(5);
  g.engine().time().timeScale = 100;
  g.Frame(0.25f);  // 25 s of game time in one frame, three cycles' worth
  EXPECT_EQ(SalesOf(5), 1);
  EXPECT_EQ(Stock(1), 3);  // the first cycle and the next one paid, nothing more
  EXPECT_EQ(g.Get("Meal[0].time"), 0.0);
  g.Frame(0.25f);
  EXPECT_EQ(SalesOf(5), 2);
  EXPECT_EQ(Stock(1), 2);
}

TEST(Selling, TwoSlotsWithTheSameMealShareItsSalesCount) {
  Game g;
  StockEggPancake(10);
  g.Ok("set Meal[1].id 5");
  g.Ok("set Meal[1].isEmpty false");
  g.Ok("call Meal[1] Refresh");
  Frames(g, 32);  // both started in the first frame; 8 s later both complete
  EXPECT_EQ(SalesOf(5), 2);
  EXPECT_EQ(Stock(1), 6);
}

// Sales of meal 5 with levelCount [2, 4, 6]; meal 5 awards 0|1|3|6 cook points and sells for
// 16|19|23|28 in 8|7|6.5|5.5 seconds.
TEST(Selling, LevelRisesExactlyAtTheThresholdsWithCookPointsAndATip) {
  Game g;
  StockEggPancake(20);
  g.Ok("set Meal[0].levelCount [2,4,6]");
  g.Frame(0.25f);
  struct Step {
    int32_t sales, level, cookPoints, price;
    double cycle;
    const char* tip;  // newest tip after this sale, or null when none is added
  };
  const Step steps[] = {
      {1, 0, 0, 16, 8, nullptr},    {2, 1, 1, 19, 7, "鸡蛋灌饼的品质提升为<color=#666600>熟练</color>"},
      {3, 1, 1, 19, 7, nullptr},    {4, 2, 4, 23, 6.5, "鸡蛋灌饼的品质提升为<color=#666600>佳品</color>"},
      {5, 2, 4, 23, 6.5, nullptr},  {6, 3, 10, 28, 5.5, "鸡蛋灌饼的品质提升为<color=#666600>极品</color>"},
      {7, 3, 10, 28, 5.5, nullptr}, {8, 3, 10, 28, 5.5, nullptr},
  };
  for (const Step& s : steps) {
    const size_t tipsBefore = LiveTips(g).size();
    g.Ok("set Meal[0].time 100");
    g.Frame(1.0f / 64);
    SCOPED_TRACE("after sale " + std::to_string(s.sales));
    EXPECT_EQ(SalesOf(5), s.sales);
    EXPECT_EQ(LevelOf(5), s.level);
    EXPECT_EQ(PlayerAttribute::getInstance()->cookPoint, s.cookPoints);
    EXPECT_EQ(g.Get("Meal[0].price"), s.price);
    EXPECT_EQ(g.Get("Meal[0].cycle"), s.cycle);
    auto tips = LiveTips(g);
    if (s.tip) {
      ASSERT_EQ(tips.size(), tipsBefore + 1);
      EXPECT_EQ(tips.back(), s.tip);
    } else {
      EXPECT_EQ(tips.size(), tipsBefore);
    }
  }
}

TEST(Selling, ACountPushedPastTheThresholdNeverRaisesTheLevel) {
  Game g;
  StockEggPancake(10);
  g.Ok("set Meal[0].levelCount [2,4,6]");
  PlayerAttribute::getInstance()->mealsCount[5] = 3;  // as a count reset by a buff leaves it
  g.Frame(0.25f);
  for (int i = 0; i < 5; ++i) {
    g.Ok("set Meal[0].time 100");
    g.Frame(1.0f / 64);
  }
  EXPECT_EQ(SalesOf(5), 8);
  EXPECT_EQ(LevelOf(5), 0);
  EXPECT_EQ(PlayerAttribute::getInstance()->cookPoint, 0);
  EXPECT_TRUE(LiveTips(g).empty());
}

TEST(Selling, RemovedMealKeepsItsIdTextsAndTimeButStopsSelling) {
  Game g;
  StockEggPancake(10);
  Frames(g, 12);  // 3 s into the first cycle
  g.Ok("call Meal[0] DeleteMeal");
  Frames(g, 60);
  EXPECT_EQ(g.Get("Meal[0].isEmpty"), true);
  EXPECT_EQ(g.Get("Meal[0].id"), 5);
  EXPECT_EQ(g.Get("Meal[0].time"), 3.0);
  EXPECT_EQ(g.Text("Meal[0].Name"), "鸡蛋灌饼");
  EXPECT_EQ(SalesOf(5), 0);
  EXPECT_TRUE(g.Shown("Meal[0].Empty"));
}

// Meal 5 is removed from the first slot late in a cycle; then the same meal rises a level in
// the second slot, which cuts its cycle from 8 s to 7 s under the removed meal's 7.5 s.
TEST(Selling, AnEmptySlotWhoseCycleShrinksUnderItsTimeSellsNothing) {
  Game g;
  StockEggPancake(10);
  Frames(g, 30);  // the first slot paid its cycle in the first frame and stands at 7.5 s
  ASSERT_EQ(g.Get("Meal[0].time"), 7.5);
  g.Ok("call Meal[0] DeleteMeal");

  g.Ok("set Meal[1].levelCount [1,100,400]");
  g.Ok("set Meal[1].id 5");
  g.Ok("set Meal[1].isEmpty false");
  g.Ok("call Meal[1] Refresh");
  g.Frame(0.25f);  // the second slot pays its first cycle
  const int32_t money = Money();
  g.Ok("set Meal[1].time 100");
  g.Frame(0.25f);  // its first sale raises meal 5 to level 1 and pays the next cycle
  ASSERT_EQ(LevelOf(5), 1);
  ASSERT_EQ(g.Get("Meal[0].cycle"), 7.0);

  Frames(g, 8);
  EXPECT_EQ(SalesOf(5), 1);
  EXPECT_EQ(Money(), money + 16);
  EXPECT_EQ(Stock(1), 7);  // the removed meal's paid cycle, then two of the second slot
  EXPECT_EQ(g.Get("Meal[0].time"), 7.5);
  EXPECT_EQ(g.Get("Meal[0].isEmpty"), true);
}

TEST(Unlocking, BuyingWithExactlyThePriceLeavesNothingAndTheTimerOnlyCountsAfterwards) {
  Game g;
  Meal* slot = Slot(g, 2);
  ASSERT_NE(slot, nullptr);
  auto* timer = slot->UnlockProgress ? slot->UnlockProgress->Get<Progress>() : nullptr;
  ASSERT_NE(timer, nullptr);
  const int32_t price = g.Get("Meal[2].unLockMoney").get<int32_t>();
  const float duration = timer->createTime;
  ASSERT_GT(price, 0);
  ASSERT_GT(duration, 2.0f);
  EXPECT_EQ(g.Text("Meal[2].LockText"), "花费" + std::to_string(price) + "元解锁");

  // Long before it is bought, the timer has not moved.
  g.Advance(duration + 5, 0.25f);
  EXPECT_EQ(timer->time, 0.0f);
  EXPECT_EQ(g.Get("Meal[2].isLock"), true);
  EXPECT_TRUE(g.Shown("Meal[2].Lock"));
  EXPECT_FALSE(g.Shown("Meal[2].UnLocking"));

  PlayerAttribute::getInstance()->money = price - 1;
  g.Ok("call Meal[2] ClickUnlock");
  EXPECT_EQ(LiveTips(g), std::vector<std::string>{"资金不足"});
  EXPECT_EQ(Money(), price - 1);
  EXPECT_EQ(g.Get("Meal[2].isLock"), true);
  EXPECT_EQ(g.Get("Meal[2].isUnlocking"), false);

  PlayerAttribute::getInstance()->money = price;
  g.Ok("call Meal[2] ClickUnlock");
  g.Ok("call Meal[2] ClickUnlock");  // a second click before the cover closes pays nothing
  EXPECT_EQ(Money(), 0);
  EXPECT_EQ(g.Get("Meal[2].isLock"), false);
  EXPECT_EQ(g.Get("Meal[2].isUnlocking"), true);
  g.Frame(0.25f);
  EXPECT_FALSE(g.Shown("Meal[2].Lock"));
  EXPECT_TRUE(g.Shown("Meal[2].UnLocking"));

  g.Advance(duration - 1, 0.25f);
  EXPECT_EQ(g.Get("Meal[2].isUnlocking"), true);
  g.Advance(2, 0.25f);
  EXPECT_EQ(g.Get("Meal[2].isUnlocking"), false);
  EXPECT_FALSE(g.Shown("Meal[2].UnLocking"));
  EXPECT_TRUE(g.Shown("Meal[2].Empty"));  // bought and unlocked, the slot is still empty
  EXPECT_EQ(g.Get("Meal[2].isEmpty"), true);
}

// The third slot set up as holding meal 20 (煎饼果子, 9 s, 面粉, two 鸡蛋 and 葱花) behind its lock.
TEST(Unlocking, ALockedSlotHoldingAMealTakesNothingUntilBoughtThenSellsWhileItsTimerRuns) {
  Game g;
  g.Ok("call Meal[0] DeleteMeal");  // only the third slot draws on the stock
  g.Ok("set Meal[2].isEmpty false");
  g.Ok("call Meal[2] Refresh");
  for (int32_t m : {1, 5, 7}) PlayerAttribute::getInstance()->AddMaterial(m, 4);
  Frames(g, 20);
  EXPECT_EQ(Stock(1), 4);
  EXPECT_EQ(Stock(5), 4);
  EXPECT_EQ(g.Get("Meal[2].stop"), true);
  EXPECT_EQ(g.Get("Meal[2].time"), 0.0);

  PlayerAttribute::getInstance()->money = g.Get("Meal[2].unLockMoney").get<int32_t>();
  g.Ok("call Meal[2] ClickUnlock");
  Frames(g, 12);  // 3 s into the unlock and into the first cycle
  EXPECT_EQ(g.Get("Meal[2].isUnlocking"), true);
  EXPECT_EQ(g.Get("Meal[2].stop"), false);
  EXPECT_EQ(Stock(1), 3);
  EXPECT_EQ(Stock(5), 2);
  EXPECT_EQ(g.Get("Meal[2].time"), 3.0);
  // The sale bar shows the part of the cycle that has run.
  Meal* slot = Slot(g, 2);
  ASSERT_NE(slot->Progress, nullptr);
  auto* bar = slot->Progress->Get<engine::Image>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->fillAmount, 3.0f / 9.0f);
}

}  // namespace
