// The square's weekday gate and the Thursday food festival.
#include <gtest/gtest.h>

#include "data/tables.h"
#include "engine/ui.h"
#include "square/square.h"
#include "support/game_fixture.h"

namespace {

using testing_support::Game;

// The square's view as the navigation bar shows it (views are hidden by scaling to zero).
void ShowSquareView(Game& g) {
  g.engine().scene().FindAll<Square>().at(0)->node()->scale = {1, 1, 1};
}

// Whether an entry's 进入 is drawn as one that opens something today.
bool LooksOpen(Game& g, const std::string& entry) {
  auto* square = g.engine().scene().FindAll<Square>().at(0);
  engine::Node* enter = entry == "wheel" ? square->TurnTableEnter : square->CrazyThursdayEnter;
  auto* button = enter ? enter->Get<engine::Button>() : nullptr;
  EXPECT_NE(button, nullptr) << entry;
  return button && button->available;
}

std::string LastTip(Game& g) {
  nlohmann::json tips = g.Ok("tips");
  return tips.empty() ? std::string() : tips.back().get<std::string>();
}

TEST(SquareGate, EachActivityOpensOnlyOnItsDaysAndItsEntryIsGreyedOnTheOthers) {
  const struct {
    int day;
    bool wheel, festival;
  } cases[] = {{1, false, false}, {3, false, false}, {4, false, true},  {5, false, false}, {6, true, false},
               {7, true, false},  {8, false, false}, {11, false, true}, {14, true, false}};
  for (const auto& c : cases) {
    Game g;
    ShowSquareView(g);
    g.Ok("set PlayerAttribute.day " + std::to_string(c.day));
    g.Frame();
    EXPECT_EQ(LooksOpen(g, "wheel"), c.wheel) << "day " << c.day;
    EXPECT_EQ(LooksOpen(g, "festival"), c.festival) << "day " << c.day;
    // Each refusal adds one tip; an opened view adds none.
    g.Ok("call Square EnterTurnTable");
    g.Frame();
    EXPECT_EQ(g.Shown("Square.TurnTable"), c.wheel) << "day " << c.day;
    nlohmann::json tips = g.Ok("tips");
    EXPECT_EQ(tips.size(), c.wheel ? 0u : 1u) << "day " << c.day;
    g.Ok("call Square EnterCrazyThursday");
    g.Frame();
    EXPECT_EQ(g.Shown("Square.CrazyThursday"), c.festival) << "day " << c.day;
    nlohmann::json more = g.Ok("tips");
    EXPECT_EQ(more.size() - tips.size(), c.festival ? 0u : 1u) << "day " << c.day;
    for (const auto& t : more) EXPECT_EQ(t, "开放日期未到");
  }
}

int Entry(Game& g) {
  return g.Get("CrazyThursday.spend").get<int>();
}

void OpenFestival(Game& g) {
  ShowSquareView(g);
  g.Ok("set PlayerAttribute.day 4");
  g.Ok("call Square EnterCrazyThursday");
  g.Frame();
  ASSERT_TRUE(g.Shown("Square.CrazyThursday"));
}

TEST(Festival, JoiningTwiceChargesOnce) {
  Game g;
  OpenFestival(g);
  g.Ok("set PlayerAttribute.money " + std::to_string(Entry(g) + 4000));
  g.Ok("call CrazyThursday Play");
  EXPECT_EQ(LastTip(g), "成功参与美食节~！");
  EXPECT_EQ(g.State()["money"], 4000);
  EXPECT_EQ(g.Get("CrazyThursday.isPlaying"), true);
  g.Ok("call CrazyThursday Play");
  EXPECT_EQ(LastTip(g), "正在参与美食节");
  EXPECT_EQ(g.State()["money"], 4000);
  g.Frame();
  EXPECT_EQ(g.Text("CrazyThursday.PlayButton"), "参与中");
}

TEST(Festival, PriceIsTheLimit) {
  Game g;
  OpenFestival(g);
  g.Frame();
  EXPECT_EQ(g.Text("CrazyThursday.PlayButton"), "参与");
  ASSERT_GT(Entry(g), 0);
  g.Ok("set PlayerAttribute.money " + std::to_string(Entry(g) - 1));
  g.Ok("call CrazyThursday Play");
  EXPECT_EQ(LastTip(g), "资金不足");
  EXPECT_EQ(g.State()["money"], Entry(g) - 1);
  EXPECT_EQ(g.Get("CrazyThursday.isPlaying"), false);
  g.Ok("set PlayerAttribute.money " + std::to_string(Entry(g)));
  g.Ok("call CrazyThursday Play");
  EXPECT_EQ(g.State()["money"], 0);
  EXPECT_EQ(g.Get("CrazyThursday.isPlaying"), true);
}

TEST(Festival, BuffPicturesFollowTheDrawnSet) {
  Game g;
  OpenFestival(g);
  const struct {
    int buff;
    bool one, two;
  } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {0, false, false}};
  for (const auto& c : cases) {
    g.Ok("set CrazyThursday.buffID " + std::to_string(c.buff));
    g.Frame();
    EXPECT_EQ(g.Shown("CrazyThursday.Buff1"), c.one) << c.buff;
    EXPECT_EQ(g.Shown("CrazyThursday.Buff2"), c.two) << c.buff;
  }
  EXPECT_EQ(g.Text("CrazyThursday.Buff1"), "疯狂星期四·炸鸡狂欢");
}

