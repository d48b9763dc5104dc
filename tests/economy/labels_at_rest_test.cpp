// The offer rows and the market countdown keep their texts through frames where nothing they
// show has moved, and follow every change to what they are made from.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>

#include "economy/economy_helpers.h"
#include "economy/market.h"
#include "engine/ui.h"
#include "state/player_attribute.h"

using testing_support::Game;
using testing_support::Nth;

namespace {

bool Available(engine::Node* node) {
  engine::Button* b = node ? node->Get<engine::Button>() : nullptr;
  for (size_t i = 0; node && !b && i < node->childCount(); ++i) b = node->child(i)->Get<engine::Button>();
  return b && b->available;
}

struct OfferChange {
  const char* what;
  std::function<void(Game&, PlayerAttribute&, Goods&, int32_t other)> apply;
  const char* have;
  bool one, ten, hundred;
};

// Starting from money for 150 units, 20 of this material in stock and room for 100 more, one
// thing changes between two frames of rest; the row must show it on the next frame.
TEST(GoodsAtRest, EachInputOfTheRowRedrawsItOnTheNextFrame) {
  const OfferChange cases[] = {
      {"nothing changes", [](Game&, PlayerAttribute&, Goods&, int32_t) {}, "20", true, true, true},
      {"stock of this material sold down",
       [](Game&, PlayerAttribute& p, Goods& o, int32_t) { p.SpendMaterial(o.id, 5); }, "15", true, true, true},
      {"money for nine units only", [](Game&, PlayerAttribute& p, Goods& o, int32_t) { p.money = o.price * 9; }, "20",
       true, false, false},
      {"another material fills all but five places",
       [](Game&, PlayerAttribute& p, Goods&, int32_t other) { p.AddMaterial(other, 95); }, "20", true, false, false},
      {"the warehouse made smaller", [](Game&, PlayerAttribute& p, Goods&, int32_t) { p.capacityMax = 20; }, "20",
       false, false, false},
      // Only a redraw, a restore or the console gives an offer its price.
      {"the price doubled from the console",
       [](Game& g, PlayerAttribute&, Goods& o, int32_t) { g.Ok("set Goods.price " + std::to_string(o.price * 2)); },
       "20", true, true, false},
      {"the offer restored as another material",
       [](Game&, PlayerAttribute&, Goods& o, int32_t other) {
         o.id = other;
         o.Init();
       },
       "0", true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Game g;
    g.Frame();
    Goods* offer = Nth<Goods>(g);
    ASSERT_NE(offer, nullptr);
    const int32_t other = Nth<Goods>(g, 1)->id;
    PlayerAttribute& p = *PlayerAttribute::getInstance();
    p.warehouse.clear();
    p.AddMaterial(offer->id, 20);
    p.capacityMax = 120;
    p.money = offer->price * 150;
    g.Frame();
    g.Frame();
    ASSERT_EQ(g.Text("Goods[0].Have"), "20");
    ASSERT_TRUE(Available(offer->BuyOneHundredButton));
    c.apply(g, p, *offer, other);
    g.Frame();
    EXPECT_EQ(g.Text("Goods[0].Have"), c.have);
    EXPECT_EQ(Available(offer->BuyOneButton), c.one);
    EXPECT_EQ(Available(offer->BuyTenButton), c.ten);
    EXPECT_EQ(Available(offer->BuyOneHundredButton), c.hundred);
  }
}

// Nothing but the offer writes its stock count; a text written over it from outside (a test, the
// console) is put right with the next change to what the count shows.
TEST(GoodsAtRest, ATextWrittenOverTheStockCountIsPutRightWithTheNextChange) {
  Game g;
  g.Frame();
  Goods* offer = Nth<Goods>(g);
  ASSERT_NE(offer, nullptr);
  PlayerAttribute::getInstance()->AddMaterial(offer->id, 3);
  g.Frame();
  ASSERT_EQ(g.Text("Goods[0].Have"), "3");
  engine::SetText(offer->Have, "99");
  g.Frame();
  PlayerAttribute::getInstance()->AddMaterial(offer->id, 1);
  g.Frame();
  EXPECT_EQ(g.Text("Goods[0].Have"), "4");
}

TEST(MarketAtRest, TheCountdownFollowsTheWholeSecondsAndAWrittenOverText) {
  Game g;
  g.Frame();
  Market* market = Nth<Market>(g);
  ASSERT_NE(market, nullptr);
  ASSERT_GT(market->refreshTime, 5.0f);
  auto countdown = [&] { return economy_test::LabelText(market->Countdown); };
  auto left = [&] {
    return std::to_string(static_cast<int64_t>(std::ceil(market->refreshTime - market->time))) + "秒";
  };
  // Several frames inside each second and across three of their edges.
  std::set<std::string> seen;
  for (int i = 0; i < 16; ++i) {
    g.Frame(0.25f);
    ASSERT_EQ(countdown(), left()) << "at " << market->time << " s";
    seen.insert(countdown());
  }
  EXPECT_GE(seen.size(), 3u);
  engine::SetText(market->Countdown, "");
  g.Frame(0.25f);
  EXPECT_EQ(countdown(), left());
}

}  // namespace
