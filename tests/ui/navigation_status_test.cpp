// The navigation bar's six views and the two status labels with their debug keys.
#include <gtest/gtest.h>

#include <climits>

#include "economy/market.h"
#include "economy/warehouse_major.h"
#include "shell_helpers.h"
#include "ui/collection.h"
#include "ui/module_view_manager.h"

namespace {

using shell_test::Click;
using shell_test::One;
using testing_support::Game;

// Presses the navigation buttons and debug keys of a running Game and checks the view scales,
// highlights, lists and labels that result. These three tables and the view array in
// ExpectOnlyViewShown share one index, from 0 for the sell view to 5 for the collection, so their
// order must change together. Views are hidden by scale alone, which leaves them running. Label
// checks depend on the order within a frame: a label shows the state at the moment it was written,
// so a key's effect can appear one frame late.
const char* const kViews[] = {"SellView", "WarehouseView", "MarketView", "CreateView", "SquareView", "CollectionView"};
const char* const kHighlights[] = {"SellSelected",   "WarehouseSelected", "MarketSelected",
                                   "CreateSelected", "SquareSelected",    "CollectionSelected"};
const char* const kButtons[] = {"NavBar/Sell",   "NavBar/Warehouse", "NavBar/Market",
                                "NavBar/Create", "NavBar/Square",    "NavBar/Collection"};

void ExpectOnlyViewShown(Game& g, int chosen, const std::string& context) {
  auto* nav = One<ModuleViewManager>(g);
  engine::Node* const views[] = {nav->SellView,   nav->WarehouseView, nav->MarketView,
                                 nav->CreateView, nav->SquareView,    nav->CollectionView};
  // All six are checked, not just the chosen one, so a view or highlight left on from an earlier
  // press fails too.
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(views[i]->scale.x, i == chosen ? 1.0f : 0.0f) << context << ": " << kViews[i];
    EXPECT_TRUE(views[i]->activeSelf()) << context << ": views are never deactivated";
    EXPECT_EQ(g.Shown(std::string("ModuleViewManager.") + kHighlights[i]), i == chosen)
        << context << ": " << kHighlights[i];
  }
}

TEST(Navigation, EachButtonShowsItsViewAndLightsOnlyItsHighlight) {
  Game g;
  ExpectOnlyViewShown(g, 0, "at start");
  // Every order of presses, the same view twice included, ends on the pressed view.
  for (int chosen : {2, 2, 5, 1, 3, 4, 0, 0}) {
    Click(g, kButtons[chosen]);
    ExpectOnlyViewShown(g, chosen, kButtons[chosen]);
  }
}

TEST(Navigation, EnteringTheWarehouseRebuildsItsRows) {
  Game g;
  auto* major = One<WarehouseMajor>(g);
  g.Ok("call PlayerAttribute AddMaterial 1 5");
  g.Ok("call PlayerAttribute AddMaterial 7 3");
  g.Ok("call PlayerAttribute AddMaterial 5 9");
  Click(g, "NavBar/Warehouse");
  EXPECT_EQ(major->Content->childCount(), 3u);
  // Spends all three units of material 7. At zero it must lose its row, leaving materials 1 and 5.
  g.Ok("call PlayerAttribute SpendMaterial 7 3");
  Click(g, "NavBar/Warehouse");  // the view already shown: the list is rebuilt again
  EXPECT_EQ(major->Content->childCount(), 2u);
}

TEST(Navigation, EnteringTheCatalogueGoesBackToItsFirstPage) {
  Game g;
  auto* catalogue = One<Collection>(g);
  Click(g, "NavBar/Collection");
  EXPECT_EQ(catalogue->currentPage, 1);
  g.Ok("call Collection NextPage");
  EXPECT_EQ(catalogue->currentPage, 2);
  Click(g, "NavBar/Collection");
  EXPECT_EQ(catalogue->currentPage, 1);
  // The page's meals are compared as well, since a page number set back without refilling the list
  // would pass the check above.
  EXPECT_EQ(catalogue->meals, (std::vector<int32_t>{5, 15, 20}));
}

TEST(Navigation, HiddenViewsKeepRunning) {
  Game g;
  Click(g, "NavBar/Collection");
  const float before = g.Get("Market.time").get<float>();
  g.Advance(2, 0.1f);
  // The tolerance is for rounding, as the timer is a sum of many 0.1 steps.
  EXPECT_NEAR(g.Get("Market.time").get<float>() - before, 2.0f, 1e-3f) << "the hidden market's timer runs on";
}

TEST(StatusBar, MoneyLabelShowsTheWholeNumberAndYuan) {
  Game g;
  // Covers zero, a negative amount, a long number without separators and the largest int.
  const std::pair<int64_t, const char*> cases[] = {
      {100, "100元"}, {0, "0元"}, {1234567, "1234567元"}, {-5, "-5元"}, {INT_MAX, "2147483647元"}};
  for (auto [money, shown] : cases) {
    g.Ok("set PlayerAttribute.money " + std::to_string(money));
    g.Frame();
    EXPECT_EQ(g.Text("PlayerInformation.Money"), shown);
  }
}

TEST(StatusBar, CookPointLabelShowsTheBareNumber) {
  Game g;
  g.Frame();
  EXPECT_EQ(g.Text("CookPoint.CookPointText"), "0");
  g.Ok("set PlayerAttribute.cookPoint 315");
  g.Frame();
  EXPECT_EQ(g.Text("CookPoint.CookPointText"), "315");
}

TEST(StatusBar, DebugKeysAddOncePerPressAndShowFromTheNextFrame) {
  Game g;
  g.Frame();
  // One press adds 10000 to the starting 100.
  g.Ok("key A");
  g.Frame();
  EXPECT_EQ(g.State()["money"], 10100);
  EXPECT_EQ(g.Text("PlayerInformation.Money"), "100元") << "the label was written before the key was read";
  g.Frame();
  g.Frame();
  EXPECT_EQ(g.State()["money"], 10100) << "a key adds on the frame it goes down only";
  EXPECT_EQ(g.Text("PlayerInformation.Money"), "10100元");

  g.Ok("key C");
  g.Frame();
  EXPECT_EQ(g.State()["cookPoint"], 52) << "both labels read C: 2 + 50";
  // The money label runs first and has added its 2 before the cook-point label writes itself;
  // the cook-point label's own 50 shows from the next frame.
  EXPECT_EQ(g.Text("CookPoint.CookPointText"), "2");
  g.Frame();
  EXPECT_EQ(g.Text("CookPoint.CookPointText"), "52");

  // Adding 10000 would give 2147490000, which is 6353 above the largest int, so the sum must be
  // held at 2147483647.
  g.Ok("set PlayerAttribute.money 2147480000");
  g.Ok("key A");
  g.Frame();
  EXPECT_EQ(g.State()["money"], INT_MAX) << "money stops at its ceiling instead of wrapping";
}

TEST(StatusBar, DebugKeysAreOffWithoutTheFlag) {
  Game g(testing_support::GameOptions{.debugKeys = false});
  // Pressed on the input object itself, so it is the game that has to ignore the key; otherwise
  // the money would be 10100.
  g.engine().input().Press('A');
  g.Frame();
  EXPECT_EQ(g.State()["money"], 100);
}

}  // namespace