TEST(Festival, ViewLeftOpenPastFridayStillTakesAJoin) {
  Game g;
  OpenFestival(g);
  g.Ok("set CrazyThursday.buffID 1");
  g.Ok("set Date.time 1000");
  g.Frame();  // day 5 begins: the festival is over, the view stays open
  EXPECT_EQ(g.State()["day"], 5);
  EXPECT_EQ(g.Get("CrazyThursday.buffID"), 0);
  EXPECT_TRUE(g.Shown("Square.CrazyThursday"));
  g.Ok("set PlayerAttribute.money " + std::to_string(Entry(g) + 500));
  g.Ok("call CrazyThursday Play");
  g.Frame();
  EXPECT_EQ(g.State()["money"], 500);
  EXPECT_EQ(g.Text("CrazyThursday.PlayButton"), "参与中");
  EXPECT_FALSE(g.Shown("CrazyThursday.Buff1"));
}

TEST(Festival, GetTodayBuffDrawsOneOfTheTwoSets) {
  Game g;
  bool seen[3] = {};
  for (int i = 0; i < 40; ++i) {
    g.Ok("call CrazyThursday GetTodayBuff");
    const int b = g.Get("CrazyThursday.buffID").get<int>();
    ASSERT_TRUE(b == 1 || b == 2) << b;
    seen[b] = true;
  }
  EXPECT_TRUE(seen[1] && seen[2]);
}

TEST(Festival, ExitAndOverGame) {
  Game g;
  OpenFestival(g);
  g.Ok("set CrazyThursday.buffID 2");
  g.Ok("set CrazyThursday.isPlaying true");
  g.Ok("call CrazyThursday OverGame");
  EXPECT_EQ(g.Get("CrazyThursday.buffID"), 0);
  EXPECT_EQ(g.Get("CrazyThursday.isPlaying"), false);
  g.Ok("call CrazyThursday Exit");
  g.Frame();
  EXPECT_FALSE(g.Shown("Square.CrazyThursday"));
}

}  // namespace

