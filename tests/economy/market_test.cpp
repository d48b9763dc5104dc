// The market: which materials go on offer, at what price, the redraw timer, and buying.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "data/lists.h"
#include "data/tables.h"
#include "economy/economy_helpers.h"
#include "economy/market.h"
#include "economy/warehouse.h"
#include "engine/numbers.h"
#include "state/player_attribute.h"

using economy_test::Nth;
using testing_support::Game;

namespace {

// Checks the market from its pure rules up to a purchase. ShownOffers and KeepOneMealCookable are
// tested on plain lists first; ExpectedOffers then chains them with a copy of the engine's random
// generator to predict a whole redraw, which is compared with the Goods components in the scene.
// The remaining tests cover the redraw timer, the price colour and buying. Predictions hold only
// if they are made before the redraw and use random numbers in the same order as the market.
struct ShownCase {
  const char* what;
  std::vector<int32_t> drawn;
  int32_t day;
  int32_t showCount;
  std::vector<int32_t> shown;
};

TEST(MarketShownOffers, EarlyDaysKeepTheStarterMaterials) {
  // None of 7, 1 and 5 is in this list. On day 5 all three are appended in that order, and 2, 3
  // and 4 leave from the front so that the list keeps its ten entries.
  const std::vector<int32_t> noneDrawn = {2, 3, 4, 6, 8, 9, 10, 11, 12, 13};
  const std::vector<int32_t> allDrawn = {7, 2, 1, 3, 5, 4, 6, 8, 9, 10};
  // A material that is itself a starter is passed over when room is made: on day 4 the list begins
  // 1, 2 and lacks 7, so 2 leaves. Only when ordinary entries run out do starters go too: {1, 2}
  // with two places needs 7 and 5, so both old entries leave.
  const ShownCase cases[] = {
      {"day 5, none drawn: the three first-drawn go, 7 1 5 close the list",
       noneDrawn,
       5,
       10,
       {6, 8, 9, 10, 11, 12, 13, 7, 1, 5}},
      {"day 6, none drawn: nothing is appended", noneDrawn, 6, 10, noneDrawn},
      {"day 3, all drawn: nothing is appended", allDrawn, 3, 10, allDrawn},
      {"day 1, only 5 missing: one ordinary entry goes",
       {2, 7, 1, 3, 4, 6, 8, 9, 10, 11},
       1,
       10,
       {7, 1, 3, 4, 6, 8, 9, 10, 11, 5}},
      {"day 4, 1 drawn first and 7 missing: 1 stays on offer",
       {1, 2, 3, 4, 5, 6, 8, 9, 10, 11},
       4,
       10,
       {1, 3, 4, 5, 6, 8, 9, 10, 11, 7}},
      {"day 2, 5 and 1 drawn first, 7 missing: both stay",
       {5, 1, 2, 3, 4, 6, 8, 9, 10, 11},
       2,
       10,
       {5, 1, 3, 4, 6, 8, 9, 10, 11, 7}},
      {"too few ordinary entries to pass over: the first-drawn go", {1, 2}, 5, 2, {7, 5}},
  };
  // Whole lists are compared, so the order of the offers is checked as well as their contents.
  for (const auto& c : cases) EXPECT_EQ(economy::ShownOffers(c.drawn, c.day, c.showCount), c.shown) << c.what;
}

TEST(MarketShownOffers, EveryDrawKeepsOneOwnedMealCookable) {
  const std::vector<int32_t> offers = {2, 3, 4, 6, 8, 9, 10, 11, 12, 13};
  struct Case {
    const char* what;
    // One list of materials per owned meal, in the order the meals were gained, which settles
    // ties.
    std::vector<std::vector<int32_t>> owned;
    std::vector<int32_t> shown;
  };
  // The meal with the fewest missing materials is chosen. With {1, 5, 7}, {1, 7} and {8, 16}
  // against these offers, 3, 2 and 1 are missing, so 16 is appended and 2, the earliest offer that
  // meal does not use, leaves.
  const Case cases[] = {
      {"an owned meal is cookable: nothing changes", {{1, 7}, {2, 3}}, offers},
      {"none is: the meal lacking fewest is completed, the earliest offers it does not use go",
       {{1, 5, 7}, {1, 7}, {8, 16}},
       {3, 4, 6, 8, 9, 10, 11, 12, 13, 16}},
      {"a tie goes to the meal gained first", {{1, 7}, {5, 17}}, {4, 6, 8, 9, 10, 11, 12, 13, 1, 7}},
      {"the offers the completed meal uses stay, also the first-drawn",
       {{2, 14, 15}},
       {2, 6, 8, 9, 10, 11, 12, 13, 14, 15}},
      {"a meal needing more materials than there are offers is passed over",
       {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {14}},
       {3, 4, 6, 8, 9, 10, 11, 12, 13, 14}},
      {"no owned meal: nothing changes", {}, offers},
  };
  for (const auto& c : cases) EXPECT_EQ(economy::KeepOneMealCookable(offers, c.owned), c.shown) << c.what;
}

// Gives id and price of each offer in scene order, so comparing with a prediction also checks the
// order on the market.
std::vector<std::pair<int32_t, int32_t>> Offers(Game& g) {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (Goods* goods : g.engine().scene().FindAll<Goods>()) out.emplace_back(goods->id, goods->price);
  return out;
}

// The offers the market must show for the random stream `random` on `day`, drawn by the
// rules of the game on a copy of the engine's generator; `dropped` gets the drawn materials
// that did not make it onto the market.
std::vector<std::pair<int32_t, int32_t>> ExpectedOffers(engine::Random random, int32_t day, int32_t count,
                                                        std::vector<int32_t>* dropped) {
  auto* table = LoadMaterialData::getInstance();
  // Draws are made by position, so the candidates must stand in the same key order as the
  // market's.
  std::vector<int32_t> candidates = table->dbDictionary.keys();
  std::vector<int32_t> drawn;
  for (int32_t i = 0; i < count; ++i) {
    // The upper bound is exclusive, which makes each remaining candidate reachable and keeps the
    // index inside the list.
    int32_t k = random.Range(0, static_cast<int32_t>(candidates.size()));
    drawn.push_back(candidates[static_cast<size_t>(k)]);
    // Erasing the entry prevents a second draw of the same material and keeps the others in order
    // for the next index.
    candidates.erase(candidates.begin() + k);
  }
  std::vector<std::vector<int32_t>> owned;
  for (auto [meal, level] : PlayerAttribute::getInstance()->meals) {
    // Each material is listed once per meal, however often the recipe names it, because the
    // cookability rule counts distinct missing materials.
    std::vector<int32_t> materials;
    for (const data::Pair& p : data::Pairs(LoadMealData::getInstance()->Find(meal)->spend))
      if (std::find(materials.begin(), materials.end(), p.first) == materials.end()) materials.push_back(p.first);
    owned.push_back(materials);
  }
  // The starter rule comes first and the meal rule works on its result, so the meal rule has the
  // last word on what is shown.
  std::vector<int32_t> shown = economy::KeepOneMealCookable(economy::ShownOffers(drawn, day, count), owned);
  if (dropped) {
    dropped->clear();
    for (int32_t id : drawn)
      if (std::find(shown.begin(), shown.end(), id) == shown.end()) dropped->push_back(id);
  }
  std::vector<std::pair<int32_t, int32_t>> out;
  for (int32_t id : shown) {
    auto bounds = data::Split(table->Find(id)->priceRange, '~');
    // Prices are drawn after all the materials, one for each shown offer and in shown order;
    // another order would use up the random stream differently. The 1 makes the upper end of the
    // range possible: "3~5" would give 3, 4 or 5.
    out.emplace_back(id, random.Range(data::ToInt(bounds[0]), data::ToInt(bounds[1]) + 1));
  }
  return out;
}

TEST(Market, RedrawDrawsWithoutReplacementAndRecordsShownPrices) {
  Game g;
  g.Frame();
  auto* market = Nth<Market>(g);
  ASSERT_NE(market, nullptr);
  // The predictions below are made for ten offers, so another setting would make them meaningless.
  ASSERT_EQ(market->showMaterialCount, 10);
  EXPECT_EQ(Offers(g).size(), 10u) << "the market is stocked from the start";

  // Day 1: look for a draw where the starter rule pushed drawn materials off the market.
  bool sawDropped = false;
  // Whether a draw misses a starter is up to chance, so it is repeated until one does, at most 40
  // times.
  for (int attempt = 0; attempt < 40 && !sawDropped; ++attempt) {
    // Emptied before each redraw, so that the ten recorded prices counted below come from this
    // redraw alone.
    g.Ok("set PlayerAttribute.currentPrice []");
    std::vector<int32_t> dropped;
    // The generator is passed by value, so predicting does not advance the engine's own; it must
    // happen before Refresh, which does.
    auto expected = ExpectedOffers(g.engine().random(), 1, 10, &dropped);
    g.Ok("call Market Refresh");
    auto offers = Offers(g);
    ASSERT_EQ(offers, expected);
    std::set<int32_t> ids;
    for (auto [id, price] : offers) {
      ids.insert(id);
      auto* recorded = PlayerAttribute::getInstance()->currentPrice.find(id);
      ASSERT_NE(recorded, nullptr) << "shown material " << id << " recorded its price";
      EXPECT_EQ(*recorded, price);
    }
    EXPECT_EQ(ids.size(), 10u) << "no material is offered twice";
    for (int32_t starter : {7, 1, 5}) EXPECT_TRUE(ids.count(starter)) << "day 1 offers material " << starter;
    // A material that was drawn but then pushed out must leave no price behind.
    for (int32_t id : dropped) EXPECT_FALSE(PlayerAttribute::getInstance()->currentPrice.contains(id)) << id;
    EXPECT_EQ(PlayerAttribute::getInstance()->currentPrice.size(), 10u);
    sawDropped = !dropped.empty();
  }
  EXPECT_TRUE(sawDropped) << "some day-1 draw missed a starter material";

  // Day 6: the starters are no longer forced in, but every draw still lets the player cook one
  // of the three starting meals.
  g.Ok("set PlayerAttribute.day 6");
  bool sawStarterMissing = false;
  for (int attempt = 0; attempt < 40; ++attempt) {
    auto expected = ExpectedOffers(g.engine().random(), 6, 10, nullptr);
    g.Ok("call Market Refresh");
    ASSERT_EQ(Offers(g), expected);
    std::set<int32_t> ids;
    for (auto [id, price] : expected) ids.insert(id);
    // One draw without a full set of starters is enough to show that the starter rule has ended.
    if (!ids.count(7) || !ids.count(1) || !ids.count(5)) sawStarterMissing = true;
    bool cookable = false;
    for (auto [meal, level] : PlayerAttribute::getInstance()->meals) {
      bool all = true;
      for (const data::Pair& p : data::Pairs(LoadMealData::getInstance()->Find(meal)->spend))
        all &= ids.count(p.first) > 0;
      cookable |= all;
    }
    EXPECT_TRUE(cookable) << "some starting meal can be cooked from the offers";
  }
  EXPECT_TRUE(sawStarterMissing);
}

TEST(Market, RewardRedrawLeavesTheTimerWhereItWas) {
  Game g;
  g.Frame();
  auto* market = Nth<Market>(g);
  ASSERT_NE(market, nullptr);
  const float period = market->refreshTime;
  ASSERT_GT(period, 2.0f);
  auto fill = [&] { return market->Full->Get<engine::Image>()->fillAmount; };

  g.Advance(period / 2, 0.1f);
  const float timeBefore = market->time;
  const float fillBefore = fill();
  EXPECT_NEAR(fillBefore, 0.5f, 0.01f);
  // Node ids tell a new set of offers from the old one even if the same material comes first
  // again.
  const uint64_t firstOffer = market->Content->child(0)->id();

  g.Ok("call Market Refresh");  // what the market reward does
  EXPECT_EQ(market->time, timeBefore);
  EXPECT_EQ(fill(), fillBefore);
  // The old offers must be out of the list as soon as the call returns, or there would be more
  // than ten children.
  ASSERT_EQ(market->Content->childCount(), 10u);
  const uint64_t rewardedOffer = market->Content->child(0)->id();
  EXPECT_NE(rewardedOffer, firstOffer) << "the reward gave a fresh set of offers";

  // Together with the first half this stops half a second before the period ends. A fill above
  // 0.95 at that point needs a period of more than about ten seconds.
  g.Advance(period / 2 - 0.5f, 0.1f);
  EXPECT_EQ(market->Content->child(0)->id(), rewardedOffer) << "no timed redraw before the bar is full";
  EXPECT_GT(fill(), 0.95f);
  // Half a second past the end the timer has started over, so both the time and the fill are small
  // again.
  g.Advance(1.0f, 0.1f);
  EXPECT_NE(market->Content->child(0)->id(), rewardedOffer) << "the timed redraw came when the bar filled";
  EXPECT_LT(market->time, 1.0f);
  EXPECT_LT(fill(), 0.05f);
}

TEST(Goods, PriceLabelIsColouredAgainstTheStandardPrice) {
  Game g;
  g.Frame();
  auto* goods = Nth<Goods>(g);
  ASSERT_NE(goods, nullptr);
  const int32_t standard = LoadMaterialData::getInstance()->Find(goods->id)->price;
  EXPECT_EQ(goods->standardPrice, standard);
  EXPECT_EQ(goods->name, LoadMaterialData::getInstance()->Find(goods->id)->name);
  EXPECT_EQ(g.Text("Goods[0].Name"), goods->name);
  struct {
    int32_t price;
    engine::Color colour;
  } cases[] = {
      {standard + 1, economy_test::kRed}, {standard, economy_test::kBlack}, {standard - 1, economy_test::kGreen}};
  for (auto c : cases) {
    g.Ok("set Goods[0].price " + std::to_string(c.price));
    // Init repaints the label from the price just set; the call is needed because the colour is
    // chosen against the standard price there.
    g.Ok("call Goods[0] Init");
    EXPECT_EQ(g.Text("Goods[0].Price"), std::to_string(c.price));
    EXPECT_EQ(economy_test::LabelColour(goods->Price), c.colour) << "price " << c.price << " against " << standard;
  }
}

struct BuyCase {
  const char* what;
  const char* op;
  // How many units the op buys, used to work out the expected cost and stock.
  int32_t units;
  int32_t moneyInUnits;  // money given as this many units' worth
  int32_t room;          // free warehouse capacity
  const char* tip;       // nullptr: the purchase goes through
};

TEST(Goods, BuyingIsAllOrNothing) {
  // The refusals miss by a single unit and two of the purchases fit exactly, so a comparison that
  // is off by one fails here.
  const BuyCase cases[] = {
      {"ten with money for nine", "BuyTen", 10, 9, 500, "资金不足"},
      {"a hundred with room for ninety-nine", "BuyOneHundred", 100, 100, 99, "仓库容量不足"},
      {"short of money and room: money is named", "BuyOneHundred", 100, 99, 99, "资金不足"},
      {"one with exactly its price", "BuyOne", 1, 1, 1, nullptr},
      {"ten with exact money and room", "BuyTen", 10, 10, 10, nullptr},
      {"a hundred with plenty", "BuyOneHundred", 100, 150, 400, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own game, so no stock or money carries over from the one before.
    Game g;
    g.Frame();
    auto* goods = Nth<Goods>(g);
    ASSERT_NE(goods, nullptr);
    auto* pa = PlayerAttribute::getInstance();
    // Some other stock takes up room, so the room test counts every unit stored.
    const int32_t otherId = Nth<Goods>(g, 1)->id;
    pa->AddMaterial(otherId, 7);
    // With room for 99 the capacity is 106; a hundred units on top of the 7 stored would make 107,
    // so the purchase is refused.
    pa->capacityMax = 7 + c.room;
    pa->money = goods->price * c.moneyInUnits;
    const int32_t moneyBefore = pa->money;
    const size_t tipsBefore = economy_test::TipTexts(g).size();

    g.Ok(std::string("call Goods[0] ") + c.op);
    auto tips = economy_test::TipTexts(g);
    if (c.tip) {
      ASSERT_EQ(tips.size(), tipsBefore + 1);
      EXPECT_EQ(tips.back(), c.tip);
      EXPECT_EQ(pa->money, moneyBefore);
      // A refused purchase must not leave an entry with a zero count either.
      EXPECT_FALSE(pa->warehouse.contains(goods->id));
      g.Frame();
      EXPECT_EQ(g.Text("Goods[0].Have"), "0");
    } else {
      EXPECT_EQ(tips.size(), tipsBefore);
      EXPECT_EQ(pa->money, moneyBefore - goods->price * c.units);
      ASSERT_TRUE(pa->warehouse.contains(goods->id));
      EXPECT_EQ(*pa->warehouse.find(goods->id), c.units);
      g.Frame();
      EXPECT_EQ(g.Text("Goods[0].Have"), std::to_string(c.units));
      // The stock list was rebuilt at once: its last line is the new material.
      auto* stock = Nth<Warehouse>(g);
      ASSERT_NE(stock, nullptr);
      // One line for the other material and one for the new one.
      ASSERT_EQ(stock->Content->childCount(), 2u);
      EXPECT_EQ(economy_test::LabelText(stock->Content->child(1)), goods->name + "*" + std::to_string(c.units));
    }
    // The other material's stock stays the same whether the purchase went through or not.
    EXPECT_EQ(*pa->warehouse.find(otherId), 7);
  }
}

TEST(Goods, AnOfferCanBeBoughtAgainAtTheSamePrice) {
  Game g;
  g.Frame();
  auto* goods = Nth<Goods>(g);
  auto* pa = PlayerAttribute::getInstance();
  // Two purchases of ten leave money for five units, so the third is refused whole instead of
  // buying five. The capacity is not set here, so the starting one has to hold at least 20 units.
  pa->money = goods->price * 25;
  g.Ok("call Goods[0] BuyTen");
  g.Ok("call Goods[0] BuyTen");
  g.Ok("call Goods[0] BuyTen");  // money for five more units only
  EXPECT_EQ(*pa->warehouse.find(goods->id), 20);
  EXPECT_EQ(pa->money, goods->price * 5);
  auto tips = economy_test::TipTexts(g);
  ASSERT_FALSE(tips.empty());
  EXPECT_EQ(tips.back(), "资金不足");
}

}  // namespace
