// The meal picker: paging over the owned meals and filling the slot it was opened for.
#include <gtest/gtest.h>

#include <algorithm>

#include "data/tables.h"
#include "research/progress.h"
#include "stall/stall_helpers.h"

using namespace stall_test;
using testing_support::Game;

namespace {

// Reads the labels as they stand in the scene. An entry without its component or label still
// yields a placeholder, so the size stays the number of children and a comparison fails instead of
// crashing.
std::vector<std::string> EntryNames(Game& g) {
  std::vector<std::string> out;
  Sell* sell = Nth<Sell>(g);
  for (size_t i = 0; i < sell->SelectMealContent->childCount(); ++i) {
    auto* entry = sell->SelectMealContent->child(i)->Get<MealInSelect>();
    auto* label = entry && entry->Name ? entry->Name->Get<engine::Label>() : nullptr;
    out.push_back(label ? label->text : "<no name>");
  }
  return out;
}

// The range is half open and cut at the end of ids: three ids with a page of more give three
// names, and a start at or past the end gives an empty list.
std::vector<std::string> NamesOf(const std::vector<int32_t>& ids, size_t from, size_t to) {
  std::vector<std::string> out;
  for (size_t i = from; i < to && i < ids.size(); ++i) out.push_back(LoadMealData::getInstance()->Find(ids[i])->name);
  return out;
}

// Owns the first `n` meals of the table, in table order.
std::vector<int32_t> OwnFirstMeals(size_t n) {
  auto& meals = PlayerAttribute::getInstance()->meals;
  meals.clear();
  std::vector<int32_t> ids;
  for (auto [id, rec] : LoadMealData::getInstance()->dbDictionary) {
    // Checked before inserting, so n = 0 owns nothing. A table with fewer than n rows returns a
    // shorter list, which the caller's size assertion catches.
    if (ids.size() == n) break;
    meals[id] = 0;
    ids.push_back(id);
  }
  return ids;
}

TEST(Picker, PagesHoldCountEachPageEntriesWithAnExtraPageAfterAFullOne) {
  struct Case {
    const char* what;
    int extra;  // owned meals relative to countEachPage (or an absolute count when fixed)
    bool relative;
    int32_t pages;
    bool nextOnPage1;
    // Read only when pages is 2 or more; in the one-page rows the 0 is never checked.
    size_t onPage2;
  };
  // The expected page count is owned / countEachPage + 1 in whole numbers, which is why a full
  // first page is followed by an empty second one.
  const Case cases[] = {
      {"none owned: one page, no entries", 0, false, 1, false, 0},
      {"three owned (a new game)", 3, false, 1, false, 0},
      {"exactly countEachPage: a second, empty page", 0, true, 2, true, 0},
      {"countEachPage + 1: one entry on page 2", 1, true, 2, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game g;
    const int32_t perPage = g.Get("Sell.countEachPage").get<int32_t>();
    // With at least four entries to a page, the row with three owned meals stays on one page that
    // is not full.
    ASSERT_GE(perPage, 4);
    const size_t owned = static_cast<size_t>(c.relative ? perPage + c.extra : c.extra);
    const std::vector<int32_t> ids = OwnFirstMeals(owned);
    ASSERT_EQ(ids.size(), owned);

    EXPECT_FALSE(g.Shown("Sell.SelectMeal"));
    g.Ok("call Meal[1] ClickAddMeal");
    g.Frame();
    // The picker remembers the index of the slot whose button opened it, here Meal[1].
    EXPECT_EQ(g.Get("Sell.currentOrder"), 1);
    EXPECT_TRUE(g.Shown("Sell.SelectMeal"));
    EXPECT_EQ(g.Get("Sell.pageCount"), c.pages);
    EXPECT_EQ(g.Get("Sell.currentPage"), 1);
    EXPECT_EQ(g.Get("Sell.meals"), nlohmann::json(ids));
    EXPECT_EQ(EntryNames(g), NamesOf(ids, 0, static_cast<size_t>(perPage)));
    EXPECT_EQ(g.Shown("Sell.NextPageArrow"), c.nextOnPage1);
    EXPECT_FALSE(g.Shown("Sell.PreviousPageArrow"));
    if (c.pages < 2) continue;

    g.Ok("call Sell NextPage");
    g.Frame();
    EXPECT_EQ(g.Get("Sell.currentPage"), 2);
    EXPECT_EQ(EntryNames(g).size(), c.onPage2);
    // With exactly perPage meals owned the range is empty, matching the empty second page.
    EXPECT_EQ(EntryNames(g), NamesOf(ids, static_cast<size_t>(perPage), owned));
    EXPECT_FALSE(g.Shown("Sell.NextPageArrow"));
    EXPECT_TRUE(g.Shown("Sell.PreviousPageArrow"));

    // Closing and opening again starts on page 1.
    g.Ok("call Sell ExitSelectMeal");
    EXPECT_FALSE(g.Shown("Sell.SelectMeal"));
    g.Ok("call Sell AddMeal");
    g.Frame();
    EXPECT_EQ(g.Get("Sell.currentPage"), 1);
    // Only rows with two pages get this far, so page 1 is full.
    EXPECT_EQ(EntryNames(g).size(), static_cast<size_t>(perPage));
  }
}

TEST(Picker, TurningBeforeTheFirstPageShowsNothingAndDoesNotCrash) {
  Game g;
  g.Ok("call Meal[1] ClickAddMeal");
  g.Ok("call Sell PreviousPage");
  g.Ok("call Sell PreviousPage");
  g.Frame();
  // The page number runs 1, 0, -1 without stopping at the first page, so it takes two turns
  // forward to reach page 1 and the new game's three meals again.
  EXPECT_EQ(g.Get("Sell.currentPage"), -1);
  EXPECT_TRUE(EntryNames(g).empty());
  g.Ok("call Sell NextPage");
  g.Ok("call Sell NextPage");
  g.Frame();
  EXPECT_EQ(EntryNames(g).size(), 3u);
}

TEST(Picker, ChoosingAMealFillsTheSlotItWasOpenedForAndWaitsForMaterials) {
  Game g;
  g.Ok("call Meal[0] DeleteMeal");  // so that the first slot does not take the materials first
  // A leftover time, so that the 0.0 expected after choosing proves the choice resets the clock.
  g.Ok("set Meal[1].time 3.5");
  g.Ok("call Meal[1] ClickAddMeal");
  g.Frame();
  // The new game's meals in the order they were gained: 5, 15, 20.
  EXPECT_EQ(g.Get("MealInSelect[2].id"), 20);
  EXPECT_EQ(g.Get("MealInSelect[2].order"), 1);
  g.Ok("call MealInSelect[2] Select");
  // No frame runs between Select and these checks: closing the picker and filling the slot, texts
  // included, happen within the call.
  EXPECT_FALSE(g.Shown("Sell.SelectMeal"));
  EXPECT_EQ(g.Get("Meal[1].id"), 20);
  EXPECT_EQ(g.Get("Meal[1].time"), 0.0);
  EXPECT_EQ(g.Get("Meal[1].isEmpty"), false);
  EXPECT_EQ(g.Get("Meal[1].stop"), true);
  EXPECT_EQ(g.Text("Meal[1].Name"), "煎饼果子");
  EXPECT_EQ(g.Text("Meal[1].Price"), "22元");

  g.Frame();
  EXPECT_FALSE(g.Shown("Meal[1].Empty"));
  EXPECT_EQ(g.Get("Meal[1].stop"), true);  // no materials yet
  EXPECT_EQ(g.Get("Meal[1].time"), 0.0);
  // Exactly one cycle's materials for meal 20.
  for (auto [m, n] : std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {5, 2}, {7, 1}})
    PlayerAttribute::getInstance()->AddMaterial(m, n);
  g.Frame();
  EXPECT_EQ(g.Get("Meal[1].stop"), false);
  // Paying the last two units removes the material's entry from the warehouse; it does not stay
  // there with a count of 0.
  EXPECT_FALSE(PlayerAttribute::getInstance()->warehouse.contains(5));
}

TEST(Picker, AMealAlreadyOnSaleCanBePlacedInASecondSlot) {
  Game g;
  StockEggPancake(4);
  g.Ok("call Meal[1] ClickAddMeal");
  g.Frame();
  ASSERT_EQ(g.Get("MealInSelect[0].id"), 5);
  g.Ok("call MealInSelect[0] Select");
  // Long enough for one 8 s cycle in each slot but not for two, hence two sales. The four portions
  // cover both first cycles and the two that follow.
  g.Advance(8.5f, 0.25f);
  EXPECT_EQ(g.Get("Meal[0].id"), 5);
  EXPECT_EQ(g.Get("Meal[1].id"), 5);
  EXPECT_EQ(SalesOf(5), 2);
}

// 可扩摊 while a position is still for sale, 五连摊 once all five are open, neither while the
// last one bought is being refitted.
TEST(Board, MarkersFollowWhetherPositionsAreLeftToBuy) {
  Game g;
  g.Frame();
  EXPECT_TRUE(g.Shown("Sell.Add")) << "a new game has three positions to buy";
  EXPECT_FALSE(g.Shown("Sell.Full"));

  int64_t price = 0;
  // The refits run side by side, so waiting for the longest one covers them all.
  float longest = 0;
  for (size_t i = 0; i < 5; ++i) {
    Meal* slot = Slot(g, i);
    ASSERT_NE(slot, nullptr);
    if (!slot->isLock) continue;
    price += slot->unLockMoney;
    longest = std::max(longest, slot->UnlockProgress->Get<Progress>()->createTime);
  }
  // Exactly the sum of the locked prices: ending at 0 shows that each position was paid for once
  // and that clicking the open ones cost nothing.
  g.Ok("set PlayerAttribute.money " + std::to_string(price));
  for (int i = 0; i < 5; ++i) g.Ok("call Meal[" + std::to_string(i) + "] ClickUnlock");
  g.Frame();
  EXPECT_EQ(Money(), 0);
  EXPECT_FALSE(g.Shown("Sell.Add")) << "nothing is left to buy";
  EXPECT_FALSE(g.Shown("Sell.Full")) << "the positions bought are still being refitted";

  g.Advance(longest + 1, 0.25f);
  EXPECT_FALSE(g.Shown("Sell.Add"));
  EXPECT_TRUE(g.Shown("Sell.Full"));
}

}  // namespace
