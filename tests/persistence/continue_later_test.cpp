// A game closed and continued later: the time between its last save and the continue is
// replayed as a return from the background, and what the save keeps beside the document (the
// time of the save, the research result's paid flag) comes back with it.
#include <gtest/gtest.h>

#include <string>

#include "calendar/sleep_controller.h"
#include "persistence/save_and_reload.h"
#include "support/game_fixture.h"

namespace {

using nlohmann::json;
using testing_support::Game;
using testing_support::GameOptions;
using testing_support::TempDir;

constexpr int64_t kClosed = 1700000000;

int64_t Sales(const json& state) {
  int64_t n = 0;
  for (const auto& kv : state["mealsCount"]) n += kv[1].get<int64_t>();
  return n;
}

// A new game whose first stall sells for a long while: plenty of money and of every material
// the starting meal needs. Saved at `savedAt` on the wall clock, then closed (quit saves
// nothing). Answers the state the save holds.
json PlayAndClose(const std::string& dataDir, int64_t savedAt) {
  Game g(GameOptions{.dataDir = dataDir});
  g.Ok("call Menu NewGame");
  g.Ok("set PlayerAttribute.money 10000000");
  g.Ok("set PlayerAttribute.capacityMax 5000");
  for (int i = 0; i < 10; ++i) {
    // Ten hundreds of each material on offer: more than twenty minutes of selling.
    const int id = g.Get("Goods[" + std::to_string(i) + "].id").get<int>();
    if (id == 1 || id == 5 || id == 7)
      for (int k = 0; k < 10; ++k) g.Ok("call Goods[" + std::to_string(i) + "] BuyOneHundred");
  }
  g.Advance(2.0f, 0.1f);
  g.Ok("clock " + std::to_string(savedAt));
  g.Ok("call SaveAndReload SaveData");
  json saved = g.State();
  g.Advance(1.0f, 0.1f);  // played on a little after the last save: that is lost, as always
  return saved;
}

TEST(ContinueLater, AnHourAwayEarnsTheCappedTwentyMinutes) {
  TempDir dir;
  const json saved = PlayAndClose(dir.path(), kClosed);

  Game g(GameOptions{.dataDir = dir.path()});
  EXPECT_EQ(g.Ok("prefs")[SaveAndReload::kSavedAtKey], std::to_string(kClosed));
  g.Ok("clock " + std::to_string(kClosed + 3600));
  g.Ok("call Menu EnterContinueGamePanel");
  const json restored = g.State();
  EXPECT_EQ(restored["money"], saved["money"]);
  EXPECT_EQ(g.TimeScale(), SleepController::kCatchUpScale);
  EXPECT_TRUE(g.Shown("SleepController.Guaji"));

  // Frames of a hundredth of a real second are one second of game time each.
  const double start = g.engine().time().time;
  int frames = 0;
  while (g.TimeScale() != 1.0f && frames++ < 100000) g.Frame(0.01f);
  const double replayed = g.engine().time().time - start;
  EXPECT_NEAR(replayed, static_cast<double>(SleepController::kMaxCatchUpSeconds), 1.0);
  EXPECT_FALSE(g.Shown("SleepController.Guaji"));

  const json after = g.State();
  const float day = g.Get("Date.refreshTime").get<float>();
  EXPECT_GE(after["day"].get<int>() - restored["day"].get<int>(),
            static_cast<int>(SleepController::kMaxCatchUpSeconds / day) - 1);
  // The first stall sold through the whole replay: a sale per cycle, give or take the one in
  // progress and the moment each frame's overshoot is dropped.
  const float cycle = g.Get("Meal[0].cycle").get<float>();
  const int64_t sold = Sales(after) - Sales(restored);
  EXPECT_GE(sold, static_cast<int64_t>(replayed / (cycle + 1.0f)) - 1);
  EXPECT_GT(after["money"].get<int64_t>(), restored["money"].get<int64_t>());

  g.Advance(0.4f);
  EXPECT_TRUE(g.Shown("SleepController.AwaySummary"));
  const std::string want =
      "离开期间：赚了" + std::to_string(after["money"].get<int64_t>() - restored["money"].get<int64_t>()) + "元，卖出" +
      std::to_string(sold) + "份，过了" + std::to_string(after["day"].get<int>() - restored["day"].get<int>()) + "天";
  EXPECT_EQ(g.Text("SleepController.AwaySummaryText"), want);
}

TEST(ContinueLater, NoTimeToReplayWithoutAnAbsence) {
  struct Case {
    const char* what;
    bool keepTime;
    std::string savedAt;  // written over the saved time when not empty
    int64_t continuedAt;
  } cases[] = {
      {"the clock was set back", true, "", kClosed - 3600},
      {"continued the same second", true, "", kClosed},
      {"a save without its time", false, "", kClosed + 3600},
      {"a time that is not a number", true, "12:00", kClosed + 3600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const json saved = PlayAndClose(dir.path(), kClosed);
    Game g(GameOptions{.dataDir = dir.path()});
    if (!c.keepTime) g.Ok(std::string("prefs-delete ") + SaveAndReload::kSavedAtKey);
    if (!c.savedAt.empty()) g.Ok(std::string("prefs-set ") + SaveAndReload::kSavedAtKey + " \"" + c.savedAt + "\"");
    g.Ok("clock " + std::to_string(c.continuedAt));
    g.Ok("call Menu EnterContinueGamePanel");
    EXPECT_EQ(g.State()["money"], saved["money"]) << "the game was restored";
    EXPECT_EQ(g.TimeScale(), 1.0f);
    EXPECT_FALSE(g.Shown("SleepController.Guaji"));
    g.Advance(1.0f, 0.1f);
    EXPECT_FALSE(g.Shown("SleepController.AwaySummary"));
  }
}

TEST(ContinueLater, ANewGameForgetsTheTimeAndTheFlag) {
  TempDir dir;
  PlayAndClose(dir.path(), kClosed);
  Game g(GameOptions{.dataDir = dir.path()});
  ASSERT_TRUE(g.Ok("prefs").contains(SaveAndReload::kResearchPaidKey));
  g.Ok("call Menu NewGame");
  const json prefs = g.Ok("prefs");
  EXPECT_FALSE(prefs.contains(SaveAndReload::kSavedAtKey));
  EXPECT_FALSE(prefs.contains(SaveAndReload::kResearchPaidKey));
}

// A research result shown (and so paid), saved, and shown again after a continue pays once;
// only a save that lacks the flag (one from before it was kept) pays again, as it always did.
TEST(ContinueLater, AShownResearchResultDoesNotPayAgain) {
  for (bool flagKept : {true, false}) {
    SCOPED_TRACE(flagKept ? "flag kept" : "flag missing");
    TempDir dir;
    int emptyWeightAfterShow = 0;
    int successCompensate = 0;
    {
      Game g(GameOptions{.dataDir = dir.path()});
      g.Ok("call Menu NewGame");
      g.Ok("set PlayerAttribute.money 10000000");
      g.Ok("set Create.emptyWeight 0");  // with no empty weight the draw always finds a meal
      successCompensate = g.Get("Create.successCompensate").get<int>();
      ASSERT_GT(successCompensate, 0);
      g.Ok("call Create CreateMeal");
      g.Ok("call Create ADComplete");
      g.Frame();
      ASSERT_EQ(g.Get("Create.state"), 3);
      ASSERT_NE(g.Get("Create.mealId"), 0);
      g.Ok("call Create CreateMeal");  // the result panel: the success raises the empty weight
      emptyWeightAfterShow = g.Get("Create.emptyWeight").get<int>();
      ASSERT_EQ(emptyWeightAfterShow, successCompensate);
      g.Ok("call SaveAndReload SaveData");
      EXPECT_EQ(g.Ok("prefs")[SaveAndReload::kResearchPaidKey], 1);
    }
    Game g(GameOptions{.dataDir = dir.path()});
    if (!flagKept) g.Ok(std::string("prefs-delete ") + SaveAndReload::kResearchPaidKey);
    g.Ok("call Menu EnterContinueGamePanel");
    ASSERT_EQ(g.Get("Create.state"), 3);
    ASSERT_EQ(g.Get("Create.emptyWeight"), emptyWeightAfterShow);
    g.Ok("call Create CreateMeal");
    EXPECT_EQ(g.Get("Create.emptyWeight").get<int>(), emptyWeightAfterShow + (flagKept ? 0 : successCompensate));
  }
}

}  // namespace