namespace {

using testing_support::Game;

TEST(FestivalBuff, JoinedSetAppliesUntilFriday) {
  // The first stall sells 鸡蛋灌饼 (5), neither grilled nor chicken: set 1 raises its price 20%
  // and, as the first stall, shortens its cycle 20%; set 2 shortens every cycle 20% and passes
  // it by otherwise (its grilled and second-stall buffs select other stalls).
  const struct {
    int set;
    float priceFactor;
  } cases[] = {{1, 1.2f}, {2, 1.0f}};
  for (const auto& c : cases) {
    Game g;
    g.Ok("call Sell RefreshAllMealAttribute");
    const int price = g.Get("Meal[0].price").get<int>();
    const float cycle = g.Get("Meal[0].cycle").get<float>();
    ASSERT_GT(price, 0);
    g.Ok("set PlayerAttribute.day 3");
    g.Ok("set Date.time 1000");
    g.Frame();  // Thursday: a set is drawn, but nothing applies before joining
    ASSERT_NE(g.Get("CrazyThursday.buffID"), 0);
    g.Ok("set CrazyThursday.buffID " + std::to_string(c.set));
    g.Ok("call Sell RefreshAllMealAttribute");
    EXPECT_EQ(g.Get("Meal[0].price"), price) << "set " << c.set;

    g.Ok("set PlayerAttribute.money " + std::to_string(Entry(g)));
    g.Ok("call CrazyThursday Play");
    EXPECT_EQ(g.Get("Meal[0].price"), static_cast<int>(c.priceFactor * static_cast<float>(price))) << "set " << c.set;
    EXPECT_NEAR(g.Get("Meal[0].cycle").get<float>(), cycle * 0.8f, 1e-4f) << "set " << c.set;

    g.Ok("set Date.time 1000");
    g.Frame();  // Friday
    EXPECT_EQ(g.Get("Meal[0].price"), price) << "set " << c.set;
    EXPECT_FLOAT_EQ(g.Get("Meal[0].cycle").get<float>(), cycle) << "set " << c.set;
  }
}

// A festival row pairs its targets with its buffs one by one; the targets set how many pairs
// there are, so a buff list that runs longer is fine and one that runs short is a table fault.
TEST(FestivalBuff, TheTargetListSetsTheNumberOfPairs) {
  // Set 1 on the first stall (鸡蛋灌饼): targets 1000 (every stall), 1005 (chicken) and 3001
  // (first stall) with buffs 3 (+20% price), 14 and 8 (-20% cycle).
  const struct {
    const char* buffId;
    float priceFactor, cycleFactor;
    bool fault;
  } cases[] = {{"3|14|8", 1.2f, 0.8f, false}, {"3|14|8|5|2", 1.2f, 0.8f, false}, {"3|14", 1.2f, 1.0f, true}};
  // The table outlives each game (the first game loads it): the shipped list goes back even
  // when a check fails.
  struct Restore {
    LoadCrazyData::CrazyData* row = nullptr;
    std::string shipped;
    ~Restore() {
      if (row) row->buffId = shipped;
    }
  } restore;
  for (const auto& c : cases) {
    Game g;
    auto* row = const_cast<LoadCrazyData::CrazyData*>(LoadCrazyData::getInstance()->Find(1));
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->buffTarget, "1000|1005|3001");
    if (!restore.row) {
      restore.shipped = row->buffId;
      restore.row = row;
    }
    row->buffId = c.buffId;
    g.Ok("call Sell RefreshAllMealAttribute");
    const int price = g.Get("Meal[0].price").get<int>();
    const float cycle = g.Get("Meal[0].cycle").get<float>();
    g.Ok("set CrazyThursday.buffID 1");
    g.Ok("set PlayerAttribute.money " + std::to_string(Entry(g)));
    g.Ok("call CrazyThursday Play");
    EXPECT_EQ(g.Get("Meal[0].price"), static_cast<int>(c.priceFactor * static_cast<float>(price))) << c.buffId;
    EXPECT_NEAR(g.Get("Meal[0].cycle").get<float>(), cycle * c.cycleFactor, 1e-4f) << c.buffId;
    bool logged = false;
    for (const auto& line : g.Ok("log"))
      logged = logged || line.get<std::string>().starts_with("error: Sell: festival 1");
    EXPECT_EQ(logged, c.fault) << c.buffId;
  }
}

}  // namespace
