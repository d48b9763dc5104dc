// The day clock: day changes, what each new day brings, the labels and the debug key.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "calendar/date.h"
#include "scene/main_scene.h"
#include "support/asset_files.h"
#include "support/game_fixture.h"

namespace {

using testing_support::Game;

// Brings the day to its end; the next frame begins the next day.
void EndOfDay(Game& g) {
  const float refresh = g.Get("Date.refreshTime").get<float>();
  g.Ok("set Date.time " + std::to_string(refresh - 0.001f));
  g.Frame(1.0f / 60);
}

TEST(DayClock, NewGameReachesEventAndFestivalDaysInOrder) {
  Game g;
  // Every event day draws, so an id shows exactly when the clock asked for an event.
  g.Ok("set Event.eventPro 101");
  ASSERT_EQ(g.State()["day"], 1);

  EndOfDay(g);  // day 2
  EXPECT_EQ(g.State()["day"], 2);
  EXPECT_EQ(g.Get("Event.eventId"), 0);
  EXPECT_EQ(g.Get("CrazyThursday.buffID"), 0);

  EndOfDay(g);  // day 3: the first event draw
  EXPECT_EQ(g.State()["day"], 3);
  EXPECT_NE(g.Get("Event.eventId"), 0);
  EXPECT_EQ(g.Get("CrazyThursday.buffID"), 0);

  g.Ok("set Event.eventId 0");
  EndOfDay(g);  // day 4, Thursday: the festival buff is drawn, no event
  EXPECT_EQ(g.Text("Date.Week"), "星期四");
  EXPECT_EQ(g.Get("Event.eventId"), 0);
  const int buff = g.Get("CrazyThursday.buffID").get<int>();
  EXPECT_TRUE(buff == 1 || buff == 2) << buff;

  g.Ok("set CrazyThursday.isPlaying true");
  EndOfDay(g);  // day 5, Friday: the festival ends for everyone
  EXPECT_EQ(g.Text("Date.Week"), "星期五");
  EXPECT_EQ(g.Get("CrazyThursday.buffID"), 0);
  EXPECT_EQ(g.Get("CrazyThursday.isPlaying"), false);
}

TEST(DayClock, FestivalDrawsBothSetsOverManyThursdays) {
  Game g;
  bool seen[3] = {false, false, false};
  for (int week = 0; week < 20; ++week) {
    g.Ok("set PlayerAttribute.day 3");
    EndOfDay(g);
    const int buff = g.Get("CrazyThursday.buffID").get<int>();
    ASSERT_TRUE(buff == 1 || buff == 2) << buff;
    seen[buff] = true;
  }
  EXPECT_TRUE(seen[1] && seen[2]);
}

TEST(DayClock, OneLongFrameAdvancesExactlyOneDayAndDropsTheRest) {
  Game g;
  g.Ok("set Date.time 30");
  // Scale 60000 makes a third of a second of real time 20000 s of game time: over 160 days.
  g.Ok("key 5");
  g.Frame(1.0f / 60);  // the key sets the scale during this frame
  EXPECT_EQ(g.State()["day"], 1);
  g.Frame(1.0f / 3);
  EXPECT_EQ(g.State()["day"], 2);
  EXPECT_EQ(g.Get("Date.time"), 0.0);
  EXPECT_EQ(g.Text("Date.Day"), "第2天");
}

TEST(DayClock, TimeBeyondTheDayIsNotCarriedOver) {
  Game g;
  g.Ok("set Date.time 500");  // four days' worth on the clock
  g.Frame(1.0f / 60);
  EXPECT_EQ(g.State()["day"], 2);
  EXPECT_EQ(g.Get("Date.time"), 0.0);
  g.Frame(1.0f / 60);
  EXPECT_EQ(g.State()["day"], 2);
}

TEST(DayClock, BarFillsWithTheDay) {
  Game g;
  g.Ok("set Date.time 59.75");
  g.Frame(0.25f);
  // The bar is the day bar's fill image; the clock is at half of a 120 s day.
  EXPECT_FLOAT_EQ(g.Get("Date.time").get<float>(), 60.0f);
  auto* date = g.engine().scene().FindAll<Date>().at(0);
  ASSERT_NE(date->Full, nullptr);
  EXPECT_FLOAT_EQ(date->Full->Get<engine::Image>()->fillAmount, 0.5f);
}

TEST(DayClock, WeekdayLabelsFollowTheDayNumber) {
  Game g;
  EXPECT_EQ(g.Text("Date.Day"), "第1天");
  EXPECT_EQ(g.Text("Date.Week"), "星期一");
  g.Ok("set PlayerAttribute.day 6");
  EndOfDay(g);
  EXPECT_EQ(g.Text("Date.Day"), "第7天");
  EXPECT_EQ(g.Text("Date.Week"), "星期天");
  EndOfDay(g);
  EXPECT_EQ(g.Text("Date.Day"), "第8天");
  EXPECT_EQ(g.Text("Date.Week"), "星期一");
}

TEST(DayClock, WeekdayTextTable) {
  const struct {
    int day;
    const char* text;
  } cases[] = {{1, "星期一"}, {2, "星期二"}, {3, "星期三"},  {4, "星期四"},  {5, "星期五"}, {6, "星期六"},
               {7, "星期天"}, {0, "星期天"}, {14, "星期天"}, {12, "星期五"}, {-1, "星期六"}};
  for (const auto& c : cases) EXPECT_EQ(calendar::WeekdayText(c.day), c.text) << c.day;
}

TEST(DayClock, NewDayRenewsTheWheelSpinsAndDropsExtraOnes) {
  Game g;
  g.Ok("set PlayerAttribute.currntTurnTableTime 6");
  g.Ok("set PlayerAttribute.turnTableMaxTime 7");
  EndOfDay(g);
  EXPECT_EQ(g.State()["currntTurnTableTime"], 0);
  EXPECT_EQ(g.State()["turnTableMaxTime"], 5);
}

TEST(DayClock, DebugKeyMovesOnlyTheNumber) {
  Game g;
  g.Ok("set Event.eventPro 101");
  g.Ok("set PlayerAttribute.day 3");
  g.Ok("set PlayerAttribute.currntTurnTableTime 4");
  g.Ok("set Date.time 10");
  g.Ok("key D");
  g.Frame(1.0f / 60);
  EXPECT_EQ(g.State()["day"], 4);
  EXPECT_EQ(g.Text("Date.Week"), "星期四");
  EXPECT_EQ(g.Get("CrazyThursday.buffID"), 0);        // no festival draw
  EXPECT_EQ(g.State()["currntTurnTableTime"], 4);     // no renewal
  EXPECT_GT(g.Get("Date.time").get<float>(), 10.0f);  // the clock keeps running

  // The next real day change is day 5, a Friday, and ends the festival.
  g.Ok("set CrazyThursday.buffID 2");
  g.Ok("set CrazyThursday.isPlaying true");
  EndOfDay(g);
  EXPECT_EQ(g.State()["day"], 5);
  EXPECT_EQ(g.Get("CrazyThursday.buffID"), 0);
  EXPECT_EQ(g.Get("CrazyThursday.isPlaying"), false);
}

TEST(DayClock, RaisedTimeScaleRunsEveryDayChangeItCovers) {
  Game g;
  // Every event day draws and names the drawn event's condition in the log, once per ask.
  g.Ok("set Event.eventPro 101");
  g.Ok("set CrazyThursday.isPlaying true");
  g.Ok("key 2");  // scale 60: a 120 s day passes in 2 s of real time
  g.Frame(1.0f / 60);
  g.Advance(13.0f, 0.1f);  // 780 s of game time: six day changes, over days 3 to 7
  EXPECT_EQ(g.State()["day"], 7);
  int asks = 0;
  for (const auto& line : g.Ok("log"))
    if (line.get<std::string>().rfind("条件是", 0) == 0) ++asks;
  EXPECT_EQ(asks, 2);  // days 3 and 6
  // Day 4 drew a festival and day 5 ended it, with the join.
  EXPECT_EQ(g.Get("CrazyThursday.buffID"), 0);
  EXPECT_EQ(g.Get("CrazyThursday.isPlaying"), false);
}

TEST(DayClock, TheLastDayNumberStaysInsteadOfWrapping) {
  Game g;
  g.Ok("set PlayerAttribute.day 2147483646");
  EndOfDay(g);
  EXPECT_EQ(g.State()["day"], 2147483647);
  EndOfDay(g);  // a real day change at the top of the range
  EXPECT_EQ(g.State()["day"], 2147483647);
  EXPECT_EQ(g.Text("Date.Day"), "第2147483647天");
  EXPECT_EQ(g.Text("Date.Week"), "星期一");
  EXPECT_EQ(g.State()["currntTurnTableTime"], 0) << "the day's other steps still run";
  g.Ok("key D");
  g.Frame(1.0f / 60);
  EXPECT_EQ(g.State()["day"], 2147483647);
}

// A settings file whose day has no length is refused at start, naming the key, instead of
// turning the calendar over in every frame.
TEST(DayClock, ADayOfNoLengthIsRefusedAtStart) {
  namespace fs = std::filesystem;
  for (const double length : {0.0, -120.0, 0.5}) {
    testing_support::TempDir assets, data;
    testing_support::CopyShippedAssets(assets.path());
    testing_support::SetSetting(assets.path(), "Date.refreshTime", length);

    engine::EngineConfig cfg;
    cfg.assetsDir = assets.path();
    cfg.dataDir = data.path();
    engine::Engine eng(cfg);
    std::string err;
    ASSERT_TRUE(eng.OpenPrefs(err)) << err;
    scene::RegisterGame(eng);
    const bool built = eng.LoadSceneNow("Main", err);
    if (length > 0) {
      EXPECT_TRUE(built) << err;
    } else {
      EXPECT_FALSE(built) << "refreshTime " << length;
      EXPECT_NE(err.find("Date.refreshTime should be above 0"), std::string::npos) << err;
    }
  }
}

}  // namespace
