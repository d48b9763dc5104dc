// The timed warehouse expansion: paid once when it starts, capacity added when the bar fills.
#include <gtest/gtest.h>

#include "economy/economy_helpers.h"
#include "economy/warehouse_major.h"
#include "research/progress.h"
#include "state/player_attribute.h"

using economy_test::Nth;
using testing_support::Game;

namespace {

// Drives the warehouse expansion through console commands and simulated time, then checks money,
// capacity, labels and the progress bar. The Expansion fixture owns the game, runs one frame
// before looking up the components, and keeps plain pointers to them that are good only while that
// game lives. A test calls Configure to fix the price, step, maximum and capacity, sets the money
// itself, starts the upgrade and advances the clock. Capacity is expected to change in a frame
// after the bar fills, not at the payment.
struct Expansion {
  Game g;
  WarehouseMajor* major = nullptr;
  Progress* bar = nullptr;
  // Initialised after g because it is declared after it, so the game is already built when the
  // instance is fetched.
  PlayerAttribute* pa = PlayerAttribute::getInstance();

  Expansion() {
    g.Frame();
    major = Nth<WarehouseMajor>(g);
    // The bar stays null when the lookup fails; WaitOut dereferences it without a check.
    if (major && major->Progress) bar = major->Progress->Get<Progress>();
  }
  void Configure(int32_t spend, int32_t step, int32_t max, int32_t capacity) {
    g.Ok("set WarehouseMajor.upgradeSpend " + std::to_string(spend));
    g.Ok("set WarehouseMajor.upgradeCapacity " + std::to_string(step));
    g.Ok("set WarehouseMajor.maxCapacity " + std::to_string(max));
    g.Ok("set PlayerAttribute.capacityMax " + std::to_string(capacity));
    // The labels and the button follow the new values only once a frame has run.
    g.Frame();
  }
  // Waits a whole expansion out, with room to spare for frame steps.
  void WaitOut() { g.Advance(bar->createTime + 0.5f, 0.1f); }
};

TEST(WarehouseExpansion, RunsForItsDurationAndAddsOneStep) {
  Expansion e;
  ASSERT_NE(e.bar, nullptr);
  // The test stops half a second before the end, which needs an expansion clearly longer than
  // that.
  ASSERT_GT(e.bar->createTime, 1.0f);
  e.Configure(1000, 100, 5000, 500);
  EXPECT_EQ(e.g.Text("WarehouseMajor.IntroText"), "花费1000元提升仓库100容量");
  EXPECT_EQ(e.g.Text("WarehouseMajor.UpgradeButtonText"), "扩容");
  EXPECT_FALSE(e.major->Progress->activeSelf());
  EXPECT_TRUE(e.major->IntroText->activeSelf());

  e.pa->money = 1005;
  e.g.Ok("call WarehouseMajor Upgrade");
  EXPECT_EQ(e.pa->money, 5);
  EXPECT_EQ(e.g.Get("WarehouseMajor.ifUpgrading"), true);
  e.g.Frame();
  EXPECT_EQ(e.g.Text("WarehouseMajor.UpgradeButtonText"), "扩容中");
  EXPECT_TRUE(e.major->Progress->activeSelf());
  EXPECT_FALSE(e.major->IntroText->activeSelf());

  e.g.Advance(e.bar->createTime - 0.5f, 0.1f);
  EXPECT_EQ(e.pa->capacityMax, 500) << "not yet full";
  EXPECT_GT(e.bar->time, e.bar->createTime - 0.7f);
  // This goes from half a second before the end to half a second past it, enough for one
  // completion and no more.
  e.g.Advance(1.0f, 0.1f);
  EXPECT_EQ(e.pa->capacityMax, 600);
  EXPECT_EQ(e.g.Get("WarehouseMajor.ifUpgrading"), false);
  EXPECT_EQ(e.bar->time, 0.0f);
  e.g.Frame();
  EXPECT_EQ(e.g.Text("WarehouseMajor.UpgradeButtonText"), "扩容");
  EXPECT_FALSE(e.major->Progress->activeSelf());
  EXPECT_TRUE(e.major->IntroText->activeSelf());
  EXPECT_EQ(e.pa->money, 5) << "completion costs nothing more";
}

TEST(WarehouseExpansion, PressingAgainDuringAnExpansionChargesOnce) {
  Expansion e;
  e.Configure(1000, 100, 5000, 500);
  e.pa->money = 3000;
  e.g.Ok("call WarehouseMajor Upgrade");
  e.g.Ok("call WarehouseMajor Upgrade");
  // The third press must still fall inside the expansion, so createTime has to be longer than
  // these 3 seconds; otherwise it would start and charge a second one.
  e.g.Advance(3.0f, 0.1f);
  e.g.Ok("call WarehouseMajor Upgrade");
  EXPECT_EQ(e.pa->money, 2000);
  e.WaitOut();
  EXPECT_EQ(e.pa->capacityMax, 600) << "one expansion, one step";
  EXPECT_EQ(e.pa->money, 2000);
}

TEST(WarehouseExpansion, MoneyShortOrExact) {
  Expansion e;
  e.Configure(1000, 100, 5000, 500);
  e.pa->money = 999;
  // Tips are compared with the count before the call, so one already in flight does not disturb
  // the check.
  const size_t tips = economy_test::TipTexts(e.g).size();
  e.g.Ok("call WarehouseMajor Upgrade");
  auto texts = economy_test::TipTexts(e.g);
  ASSERT_EQ(texts.size(), tips + 1);
  EXPECT_EQ(texts.back(), "资金不足");
  EXPECT_EQ(e.pa->money, 999);
  EXPECT_EQ(e.g.Get("WarehouseMajor.ifUpgrading"), false);
  // Waiting a full duration shows that the refused press did not start the bar unnoticed.
  e.WaitOut();
  EXPECT_EQ(e.pa->capacityMax, 500);

  e.pa->money = 1000;
  e.g.Ok("call WarehouseMajor Upgrade");
  EXPECT_EQ(e.pa->money, 0);
  EXPECT_EQ(e.g.Get("WarehouseMajor.ifUpgrading"), true);
}

TEST(WarehouseExpansion, TheMaximumEndsTheOffer) {
  struct {
    // The maximum decides only whether an upgrade is offered and does not cut the step short: 550
    // is below 600, so the upgrade runs and ends at 650.
    int32_t capacity, step, max, after;
  } cases[] = {{500, 100, 600, 600}, {550, 100, 600, 650}};
  for (auto c : cases) {
    SCOPED_TRACE(c.capacity);
    Expansion e;
    e.Configure(1000, c.step, c.max, c.capacity);
    EXPECT_TRUE(e.major->UpgradeButton->activeSelf());
    e.pa->money = 1000;
    e.g.Ok("call WarehouseMajor Upgrade");
    e.WaitOut();
    EXPECT_EQ(e.pa->capacityMax, c.after);
    EXPECT_FALSE(e.major->UpgradeButton->activeSelf());
    EXPECT_EQ(e.g.Text("WarehouseMajor.IntroText"), "仓库容量已达到上限");
  }
}

TEST(WarehouseExpansion, RewardDuringAnExpansionCompletesItOnTheNextFrame) {
  Expansion e;
  e.Configure(1000, 100, 5000, 500);
  e.pa->money = 1500;
  e.g.Ok("call WarehouseMajor Upgrade");
  e.g.Advance(2.0f, 0.1f);
  e.g.Ok("call WarehouseMajor ADComplete");
  EXPECT_EQ(e.major->Progress->Get<Progress>()->full->Get<engine::Image>()->fillAmount, 1.0f);
  // The reward only fills the bar; the capacity is added by the frame that finds it full.
  EXPECT_EQ(e.pa->capacityMax, 500);
  e.g.Frame();
  EXPECT_EQ(e.pa->capacityMax, 600);
  EXPECT_EQ(e.g.Get("WarehouseMajor.ifUpgrading"), false);
  EXPECT_EQ(e.pa->money, 500) << "the payment is neither refunded nor taken again";
}

TEST(WarehouseExpansion, RewardWhileIdleGivesOneStepWithoutPayment) {
  struct {
    // The reward ignores the maximum: at 600 of 600 it still gives 700, and at 700 of 600 it gives
    // 800.
    int32_t capacity, max;
  } cases[] = {{500, 5000}, {600, 600}, {700, 600}};
  for (auto c : cases) {
    SCOPED_TRACE(c.capacity);
    Expansion e;
    e.Configure(1000, 100, c.max, c.capacity);
    e.pa->money = 40;
    e.g.Ok("call WarehouseMajor ADComplete");
    e.g.Frame();
    EXPECT_EQ(e.pa->capacityMax, c.capacity + 100);
    EXPECT_EQ(e.pa->money, 40);
    EXPECT_EQ(e.bar->time, 0.0f);
    // A second frame would add another 100 if the completed bar had not been reset.
    e.g.Frame();
    EXPECT_EQ(e.pa->capacityMax, c.capacity + 100) << "one step only";
  }
}

TEST(WarehouseExpansion, AnIdleBarDoesNotAdvance) {
  Expansion e;
  e.Configure(1000, 100, 5000, 500);
  e.WaitOut();
  e.WaitOut();
  EXPECT_EQ(e.bar->time, 0.0f);
  EXPECT_EQ(e.pa->capacityMax, 500);
}

}  // namespace
