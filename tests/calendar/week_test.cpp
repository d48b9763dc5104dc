// A week of play through the console: an event day, the festival joined on Thursday and ended
// on Friday, and the wheel's spins on the weekend.
#include <gtest/gtest.h>

#include "support/game_fixture.h"

namespace {

using testing_support::Game;

void NextDay(Game& g) {
  g.Ok("set Date.time 119.99");
  g.Frame(1.0f / 30);
}

std::string LastTip(Game& g) {
  nlohmann::json tips = g.Ok("tips");
  return tips.empty() ? std::string() : tips.back().get<std::string>();
}

// Spins the wheel once and closes whichever result panel opened; answers the money won.
int SpinOnce(Game& g) {
  const int before = g.State()["money"].get<int>();
  g.Ok("call Turntable Play");
  g.Advance(6.5f, 0.05f);
  for (int panel = 0; panel < 6; ++panel) g.Ok("call Turntable Reset " + std::to_string(panel));
  g.Advance(0.3f);
  const int won = g.State()["money"].get<int>() - before + g.Get("Turntable.spend").get<int>();
  // One prize of the wheel, paid once (a recipe prize pays nothing while dark meals remain).
  EXPECT_TRUE(won == 0 || won == 5000 || won == 10000 || won == 20000 || won == 50000) << won;
  return won;
}

TEST(Week, EventsFestivalAndWeekendSpins) {
  Game g;
  g.Ok("set Event.eventPro 101");
  // Enough for the festival's entry and every spin of the weekend, whatever they cost.
  constexpr int kMoney = 1000000;
  g.Ok("set PlayerAttribute.money " + std::to_string(kMoney));

  NextDay(g);  // day 2: nothing
  EXPECT_EQ(g.Get("Event.eventId"), 0);
  g.Ok("call Square EnterTurnTable");
  EXPECT_EQ(LastTip(g), "开放日期未到");

  NextDay(g);  // day 3: an event
  const int event = g.Get("Event.eventId").get<int>();
  EXPECT_NE(event, 0);

  NextDay(g);  // day 4: the festival
  EXPECT_EQ(g.Text("Date.Week"), "星期四");
  const int set = g.Get("CrazyThursday.buffID").get<int>();
  EXPECT_TRUE(set == 1 || set == 2);
  g.Ok("call Square EnterCrazyThursday");
  g.Ok("call CrazyThursday Play");
  EXPECT_EQ(LastTip(g), "成功参与美食节~！");
  EXPECT_EQ(g.State()["money"], kMoney - g.Get("CrazyThursday.spend").get<int>());
  g.Ok("call CrazyThursday Exit");

  NextDay(g);  // day 5: the festival is over
  EXPECT_EQ(g.Get("CrazyThursday.isPlaying"), false);
  EXPECT_EQ(g.Get("CrazyThursday.buffID"), 0);
  g.Ok("call Square EnterCrazyThursday");
  EXPECT_EQ(LastTip(g), "开放日期未到");

  NextDay(g);  // day 6, Saturday: a second event ask, and the wheel opens
  EXPECT_EQ(g.Text("Date.Week"), "星期六");
  EXPECT_NE(g.Get("Event.eventId"), 0);
  g.Ok("call Square EnterTurnTable");
  for (int spin = 0; spin < 5; ++spin) SpinOnce(g);
  EXPECT_EQ(g.State()["currntTurnTableTime"], 5);
  g.Frame();
  EXPECT_EQ(g.Text("Turntable.Time"), "5/5");
  const int money = g.State()["money"].get<int>();
  g.Ok("call Turntable Play");
  EXPECT_EQ(LastTip(g), "今日次数已用完");
  EXPECT_EQ(g.State()["money"], money);

  NextDay(g);  // day 7, Sunday: five new spins, the wheel still open
  EXPECT_EQ(g.Text("Date.Week"), "星期天");
  EXPECT_EQ(g.State()["currntTurnTableTime"], 0);
  SpinOnce(g);
  g.Frame();
  EXPECT_EQ(g.Text("Turntable.Time"), "1/5");
  g.Ok("call Turntable Exit");

  NextDay(g);  // day 8, Monday: the square is shut again
  EXPECT_EQ(g.Text("Date.Day"), "第8天");
  EXPECT_EQ(g.Text("Date.Week"), "星期一");
  g.Ok("call Square EnterTurnTable");
  EXPECT_EQ(LastTip(g), "开放日期未到");
}

}  // namespace
