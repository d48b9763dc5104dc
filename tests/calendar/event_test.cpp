// Random events: the weighted draw, the announcement, the pending state and the event's end.
#include <gtest/gtest.h>

#include <set>

#include "calendar/event.h"
#include "data/tables.h"
#include "research/progress.h"
#include "support/game_fixture.h"

namespace {

using testing_support::Game;

TEST(EventDraw, WeightedPickWalksRowsInOrder) {
  const std::vector<std::pair<int32_t, int32_t>> rows = {{11, 0}, {12, 3}, {13, 1}};
  const struct {
    int64_t d;
    int32_t id;
  } cases[] = {{0, 11}, {1, 12}, {2, 12}, {3, 12}, {4, 13}, {5, 0}};
  for (const auto& c : cases) EXPECT_EQ(calendar::PickEvent(rows, c.d), c.id) << "d = " << c.d;
  EXPECT_EQ(calendar::PickEvent({}, 0), 0);
  // A lone row of weight 0 still wins at d = 0, the only value d can take.
  EXPECT_EQ(calendar::PickEvent({{4, 0}}, 0), 4);
}

::Progress* Bar(Game& g) {
  return g.engine().scene().FindAll<Event>().at(0)->Progress->Get<::Progress>();
}

int ConditionLines(Game& g, const std::string& condition) {
  int n = 0;
  for (const auto& line : g.Ok("log"))
    if (line.get<std::string>() == "条件是" + condition) ++n;
  return n;
}

// Makes `id` the current event without a new draw and announces it.
void Announce(Game& g, int id) {
  g.Ok("set Event.eventPro 1");
  g.Ok("set Event.eventId " + std::to_string(id));
  g.Ok("call Event GetBuff");
}

TEST(EventDraw, ThresholdOfOneNeverDrawsAndAboveAHundredAlwaysDraws) {
  Game g;
  g.Ok("set Event.eventPro 1");
  for (int i = 0; i < 1000; ++i) g.Ok("call Event GetBuff");
  EXPECT_EQ(g.Get("Event.eventId"), 0);

  g.Ok("set Event.eventPro 101");
  for (int i = 0; i < 50; ++i) {
    g.Ok("set Event.eventId 0");
    g.Ok("call Event GetBuff");
    ASSERT_NE(g.Get("Event.eventId"), 0);
  }
}

TEST(EventDraw, EveryRowWithWeightCanBeDrawn) {
  Game g;
  g.Ok("set Event.eventPro 101");
  std::set<int> drawn;
  for (int i = 0; i < 600; ++i) {
    g.Ok("call Event GetBuff");
    drawn.insert(g.Get("Event.eventId").get<int>());
  }
  // Every event of the shipped table with a weight above zero comes up.
  std::set<int> weighted;
  for (auto [id, rec] : LoadEventlData::getInstance()->dbDictionary)
    if (rec.weight > 0) weighted.insert(id);
  ASSERT_GE(weighted.size(), 8u);
  EXPECT_EQ(drawn, weighted);
}

TEST(EventAnnouncement, OpensPanelIconAndBarThenEndsWithTheBar) {
  Game g;
  Announce(g, 3);  // 美食博主探店: favourable, 90 s, no condition
  EXPECT_EQ(ConditionLines(g, "0"), 1);
  g.Frame(1.0f / 60);
  EXPECT_EQ(g.Text("Event.EventPanelTips"), "4秒后自动关闭");
  g.Advance(0.4f);
  EXPECT_TRUE(g.Shown("Event.EventPanel"));
  EXPECT_EQ(g.Text("Event.EventPanelDesc"), "美食博主前来探店，所有摊位售价提高20%，持续90秒");
  EXPECT_TRUE(g.Shown("Event.EventIcon"));
  EXPECT_EQ(g.Text("Event.EventIconText"), "↑");
  EXPECT_TRUE(g.Shown("Event.Progress"));
  EXPECT_FLOAT_EQ(Bar(g)->createTime, 90.0f);

  g.Advance(5.0f);  // 5.4 s: the scheduled hide has run and its tween finished
  EXPECT_FALSE(g.Shown("Event.EventPanel"));
  EXPECT_EQ(g.Text("Event.EventPanelTips"), "0秒后自动关闭");
  EXPECT_EQ(g.Get("Event.eventId"), 3);

  g.Advance(84.0f, 0.1f);  // 89.4 s: still running
  EXPECT_EQ(g.Get("Event.eventId"), 3);
  g.Advance(1.0f, 0.1f);  // the bar fills and the event ends
  EXPECT_EQ(g.Get("Event.eventId"), 0);
  EXPECT_FALSE(g.Shown("Event.Progress"));
  EXPECT_FLOAT_EQ(Bar(g)->time, 0.0f);
  g.Advance(0.4f);
  EXPECT_FALSE(g.Shown("Event.EventIcon"));
}

TEST(EventAnnouncement, UnfavourableEventShowsDownArrow) {
  Game g;
  Announce(g, 1);
  g.Advance(0.4f);
  EXPECT_EQ(g.Text("Event.EventIconText"), "↓");
  EXPECT_FLOAT_EQ(Bar(g)->createTime, 60.0f);
}

TEST(EventAnnouncement, SecondAnnouncementKeepsTheFirstScheduledHide) {
  Game g;
  Announce(g, 4);
  g.Advance(3.0f);
  g.Ok("call Event GetBuff");  // re-announced: countdown and bar restart
  EXPECT_FLOAT_EQ(Bar(g)->time, 0.0f);
  g.Advance(2.5f);  // 5.5 s after the first announcement
  EXPECT_FALSE(g.Shown("Event.EventPanel"));
  EXPECT_NEAR(g.Get("Event.time").get<float>(), 2.5f, 0.05f);
}

TEST(EventAnnouncement, AnEventOfNeitherDirectionKeepsTheArrowShown) {
  Game g;
  LoadEventlData::EventData* record = LoadEventlData::getInstance()->dbDictionary.find(4);
  ASSERT_NE(record, nullptr);
  const int32_t type = record->type;
  record->type = 3;
  const struct {
    int id;
    const char* arrow;
  } announcements[] = {{1, "↓"}, {4, "↓"}, {3, "↑"}, {4, "↑"}};
  for (const auto& a : announcements) {
    Announce(g, a.id);
    EXPECT_EQ(g.Text("Event.EventIconText"), a.arrow) << "after event " << a.id;
  }
  record->type = type;  // the table lives for the whole run
}

TEST(EventPending, UnownedConditionMealKeepsTheEventUnannounced) {
  Game g;
  Announce(g, 5);  // 烤冷面走红 needs meal 7, which a new game does not own
  g.Advance(0.5f);
  EXPECT_EQ(g.Get("Event.eventId"), 5);
  EXPECT_EQ(ConditionLines(g, "7"), 1);
  EXPECT_FALSE(g.Shown("Event.EventPanel"));
  EXPECT_FALSE(g.Shown("Event.EventIcon"));
  EXPECT_FALSE(g.Shown("Event.Progress"));
  g.Advance(200.0f, 0.25f);  // no bar runs, so nothing ends it
  EXPECT_EQ(g.Get("Event.eventId"), 5);

  // Once the meal is owned, the next ask without a new draw announces it.
  g.Ok("set PlayerAttribute.meals [[5,0],[15,0],[20,0],[7,0]]");
  g.Ok("call Event GetBuff");
  g.Advance(0.4f);
  EXPECT_TRUE(g.Shown("Event.EventPanel"));
  EXPECT_TRUE(g.Shown("Event.Progress"));
  EXPECT_FLOAT_EQ(Bar(g)->createTime, 120.0f);
}

TEST(EventPending, ASavedPendingEventComesBackRunning) {
  testing_support::TempDir data;
  float lastFullTime = 0;
  {
    Game g({.dataDir = data.path()});
    lastFullTime = Bar(g)->createTime;
    Announce(g, 5);  // waits for meal 7
    ASSERT_FALSE(g.Shown("Event.Progress"));
    // One wall-clock second for both games: a second that ticks over between the save and the
    // continue would be replayed as time away and run the bar on.
    g.Ok("clock 1700000000");
    g.Ok("call SaveAndReload SaveData");
  }
  Game g({.dataDir = data.path()});
  g.Ok("clock 1700000000");
  g.Ok("call Menu ContinueGame");
  EXPECT_EQ(g.Get("Event.eventId"), 5);
  EXPECT_TRUE(g.Shown("Event.EventIcon"));
  EXPECT_TRUE(g.Shown("Event.Progress"));
  EXPECT_FALSE(g.Shown("Event.EventPanel")) << "a restore announces nothing";
  EXPECT_EQ(Bar(g)->time, 0.0f);
  EXPECT_EQ(Bar(g)->createTime, lastFullTime) << "the bar runs to its last full time, not the event's 120 s";
  g.Advance(lastFullTime - 0.5f, 0.1f);
  EXPECT_EQ(g.Get("Event.eventId"), 5);
  g.Advance(1.0f, 0.1f);
  EXPECT_EQ(g.Get("Event.eventId"), 0);
  EXPECT_FALSE(g.Shown("Event.Progress"));
}

TEST(EventDebugKeys, OdrawsAndPClearsTheIdButLeavesTheDisplay) {
  Game g;
  g.Ok("set Event.eventPro 101");
  g.Ok("key O");
  g.Frame();
  EXPECT_NE(g.Get("Event.eventId"), 0);

  Announce(g, 9);  // 60 s, no condition
  g.Advance(1.0f);
  g.Ok("key P");
  g.Frame();
  EXPECT_EQ(g.Get("Event.eventId"), 0);
  EXPECT_TRUE(g.Shown("Event.EventIcon"));
  EXPECT_TRUE(g.Shown("Event.Progress"));
  g.Advance(60.0f, 0.1f);  // the bar still runs out and ends the event as usual
  EXPECT_FALSE(g.Shown("Event.Progress"));
  g.Advance(0.4f);
  EXPECT_FALSE(g.Shown("Event.EventIcon"));
}

TEST(EventEnd, HiddenBarNeverEndsAnEvent) {
  Game g;
  // A hidden bar whose full time is 0 reads as full; it must not end "the event" each frame.
  Bar(g)->createTime = 0;
  g.Ok("set Event.eventId 2");
  g.Advance(1.0f);
  EXPECT_EQ(g.Get("Event.eventId"), 2);
}

TEST(EventDetail, OpensWithTheCurrentEventAndStaysShutWithoutOne) {
  Game g;
  g.Ok("call Event ShowEventDisplayPanel");
  g.Advance(0.4f);
  EXPECT_FALSE(g.Shown("Event.EventDisplayPanel"));

  Announce(g, 7);
  g.Ok("call Event ShowEventDisplayPanel");
  g.Advance(0.4f);
  EXPECT_TRUE(g.Shown("Event.EventDisplayPanel"));
  EXPECT_EQ(g.Text("Event.EventDisplayDesc"), LoadEventlData::getInstance()->Find(7)->desc);
  g.Ok("call Event HideEventDisplayPanel");
  g.Advance(0.4f);
  EXPECT_FALSE(g.Shown("Event.EventDisplayPanel"));
}

}  // namespace

