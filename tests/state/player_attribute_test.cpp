// The player state: the new-game values, the stock operations with their map order (a key
// added after removals takes the most recently freed place), capacity and money checks, and
// money that stops at the 32-bit edges instead of wrapping.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "state/player_attribute.h"
#include "support/game_fixture.h"

namespace {

using Entries = std::vector<std::pair<int32_t, int32_t>>;
// The two ends of a 32-bit count. Cases near them show whether a sum stops at the edge or wraps
// round to the other sign.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// Copies the entries in the map's own iteration order, without sorting. Comparing the result with
// a literal list therefore checks the place of each key as well as its number.
Entries Of(const PlayerAttribute::IntMap& m) {
  Entries out;
  for (auto [k, v] : m) out.emplace_back(k, v);
  return out;
}

// The player state is one instance for the whole process, so it is reset on both sides of a test:
// nothing left by an earlier test reaches this one, and nothing set here reaches the next.
class PlayerAttributeTest : public ::testing::Test {
 protected:
  void SetUp() override { testing_support::ResetPlayerState(); }
  void TearDown() override { testing_support::ResetPlayerState(); }
  PlayerAttribute& pa = *PlayerAttribute::getInstance();
};

TEST_F(PlayerAttributeTest, NewGameValues) {
  EXPECT_EQ(PlayerAttribute::getInstance(), &pa) << "one instance for the whole run";
  EXPECT_EQ(pa.day, 1);
  EXPECT_EQ(pa.money, 100);
  EXPECT_EQ(pa.capacityMax, 500);
  EXPECT_EQ(pa.currntTurnTableTime, 0);
  EXPECT_EQ(pa.turnTableMaxTime, 5);
  EXPECT_EQ(Of(pa.meals), (Entries{{5, 0}, {15, 0}, {20, 0}}));
  EXPECT_EQ(Of(pa.mealsCount), (Entries{{5, 0}, {15, 0}, {20, 0}}));
  EXPECT_TRUE(pa.warehouse.empty());
  EXPECT_TRUE(pa.currentPrice.empty());
}

// Calls InitAttribute directly, because ResetPlayerState also zeroes cookPoint and would hide that
// the value survives a new game.
TEST_F(PlayerAttributeTest, NewGameOnAPlayedInstanceResetsEverythingButCookPoints) {
  pa.day = 40;
  pa.money = 98765;
  pa.cookPoint = 37;
  pa.capacityMax = 900;
  pa.currntTurnTableTime = 4;
  pa.turnTableMaxTime = 7;
  pa.AddMaterial(3, 20);
  pa.RecordCurrentPrice(3, 11);
  // Key 29 is not among the starting meals, so it must disappear. Key 5 is, so its level must go
  // back from 3 to 0.
  pa.meals[29] = 2;
  pa.mealsCount[29] = 150;
  pa.meals[5] = 3;
  pa.InitAttribute();
  EXPECT_EQ(pa.cookPoint, 37);
  EXPECT_EQ(pa.day, 1);
  EXPECT_EQ(pa.money, 100);
  EXPECT_EQ(pa.capacityMax, 500);
  EXPECT_EQ(pa.currntTurnTableTime, 0);
  EXPECT_EQ(pa.turnTableMaxTime, 5);
  EXPECT_TRUE(pa.warehouse.empty());
  EXPECT_TRUE(pa.currentPrice.empty());
  EXPECT_EQ(Of(pa.meals), (Entries{{5, 0}, {15, 0}, {20, 0}}));
  EXPECT_EQ(Of(pa.mealsCount), (Entries{{5, 0}, {15, 0}, {20, 0}}));
}

TEST_F(PlayerAttributeTest, SpendingTheWholeStockRemovesTheEntry) {
  pa.AddMaterial(7, 10);
  ASSERT_TRUE(pa.ifEnoughMaterial(7, 10));
  pa.SpendMaterial(7, 10);
  // 10 - 10 leaves nothing, and the row is erased instead of staying with a count of 0.
  EXPECT_FALSE(pa.warehouse.contains(7));
  EXPECT_FALSE(pa.ifEnoughMaterial(7, 0)) << "no entry means not enough, even for nothing";
  EXPECT_FALSE(pa.ifEnoughMaterial(7, 1));
}

TEST_F(PlayerAttributeTest, AnOverdrawnStockLeavesNoNegativeRow) {
  // A meal listing one material twice passes the per-pair check with 3 units for "1~2|1~2".
  pa.AddMaterial(1, 3);
  pa.AddMaterial(5, 4);
  pa.SpendMaterial(1, 2);
  // The first spend leaves 3 - 2 = 1 and the second would leave 1 - 2 = -1. The row is dropped
  // instead, so only material 5 remains.
  pa.SpendMaterial(1, 2);
  EXPECT_EQ(Of(pa.warehouse), (Entries{{5, 4}}));
  // The 4 units left fill a capacity of 4. Had a row of -1 stayed, the sum would be 3 and one more
  // unit would seem to fit.
  pa.capacityMax = 4;
  EXPECT_FALSE(pa.ifEnoughCapacityInWarehouse(1)) << "no room may appear out of a missing unit";
}

TEST_F(PlayerAttributeTest, PartialSpendLeavesTheRemainderAndAddingTopsUp) {
  pa.AddMaterial(1, 10);
  pa.SpendMaterial(1, 3);
  EXPECT_EQ(Of(pa.warehouse), (Entries{{1, 7}}));
  EXPECT_TRUE(pa.ifEnoughMaterial(1, 7));
  EXPECT_FALSE(pa.ifEnoughMaterial(1, 8));
  pa.AddMaterial(1, 5);
  EXPECT_EQ(Of(pa.warehouse), (Entries{{1, 12}}));
  EXPECT_FALSE(pa.ifEnoughMaterial(2, 1)) << "a material never stored";
}

TEST_F(PlayerAttributeTest, AMaterialAddedAfterRemovalsTakesTheMostRecentlyFreedPlace) {
  for (int32_t id : {1, 2, 3}) pa.AddMaterial(id, 10);  // a, b, c
  // The order of these two spends decides the result: freed places are reused last in, first out,
  // so material 1's place is taken before material 2's.
  pa.SpendMaterial(2, 10);                              // b freed first
  pa.SpendMaterial(1, 10);                              // then a
  EXPECT_EQ(Of(pa.warehouse), (Entries{{3, 10}}));
  pa.AddMaterial(4, 1);  // d takes a's place, the last one freed
  EXPECT_EQ(Of(pa.warehouse), (Entries{{4, 1}, {3, 10}}));
  pa.AddMaterial(5, 2);  // e takes b's place
  EXPECT_EQ(Of(pa.warehouse), (Entries{{4, 1}, {5, 2}, {3, 10}}));
  pa.AddMaterial(6, 3);  // no freed place left: the end
  EXPECT_EQ(Of(pa.warehouse), (Entries{{4, 1}, {5, 2}, {3, 10}, {6, 3}}));
  pa.AddMaterial(3, 5);  // topping up an entry keeps its place
  EXPECT_EQ(Of(pa.warehouse), (Entries{{4, 1}, {5, 2}, {3, 15}, {6, 3}}));
}

TEST_F(PlayerAttributeTest, CapacityCheckCountsEveryStoredUnit) {
  struct Case {
    std::vector<std::pair<int32_t, int32_t>> stock;
    int32_t capacity, ask;
    bool fits;
  };
  // In the first row 300 + 199 + 1 = 500 meets the limit and still fits, while asking for 2 makes
  // 501 and does not. Asking for 0 fits a warehouse that is exactly full.
  const Case cases[] = {
      {{{1, 300}, {5, 199}}, 500, 1, true},  // fills the warehouse exactly
      {{{1, 300}, {5, 199}}, 500, 2, false},   {{}, 500, 500, true}, {{}, 500, 501, false}, {{{7, 500}}, 500, 0, true},
      {{{1, kMax}, {2, kMax}}, 500, 0, false},  // a sum past 32 bits must not wrap to room
  };
  for (const Case& c : cases) {
    pa.InitAttribute();
    // Set after InitAttribute, which puts the capacity back to 500.
    pa.capacityMax = c.capacity;
    // AddMaterial stores what it is given without looking at the capacity, which is how the last
    // case can hold far more than 500.
    for (auto [id, n] : c.stock) pa.AddMaterial(id, n);
    EXPECT_EQ(pa.ifEnoughCapacityInWarehouse(c.ask), c.fits) << "ask " << c.ask << " capacity " << c.capacity;
  }
}

TEST_F(PlayerAttributeTest, MoneyCheckIncludesTheExactAmountAndNeverDeducts) {
  pa.money = 100;
  EXPECT_TRUE(pa.IfEnoughMoney(100));
  EXPECT_FALSE(pa.IfEnoughMoney(101));
  EXPECT_TRUE(pa.IfEnoughMoney(0));
  EXPECT_EQ(pa.money, 100);
}

TEST_F(PlayerAttributeTest, RecordingAPriceTwiceKeepsTheSecondInTheFirstPlace) {
  pa.RecordCurrentPrice(5, 3);
  pa.RecordCurrentPrice(1, 4);
  // The new price 2 replaces 3 in the existing entry. Erasing and adding it again could change the
  // order, which is why the whole list is compared.
  pa.RecordCurrentPrice(5, 2);
  EXPECT_EQ(Of(pa.currentPrice), (Entries{{5, 2}, {1, 4}}));
}

TEST_F(PlayerAttributeTest, MoneyAndStockAdditionsStopAtThe32BitEdges) {
  struct Case {
    int32_t start;
    int64_t add;
    int32_t expected;
  };
  // The added amount is 64 bits wide, so 1 << 40 arrives whole and stops at the edge; cut to 32
  // bits it would be 0. In the last case the true sum, 2147483647 - 2147483648 = -1, is in range
  // and must come out unclamped.
  const Case cases[] = {
      {100, 50, 150},
      {100, -150, -50},
      {kMax - 5, 10, kMax},
      {kMax, 1, kMax},
      {kMin + 5, -10, kMin},
      {0, int64_t{1} << 40, kMax},
      {0, -(int64_t{1} << 40), kMin},
      {kMax, kMin, -1},
  };
  for (const Case& c : cases) {
    pa.money = c.start;
    pa.AddMoney(c.add);
    EXPECT_EQ(pa.money, c.expected) << c.start << " + " << c.add;
  }
  // One below the top, so adding 10 passes the limit by 9 and the count must rest on kMax.
  pa.AddMaterial(3, kMax - 1);
  pa.AddMaterial(3, 10);
  EXPECT_EQ(*pa.warehouse.find(3), kMax) << "a stock count must not wrap negative";
}

}  // namespace
