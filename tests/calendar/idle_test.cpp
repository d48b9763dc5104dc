// Idle mode: the replay of the time away at 100 times speed, its cap, and the summary after it.
#include <gtest/gtest.h>

#include "calendar/sleep_controller.h"
#include "support/game_fixture.h"

namespace {

using testing_support::Game;
using testing_support::GameOptions;
using testing_support::TempDir;

constexpr int64_t kLeft = 1700000000;

float Scale(Game& g) {
  return g.Ok("time")["timeScale"].get<float>();
}

void AwayFor(Game& g, int64_t seconds) {
  g.Ok("clock " + std::to_string(kLeft));
  g.Ok("pause");
  g.Ok("clock " + std::to_string(kLeft + seconds));
  g.Ok("resume");
}

TEST(Idle, ScreenStaysOn) {
  Game g;
  EXPECT_EQ(g.engine().screenSleepTimeout, -1);
}

TEST(Idle, ResumeBeforeAnyPauseChangesNothing) {
  Game g;
  g.Ok("clock " + std::to_string(kLeft));
  g.Ok("resume");
  EXPECT_EQ(Scale(g), 1.0f);
  EXPECT_FALSE(g.Shown("SleepController.Guaji"));
  g.Advance(1.0f);
  EXPECT_EQ(Scale(g), 1.0f);
  EXPECT_FALSE(g.Shown("SleepController.AwaySummary"));
}

TEST(Idle, ShortAbsenceReplaysAtHundredTimesThenReturnsToNormal) {
  Game g;
  AwayFor(g, 30);
  EXPECT_EQ(Scale(g), 100.0f);
  EXPECT_TRUE(g.Shown("SleepController.Guaji"));
  g.Advance(0.25f, 0.01f);  // 25 s of game time
  EXPECT_EQ(Scale(g), 100.0f);
  g.Advance(0.06f, 0.01f);  // past 30 s
  EXPECT_EQ(Scale(g), 1.0f);
  EXPECT_FALSE(g.Shown("SleepController.Guaji"));
}

TEST(Idle, AGameThePlayerPausedReplaysNothingFromTheBackgroundOrFromAContinue) {
  TempDir dir;
  GameOptions options;
  options.dataDir = dir.path();
  float dayTime = 0;
  {
    Game g(options);
    g.Ok("call Menu NewGame");
    g.Advance(2);
    g.Ok("call Pause PauseGame");
    dayTime = g.Get("Date.time").get<float>();
    AwayFor(g, 600);
    EXPECT_EQ(Scale(g), 1.0f) << "no catch-up for a game that was not running";
    EXPECT_FALSE(g.Shown("SleepController.Guaji"));
    g.Advance(5);
    EXPECT_EQ(g.Get("Date.time").get<float>(), dayTime);
    g.Ok("clock " + std::to_string(kLeft));
    g.Ok("call SaveAndReload SaveData");
  }
  // Closed while paused and started an hour later: it continues paused, where it stood.
  Game g(options);
  g.Ok("clock " + std::to_string(kLeft + 3600));
  g.Ok("call Menu ContinueGame");
  EXPECT_TRUE(g.Ok("call Pause IsPaused").get<bool>());
  EXPECT_EQ(Scale(g), 1.0f);
  g.Advance(3);
  EXPECT_EQ(g.Get("Date.time").get<float>(), dayTime);
  g.Ok("call Pause ResumeGame");
  g.Advance(1);
  EXPECT_NEAR(g.Get("Date.time").get<float>(), dayTime + 1, 0.05f);
  EXPECT_FALSE(g.engine().prefs().HasKey("data.paused")) << "going on forgets the pause";
}

TEST(Idle, LongAbsenceIsCappedAtTwentyMinutesOfGameTime) {
  Game g;
  AwayFor(g, 2 * 3600);
  // Frames of a tenth of a real second are ten seconds of game time each.
  for (int i = 0; i < 119; ++i) g.Frame(0.1f);
  EXPECT_EQ(Scale(g), 100.0f) << "after 1190 s of game time";
  g.Frame(0.1f);
  g.Frame(0.1f);
  EXPECT_EQ(Scale(g), 1.0f) << "after 1210 s of game time";
  EXPECT_FALSE(g.Shown("SleepController.Guaji"));
  // 1200 s at 120 s a day: the calendar moved on ten days (each change drops its remainder,
  // which is nothing at whole ten-second frames).
  EXPECT_EQ(g.State()["day"], 11);
}

TEST(Idle, ClockSetBackEndsTheCatchUpAtOnce) {
  // From a moment to an earlier one; the last is from the end of the clock's range to its
  // start, whose difference does not fit in 64 bits (wrapped round it read as one second away).
  const std::pair<std::string, std::string> clocks[] = {
      {std::to_string(kLeft), std::to_string(kLeft - 500)},
      {"9223372036854775807", "-9223372036854775808"},
  };
  for (const auto& [left, back] : clocks) {
    SCOPED_TRACE(left + " -> " + back);
    Game g;
    g.Ok("clock " + left);
    g.Ok("pause");
    g.Ok("clock " + back);
    g.Ok("resume");
    EXPECT_EQ(Scale(g), 100.0f);
    g.Frame(1.0f / 60);
    EXPECT_EQ(Scale(g), 1.0f);
    EXPECT_FALSE(g.Shown("SleepController.Guaji"));
    g.Advance(0.5f);
    EXPECT_FALSE(g.Shown("SleepController.AwaySummary"));  // no absence to sum up
  }
}

TEST(Idle, LeavingAgainDuringACatchUpEndsItAtTheFirstScheduledEnd) {
  Game g;
  AwayFor(g, 100);         // ends after 100 s of game time
  g.Advance(0.5f, 0.01f);  // 50 s in
  g.Ok("clock " + std::to_string(kLeft + 1000));
  g.Ok("pause");
  g.Ok("clock " + std::to_string(kLeft + 1300));
  g.Ok("resume");           // a second end after 300 s more
  g.Advance(0.55f, 0.01f);  // past the first end
  EXPECT_EQ(Scale(g), 1.0f);
  EXPECT_FALSE(g.Shown("SleepController.Guaji"));
}

TEST(Idle, DebugKeysSetTheTimeScale) {
  Game g;
  const struct {
    const char* key;
    float scale;
  } cases[] = {{"1", 6}, {"2", 60}, {"3", 600}, {"5", 60000}, {"6", 600000}, {"0", 0}};
  for (const auto& c : cases) {
    g.Ok(std::string("key ") + c.key);
    g.Frame(0);
    EXPECT_EQ(Scale(g), c.scale) << "key " << c.key;
  }
  g.Ok("clock 1234567");
  g.Ok("key 4");
  g.Frame(0);
  bool logged = false;
  for (const auto& line : g.Ok("log")) logged = logged || line == "1234567";
  EXPECT_TRUE(logged);
}

TEST(Idle, ADebugKeyDuringACatchUpHoldsUntilTheCatchUpEnds) {
  Game g;
  AwayFor(g, 120);
  g.Ok("key 1");
  g.Frame(0.01f);  // the key takes effect in this frame
  EXPECT_EQ(Scale(g), 6.0f);
  EXPECT_TRUE(g.Shown("SleepController.Guaji"));
  int frames = 0;
  while (Scale(g) == 6.0f && frames++ < 10000) g.Frame(0.01f);
  // 1 s at scale 100, then 6 game seconds per real second: the end falls at 120 s of game time.
  EXPECT_EQ(Scale(g), 1.0f) << "the scheduled end sets normal speed, not the speed before the key";
  EXPECT_NEAR(g.engine().time().time, 120.0, 0.1);
  EXPECT_FALSE(g.Shown("SleepController.Guaji"));
}

int64_t Sales(const nlohmann::json& state) {
  int64_t n = 0;
  for (const auto& kv : state["mealsCount"]) n += kv[1].get<int64_t>();
  return n;
}

TEST(Idle, SummaryAfterTheCatchUpReportsWhatChanged) {
  Game g;
  g.Ok("call Menu NewGame");
  g.Ok("set PlayerAttribute.money 1000");
  AwayFor(g, 300);
  const nlohmann::json before = g.State();
  // Whatever happens meanwhile (the stalls sell on their own too) shows in the summary.
  g.Ok("set PlayerAttribute.money 4500");
  g.Ok("set PlayerAttribute.mealsCount [[5,30],[15,2],[20,3]]");
  int frames = 0;
  while (Scale(g) == 100.0f && frames++ < 10000) g.Frame(0.01f);
  ASSERT_EQ(Scale(g), 1.0f);
  const nlohmann::json after = g.State();
  EXPECT_EQ(after["day"].get<int>() - before["day"].get<int>(), 2);  // 300 s at 120 s a day
  const int64_t earned = after["money"].get<int64_t>() - before["money"].get<int64_t>();
  ASSERT_GE(earned, 3500);
  const std::string expected = "离开期间：赚了" + std::to_string(earned) + "元，卖出" +
                               std::to_string(Sales(after) - Sales(before)) + "份，过了2天";
  g.Advance(0.4f);
  EXPECT_TRUE(g.Shown("SleepController.AwaySummary"));
  EXPECT_EQ(g.Text("SleepController.AwaySummaryText"), expected);

  g.Ok("call SleepController HideAwaySummary");
  g.Advance(0.4f);
  EXPECT_FALSE(g.Shown("SleepController.AwaySummary"));
}

// Before a game is under way there is nothing of the player's to sum up, and a game restored
// during the replay must not be compared with the blank state the menu stood on.
TEST(Idle, ACatchUpWhileTheMenuIsUpShowsNoSummary) {
  for (bool continueMidway : {false, true}) {
    TempDir dir;
    {
      Game first(GameOptions{.dataDir = dir.path()});
      first.Ok("call Menu NewGame");
      first.Ok("set PlayerAttribute.money 50000");
      first.Advance(4.5f, 0.25f);  // one periodic save
    }
    Game g(GameOptions{.dataDir = dir.path()});
    AwayFor(g, 600);
    g.Advance(0.5f, 0.05f);
    if (continueMidway) g.Ok("call Menu ContinueGame");
    int frames = 0;
    while (Scale(g) == 100.0f && frames++ < 10000) g.Frame(0.05f);
    ASSERT_EQ(Scale(g), 1.0f);
    g.Advance(0.4f);
    EXPECT_FALSE(g.Shown("SleepController.AwaySummary")) << "continued midway: " << continueMidway;
    if (continueMidway) {
      EXPECT_GE(g.State()["money"].get<int>(), 50000) << "the saved game was restored";
    }
  }
}

// Two seconds behind another window that earned nothing is not news; a minute away, or any
// money or sale made meanwhile, is.
TEST(Idle, SummaryOnlyForAMinuteAwayOrForSomethingEarned) {
  const struct {
    const char* what;
    int64_t away;
    const char* meanwhile;  // a console line run during the replay, or none
    bool shown;
  } cases[] = {
      {"two seconds, nothing earned", 2, nullptr, false},
      {"59 seconds, nothing earned", 59, nullptr, false},
      {"a minute, nothing earned", 60, nullptr, true},
      {"two seconds with money earned", 2, "set PlayerAttribute.money 150", true},
      {"two seconds with a sale", 2, "set PlayerAttribute.mealsCount [[5,1],[15,0],[20,0]]", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Game g;
    g.Ok("call Menu NewGame");  // an empty warehouse: the stalls sell nothing by themselves
    AwayFor(g, c.away);
    if (c.meanwhile) g.Ok(c.meanwhile);
    int frames = 0;
    while (Scale(g) == 100.0f && frames++ < 10000) g.Frame(0.001f);
    ASSERT_EQ(Scale(g), 1.0f);
    g.Advance(0.4f);
    EXPECT_EQ(g.Shown("SleepController.AwaySummary"), c.shown);
  }
}

TEST(Idle, SummaryTextCases) {
  using calendar::AwaySnapshot;
  const struct {
    AwaySnapshot before, after;
    const char* text;
  } cases[] = {
      {{100, 5, 3}, {100, 5, 3}, "离开期间：赚了0元，卖出0份，过了0天"},
      {{100, 5, 3}, {2147483647, 40, 13}, "离开期间：赚了2147483547元，卖出35份，过了10天"},
      // Money spent (a purchase during the replay) and a sales count reset by an event.
      {{900, 50, 3}, {400, 20, 4}, "离开期间：花了500元，卖出0份，过了1天"},
  };
  for (const auto& c : cases) EXPECT_EQ(calendar::AwaySummaryText(c.before, c.after), c.text);
}

}  // namespace