namespace {

using testing_support::Game;

TEST(EventBuff, RunningEventBuffsTheStallsUntilItEnds) {
  Game g;
  g.Ok("call Sell RefreshAllMealAttribute");
  const int price = g.Get("Meal[0].price").get<int>();
  ASSERT_GT(price, 0);
  // 城管巡查: every stall's price down 10% for 60 s, applied as the announcement starts.
  g.Ok("set Event.eventPro 1");
  g.Ok("set Event.eventId 1");
  g.Ok("call Event GetBuff");
  EXPECT_EQ(g.Get("Meal[0].price"), static_cast<int>(0.9f * static_cast<float>(price)));
  g.Advance(61.0f, 0.1f);
  EXPECT_EQ(g.Get("Event.eventId"), 0);
  EXPECT_EQ(g.Get("Meal[0].price"), price);
}

TEST(EventBuff, PendingEventAppliesAtTheNextEvaluation) {
  Game g;
  // 烤冷面 (7, grilled) on the first stall; 街区烧烤节 (6) speeds grilled meals up by 30% but
  // waits for 烤羊肉串 (1), which the player does not own.
  g.Ok("set PlayerAttribute.meals [[5,0],[15,0],[20,0],[7,0]]");
  g.Ok("set Meal[0].id 7");
  g.Ok("call Sell RefreshAllMealAttribute");
  const float cycle = g.Get("Meal[0].cycle").get<float>();

  g.Ok("set Event.eventPro 1");
  g.Ok("set Event.eventId 6");
  g.Ok("call Event GetBuff");
  EXPECT_EQ(g.Get("Event.eventId"), 6);
  EXPECT_FLOAT_EQ(g.Get("Meal[0].cycle").get<float>(), cycle);  // not announced: no evaluation yet

  g.Ok("call Sell RefreshAllMealAttribute");  // e.g. a meal placed on a stall
  EXPECT_NEAR(g.Get("Meal[0].cycle").get<float>(), cycle * 0.7f, 1e-4f);
}

}  // namespace
