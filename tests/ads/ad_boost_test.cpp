// Each of the four boosts earned the way a player earns it: the screen's ad button, a video
// played through the stand-in service, and the screen receiving its reward.
#include "ads/ad_game.h"

namespace ads_test {
namespace {

using AdBoostTest = AdGame;

TEST_F(AdBoostTest, WarehouseExpansionFinishesAtOnce) {
  g().Ok("call ModuleViewManager EnterWarehouse");
  g().Frame();
  EXPECT_FALSE(ButtonShown(1));  // nothing to speed up yet
  const int capacity = Player("capacityMax");
  g().Ok("set PlayerAttribute.money 10000000");
  g().Ok("call WarehouseMajor Upgrade");
  g().Frame();
  ASSERT_TRUE(ButtonShown(1));
  FillAndCache();

  ASSERT_TRUE(Press(1));
  g().Ok("ads finish close");
  g().Frame();  // the report: the bar is full
  g().Frame();  // the expansion sees it full
  EXPECT_EQ(Player("capacityMax"), capacity + g().Get("WarehouseMajor.upgradeCapacity").get<int>());
  EXPECT_FALSE(g().Get("WarehouseMajor.ifUpgrading").get<bool>());
  g().Frame();
  EXPECT_FALSE(ButtonShown(1));
}

TEST_F(AdBoostTest, MarketDrawsFreshOffers) {
  g().Ok("call ModuleViewManager EnterMarket");
  g().Frame();
  ASSERT_TRUE(ButtonShown(2));
  g().Ok("set Market.time 30");
  const nlohmann::json before = Offers();
  ASSERT_FALSE(before.empty());
  FillAndCache();

  ASSERT_TRUE(Press(2));
  g().Ok("ads finish complete");
  EXPECT_EQ(Offers(), before);
  g().Frame();
  EXPECT_NE(Offers(), before);
  // A redraw bought with a video leaves the market's own timer alone.
  EXPECT_GE(g().Get("Market.time").get<float>(), 30.0f);
}

TEST_F(AdBoostTest, ResearchFinishesAtOnce) {
  g().Ok("call ModuleViewManager EnterCreate");
  g().Frame();
  EXPECT_FALSE(ButtonShown(3));
  g().Ok("set PlayerAttribute.money 10000000");
  g().Ok("call Create CreateMeal");
  g().Frame();
  ASSERT_EQ(g().Get("Create.state"), 2);
  ASSERT_TRUE(ButtonShown(3));
  FillAndCache();

  ASSERT_TRUE(Press(3));
  g().Ok("ads finish both");
  g().Frame();
  g().Frame();
  EXPECT_EQ(g().Get("Create.state"), 3);
  g().Frame();
  EXPECT_FALSE(ButtonShown(3));
}

TEST_F(AdBoostTest, WheelGrantsAnExtraSpin) {
  OpenWheelWithSpinsUsed();
  const int spins = Player("turnTableMaxTime");
  FillAndCache();

  ASSERT_TRUE(Press(4));
  g().Ok("ads finish close");
  g().Frame();
  g().Frame();
  EXPECT_EQ(Player("turnTableMaxTime"), spins + 1);
  EXPECT_FALSE(g().Shown("Turntable.ADTime"));
  EXPECT_EQ(g().Text("Turntable.Time"), std::to_string(spins) + "/" + std::to_string(spins + 1));
}

TEST_F(AdBoostTest, HiddenButtonsCannotBePressed) {
  FillAndCache();
  // The warehouse view is not on screen, and no expansion runs.
  EXPECT_FALSE(Press(1));
  EXPECT_FALSE(Press(3));
  EXPECT_EQ(Status()["showing"], nullptr);
  EXPECT_TRUE(FlagLoaded());
}

}  // namespace
}  // namespace ads_test
