// A new game played through the console alone: buy the starter materials, let the stall earn,
// research a new meal and expand the warehouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/game_fixture.h"

using testing_support::Game;

namespace {

int Int(const nlohmann::json& j) {
  return j.get<int>();
}

// The offer of `material` on the market now, as "Goods[i]"; empty when it is not on offer.
std::string OfferOf(Game& g, int material) {
  for (int i = 0; i < 10; ++i) {
    const std::string offer = "Goods[" + std::to_string(i) + "]";
    if (Int(g.Get(offer + ".id")) == material) return offer;
  }
  return {};
}

int Stock(Game& g, int material) {
  for (auto& entry : g.Get("PlayerAttribute.warehouse"))
    if (entry[0] == material) return Int(entry[1]);
  return 0;
}

TEST(NewGame, FromTheFirstPurchaseToANewMealAndABiggerWarehouse) {
  Game g;
  g.Ok("call Menu NewGame");
  g.Frame();
  ASSERT_EQ(Int(g.Get("PlayerAttribute.money")), 100);
  ASSERT_EQ(Int(g.Get("PlayerAttribute.capacityMax")), 500);
  const int ownedAtStart = static_cast<int>(g.Get("PlayerAttribute.meals").size());
  const int researchCost = Int(g.Get("Create.CreateSpend"));
  const int expansionCost = Int(g.Get("WarehouseMajor.upgradeSpend"));

  // The first stall sells 鸡蛋灌饼 (flour 1, egg 5, spring onion 7 per cycle); all three are on
  // offer in the first days.
  const int starters[3] = {1, 5, 7};
  // Buys whole sets of the three until each is stocked `target` deep, as far as the market
  // and the money allow. Answers the number of sets bought.
  auto restock = [&](int target) {
    std::string offers[3];
    int setPrice = 0;
    for (int i = 0; i < 3; ++i) {
      offers[i] = OfferOf(g, starters[i]);
      if (offers[i].empty()) return 0;
      setPrice += Int(g.Get(offers[i] + ".price"));
    }
    int sets = 0;
    while (Int(g.Get("PlayerAttribute.money")) >= setPrice && Stock(g, 1) < target) {
      for (const auto& offer : offers) g.Ok("call " + offer + " BuyOne");
      ++sets;
    }
    return sets;
  };
  int setPrice = 0;
  for (int material : starters) {
    const std::string offer = OfferOf(g, material);
    ASSERT_FALSE(offer.empty()) << "material " << material << " is on offer on day 1";
    setPrice += Int(g.Get(offer + ".price"));
  }
  const int sets = restock(100);
  ASSERT_GT(sets, 0);
  EXPECT_EQ(Int(g.Get("PlayerAttribute.money")), 100 - sets * setPrice);
  g.Frame();  // the stall takes its first materials as soon as they are there
  for (int material : starters) EXPECT_EQ(Stock(g, material), sets - 1) << material;

  bool researched = false, expanded = false;
  int newMeal = 0;
  const int startMoney = Int(g.Get("PlayerAttribute.money"));
  int bestMoney = startMoney;
  for (int minute = 0; minute < 240 && !(researched && expanded); ++minute) {
    g.Advance(60, 0.25f);
    const int money = Int(g.Get("PlayerAttribute.money"));
    bestMoney = std::max(bestMoney, money);

    // Research first, then the warehouse; keep enough back to restock the stall.
    const int reserve = 60;
    const int state = Int(g.Get("Create.state"));
    if (!researched && state == 1 && money >= researchCost + reserve) {
      g.Ok("call Create CreateMeal");
      ASSERT_EQ(Int(g.Get("Create.state")), 2);
    } else if (state == 3) {
      g.Ok("call Create CreateMeal");  // harvest: the result panel opens
      newMeal = Int(g.Get("Create.mealId"));
      g.Ok("call Create ConfirmNewMeal");
      researched = newMeal != 0;  // a failed research only grants cook points: try again
    } else if (researched && !expanded && !g.Get("WarehouseMajor.ifUpgrading").get<bool>() &&
               money >= expansionCost + reserve) {
      g.Ok("call WarehouseMajor Upgrade");
      ASSERT_TRUE(g.Get("WarehouseMajor.ifUpgrading").get<bool>());
    }
    if (researched && !expanded && Int(g.Get("PlayerAttribute.capacityMax")) > 500) expanded = true;

    // Restock whatever runs low, as far as the market and the money allow.
    restock(20);
  }
  EXPECT_GT(bestMoney, startMoney) << "the stall earned money from the bought materials";
  ASSERT_TRUE(researched) << "a new meal was researched";
  EXPECT_EQ(static_cast<int>(g.Get("PlayerAttribute.meals").size()), ownedAtStart + 1);
  bool owned = false;
  for (auto& entry : g.Get("PlayerAttribute.meals")) owned |= entry[0] == newMeal && entry[1] == 0;
  EXPECT_TRUE(owned) << "meal " << newMeal << " owned at level 0";
  ASSERT_TRUE(expanded) << "the warehouse was expanded";
  EXPECT_EQ(Int(g.Get("PlayerAttribute.capacityMax")), 500 + Int(g.Get("WarehouseMajor.upgradeCapacity")));
}

}  // namespace
