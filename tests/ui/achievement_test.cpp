// The six achievements: each threshold at its boundary, the earliest day kept across games,
// the rows' texts and the panel.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "shell_helpers.h"
#include "stall/meal.h"
#include "state/player_attribute.h"
#include "ui/achievement.h"
#include "ui/feedback.h"

namespace {

using shell_test::One;
using testing_support::Game;

// The recorded day of achievement n, or 0 when none is recorded.
int Recorded(Game& g, int n) {
  // A missing key and a stored 0 both come back as 0, so tests expecting a record set a distinct
  // day such as 9 or 12.
  const auto prefs = g.Ok("prefs");
  const std::string key = "Achievement" + std::to_string(n);
  return prefs.contains(key) ? prefs[key].get<int>() : 0;
}

// Each case sets the state one step short of its goal and runs a frame that must record nothing,
// then meets the goal and expects the day after the next frame. Achievement 1 depends on the stall
// slots and has its own test.
TEST(Achievements, EachIsRecordedExactlyAtItsThreshold) {
  struct Case {
    int number;
    const char* what;
    std::function<void(PlayerAttribute&)> justShort, reached;
  };
  // Loops on the map's size, not on the id, since a new game already owns meals 5, 15 and 20.
  // Going from 24 to 25, it rewrites ids 1 to 24 without growing the map, then adds id 25 and
  // stops.
  auto ownMeals = [](PlayerAttribute& pa, int count) {
    for (int id = 1; static_cast<int>(pa.meals.size()) < count; ++id) {
      pa.meals[id] = 0;
      pa.mealsCount[id] = 0;
    }
  };
  const Case cases[] = {
      {2, "a meal at 极品", [](PlayerAttribute& pa) { pa.meals[15] = 2; },
       [](PlayerAttribute& pa) { pa.meals[15] = 3; }},
      {3, "capacity 2000", [](PlayerAttribute& pa) { pa.capacityMax = 1999; },
       [](PlayerAttribute& pa) { pa.capacityMax = 2000; }},
      {4, "25 meals", [&](PlayerAttribute& pa) { ownMeals(pa, 24); }, [&](PlayerAttribute& pa) { ownMeals(pa, 25); }},
      {5, "a million sales",
       [](PlayerAttribute& pa) {
         // The goal counts sales summed over the meals: 500000 + 499999 is 999999, one short, and
         // one more sale of meal 15 makes the million.
         pa.mealsCount[5] = 500000;
         pa.mealsCount[15] = 499999;
       },
       [](PlayerAttribute& pa) { pa.mealsCount[15] = 500000; }},
      {5, "sales past the 32-bit range", [](PlayerAttribute& pa) { pa.mealsCount[5] = 999999; },
       [](PlayerAttribute& pa) {
         // Twice INT_MAX is 4294967294, and the 2 sales of meal 20 bring the sum to exactly 2^32.
         pa.mealsCount[5] = INT_MAX;
         pa.mealsCount[15] = INT_MAX;
         pa.mealsCount[20] = 2;  // a 32-bit sum would wrap round to 0
       }},
      {6, "ten million", [](PlayerAttribute& pa) { pa.money = 9999999; },
       [](PlayerAttribute& pa) { pa.money = 10000000; }},
  };
  for (const Case& c : cases) {
    // Two cases share achievement 5 and both expect no record at first, so each case needs a game
    // of its own.
    Game g;
    auto& pa = *PlayerAttribute::getInstance();
    // A day other than 1 shows that the day itself is stored, not just a done mark.
    pa.day = 9;
    c.justShort(pa);
    g.Frame();
    EXPECT_EQ(Recorded(g, c.number), 0) << c.what << ": not yet";
    c.reached(pa);
    g.Frame();
    EXPECT_EQ(Recorded(g, c.number), 9) << c.what << ": recorded on the frame it holds";
    // Values raised for one goal must not trip another: 25 meals at level 0, for instance, leave
    // achievement 2 unrecorded.
    for (int other = 2; other <= 6; ++other) {
      if (other == c.number) continue;
      EXPECT_EQ(Recorded(g, other), 0) << c.what << " recorded achievement " << other;
    }
  }
}

TEST(Achievements, AllSlotsUnlockedWaitsForTheLastUnlockToFinish) {
  Game g;
  g.Ok("call Menu NewGame");
  g.Ok("set PlayerAttribute.money 10000000");
  g.Frame();
  EXPECT_EQ(Recorded(g, 1), 0) << "a new game has locked slots";
  // The ten million set above pays for all three unlocks, which then run side by side.
  for (int slot : {2, 3, 4}) g.Ok("call Meal[" + std::to_string(slot) + "] ClickUnlock");
  // If the unlock of slot 4 did not start, this is 0 and the assertion below ends the test before
  // the timing checks.
  const float longest = g.Get("Meal[4].isUnlocking") == true ? 120.0f : 0.0f;
  ASSERT_GT(longest, 0.0f);
  // At 115 of 120 seconds only slot 4 is still busy; the 6 seconds further down carry it past its
  // end.
  g.Advance(longest - 5, 0.25f);
  EXPECT_EQ(g.Get("Meal[3].isUnlocking"), false) << "the shorter unlocks are done";
  EXPECT_EQ(g.Get("Meal[4].isUnlocking"), true);
  EXPECT_EQ(Recorded(g, 1), 0) << "one slot still unlocking blocks it";
  g.Advance(6, 0.25f);
  EXPECT_EQ(g.Get("Meal[4].isUnlocking"), false);
  // Read from the state, so the check holds however many days pass during the 121 seconds.
  EXPECT_EQ(Recorded(g, 1), g.State()["day"].get<int>());
}

TEST(Achievements, TheEarliestDayIsKeptAcrossNewGames) {
  Game g;
  auto& pa = *PlayerAttribute::getInstance();
  pa.day = 12;
  pa.capacityMax = 2500;
  g.Frame();
  EXPECT_EQ(Recorded(g, 3), 12);
  g.Ok("call Menu NewGame");
  EXPECT_EQ(Recorded(g, 3), 12) << "a new game keeps the records";
  // The goal is met again by hand, so only the day differs from the first record: 20 leaves 12
  // standing, 7 replaces it.
  pa.capacityMax = 2000;
  pa.day = 20;
  g.Frame();
  EXPECT_EQ(Recorded(g, 3), 12) << "a later day changes nothing";
  pa.day = 7;
  g.Frame();
  EXPECT_EQ(Recorded(g, 3), 7) << "an earlier day lowers the record";
}

TEST(Achievements, RowsShowTheDayInGreenOrNotCompletedInGrey) {
  Game g;
  const std::pair<int, const char*> cases[] = {{12, "<color=#228b22>第12天</color>"},
                                               {1, "<color=#228b22>第1天</color>"},
                                               {0, "<color=#a9a9a9>未完成</color>"},
                                               {-3, "<color=#a9a9a9>未完成</color>"}};
  // Row 3 belongs to achievement 4, as ids are the index plus one (checked at the end). Any stored
  // day below 1 reads as not completed, the same as a deleted key.
  for (auto [stored, shown] : cases) {
    g.Ok("prefs-set Achievement4 " + std::to_string(stored));
    g.Frame();
    EXPECT_EQ(g.Text("AchievementItem[3].State"), shown) << stored;
  }
  g.Ok("prefs-delete Achievement4");
  g.Frame();
  EXPECT_EQ(g.Text("AchievementItem[3].State"), "<color=#a9a9a9>未完成</color>");
  for (int i = 0; i < 6; ++i) EXPECT_EQ(g.Get("AchievementItem[" + std::to_string(i) + "].id"), i + 1);
}

TEST(Achievements, PanelOpensFromTheCatalogueAndClosesOverAThirdOfASecond) {
  Game g;
  engine::Node* panel = One<Achievement>(g)->AchievementPanel;
  g.Ok("call ModuleViewManager EnterCollection");
  shell_test::Click(g, "CollectionView/Title/Achievements");
  g.Advance(0.15f, 0.05f);
  EXPECT_GT(panel->scale.x, 0.0f);
  EXPECT_LT(panel->scale.x, 1.0f);
  g.Advance(0.2f, 0.05f);
  EXPECT_EQ(panel->scale.x, 1.0f);
  shell_test::Click(g, "AchievementPanel/Card/Close");
  g.Advance(0.35f, 0.05f);
  EXPECT_EQ(panel->scale.x, 0.0f);
  // Closing shrinks the panel to scale 0 but leaves its node active, so the scale tells whether it
  // is open.
  EXPECT_TRUE(panel->activeSelf());
}

TEST(Achievements, EachShowsHowFarTheGameIsAndTheWayInCountsTheDoneOnes) {
  Game g;
  g.Ok("call Menu NewGame");
  PlayerAttribute& pa = *PlayerAttribute::getInstance();
  pa.capacityMax = 1250;
  pa.money = 34567;
  // The starting meals must go first: 15 and 20 lie outside ids 1 to 12 and would make the count
  // 14/25.
  pa.meals = {};
  pa.mealsCount = {};
  for (int id = 1; id <= 12; ++id) {
    pa.meals[id] = id == 3 ? 2 : 0;
    pa.mealsCount[id] = id == 1 ? 999999 : 0;
  }
  // Figures are cut, not rounded: 999999 sales read 99.9万 and 34567 yuan 3.4万, so a goal just
  // missed does not look reached.
  struct Case {
    int number;
    const char* progress;
  };
  // A goal passed reads as the goal.
  const Case cases[] = {{2, "佳品/极品"}, {3, "1250/2000"}, {4, "12/25"}, {5, "99.9万/100万"}, {6, "3.4万/1000万"}};
  auto* a = One<Achievement>(g);
  for (const Case& c : cases) EXPECT_EQ(a->ProgressText(c.number), c.progress) << c.number;
  int open = 0;
  for (const Meal* slot : g.engine().scene().FindAll<Meal>()) open += slot->isLock ? 0 : 1;
  ASSERT_LT(open, 5);
  EXPECT_EQ(a->ProgressText(1), std::to_string(open) + "/5");
  // Beyond the goal the text stops at 2000, and this becomes the one finished achievement behind
  // the 1/6 below.
  pa.capacityMax = 5000;
  EXPECT_EQ(a->ProgressText(3), "2000/2000");

  g.Frame();
  EXPECT_EQ(g.Text("Achievement.EntryButton"), "成就 1/6") << "the warehouse goal is reached";
  a->EnterAchievementPanel();
  g.Advance(0.4f);
  for (auto* item : g.engine().scene().FindAll<AchievementItem>())
    if (item->id == 4) {
      EXPECT_EQ(engine::LabelOf(item->Progress)->text, "进度 12/25");
    }
}

TEST(Achievements, ReachingOneForTheFirstTimeShowsANotice) {
  Game g;
  g.Ok("call Menu NewGame");
  g.Frame();
  PlayerAttribute::getInstance()->money = 10000000;
  g.Frame();
  g.Frame();
  bool announced = false;
  for (auto* n : g.engine().scene().FindAll<ui::Notices>()) announced = announced || n->current == "达成成就：千万富翁";
  EXPECT_TRUE(announced);
}

}  // namespace
