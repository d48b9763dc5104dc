// The lucky wheel: the sector table, its drawing under the pointer, spins and their limits, and
// the dark-meal prize.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui.h"
#include "square/square.h"
#include "square/turntable.h"
#include "support/game_fixture.h"

namespace {

using testing_support::Game;

// The square's view as the navigation bar shows it (views are hidden by scaling to zero).
void ShowSquareView(Game& g) {
  g.engine().scene().FindAll<Square>().at(0)->node()->scale = {1, 1, 1};
}

// A weekend day with the wheel open.
void OpenWheel(Game& g) {
  ShowSquareView(g);
  g.Ok("set PlayerAttribute.day 6");
  g.Ok("call Square EnterTurnTable");
  g.Frame();
  ASSERT_TRUE(g.Shown("Square.TurnTable"));
}

const char* PanelOf(int sector) {
  static const char* names[6] = {"NoGiftPanle", "Gift1Panel", "Gift2Panel", "Gift3Panel", "Gift4Panel", "Gift5Panel"};
  return names[sector];
}

int OpenPanels(Game& g) {
  int open = 0;
  for (int s = 0; s < 6; ++s) open += g.Shown(std::string("Turntable.") + PanelOf(s)) ? 1 : 0;
  return open;
}

TEST(WheelSectors, BoundariesPayTheTablePrize) {
  Game g;
  OpenWheel(g);
  // Owning every dark meal makes prize 5 the 100000 jackpot, so every sector pays money.
  g.Ok("set PlayerAttribute.meals [[5,0],[15,0],[20,0],[29,0],[30,0],[31,0],[32,0],[33,0]]");
  const struct {
    int angle;
    int sector;
    int money;
  } cases[] = {{0, 0, 0},        {108, 0, 0},      {109, 1, 5000},        {216, 1, 5000},  {217, 2, 10000},
               {288, 2, 10000},  {289, 3, 20000},  {324, 3, 20000},       {325, 4, 50000}, {345, 4, 50000},
               {346, 5, 100000}, {359, 5, 100000}, {3600 + 200, 1, 5000}, {-1, 5, 100000}};
  for (const auto& c : cases) {
    g.Ok("set PlayerAttribute.money 0");
    g.Ok("call Turntable Award " + std::to_string(c.angle));
    g.Advance(0.3f);
    EXPECT_EQ(g.State()["money"], c.money) << "angle " << c.angle;
    EXPECT_TRUE(g.Shown(std::string("Turntable.") + PanelOf(c.sector))) << "angle " << c.angle;
    EXPECT_EQ(OpenPanels(g), 1) << "angle " << c.angle;
    g.Ok("call Turntable Reset " + std::to_string(c.sector));
    g.Advance(0.3f);
    EXPECT_EQ(OpenPanels(g), 0);
  }
}

TEST(WheelSectors, SectorAndAngleTables) {
  const struct {
    int angle, sector;
  } sectors[] = {{0, 0},   {108, 0}, {109, 1}, {216, 1}, {217, 2}, {288, 2}, {289, 3},
                 {324, 3}, {325, 4}, {345, 4}, {346, 5}, {359, 5}, {360, 0}, {469, 1}};
  for (const auto& c : sectors) EXPECT_EQ(square::SectorOf(c.angle), c.sector) << c.angle;

  // A draw that would end 352..359 degrees round goes on 10 degrees.
  const struct {
    int raw, adjusted;
  } angles[] = {{3600 + 351, 3951}, {3600 + 352, 3962}, {3600 + 359, 3969}, {7199, 7209}, {3600, 3600}};
  for (const auto& c : angles) EXPECT_EQ(square::AdjustAngle(c.raw), c.adjusted) << c.raw;
  EXPECT_EQ(square::SectorOf(square::AdjustAngle(3600 + 352)), 0);  // lands at 2 degrees: nothing

  // Over the 360 equally likely raw angles: 117, 108, 72, 36, 21 and 6 land in each sector.
  int count[6] = {};
  for (int raw = 3600; raw < 3960; ++raw) ++count[square::SectorOf(square::AdjustAngle(raw))];
  const int expected[6] = {117, 108, 72, 36, 21, 6};
  for (int s = 0; s < 6; ++s) EXPECT_EQ(count[s], expected[s]) << "sector " << s;
}

// The disc's drawing: which drawn sector sits under the pointer (straight up, screen angle 90)
// once the disc has turned by `a` degrees counter-clockwise.
int DrawnSectorUnderPointer(const engine::Image& disc, int a) {
  double theta = std::fmod(90.0 - a, 360.0);
  if (theta < 0) theta += 360;
  double start = disc.wheelStart;
  for (size_t i = 0; i < disc.sectors.size(); ++i) {
    const double end = disc.sectors[i].endDegrees;
    // Is theta within [start, end) going counter-clockwise (angles taken round the circle)?
    double span = end - start, off = theta - start;
    while (span < 0) span += 360;
    while (off < 0) off += 360;
    while (off >= 360) off -= 360;
    if (off < span) return static_cast<int>(i);
    start = end;
  }
  return -1;
}

TEST(WheelDrawing, SectorUnderThePointerIsTheOneThatPays) {
  Game g;
  auto* wheel = g.engine().scene().FindAll<Turntable>().at(0);
  ASSERT_NE(wheel->Table, nullptr);
  const auto* disc = wheel->Table->Get<engine::Image>();
  ASSERT_NE(disc, nullptr);
  ASSERT_EQ(disc->shape, engine::Shape::Wheel);
  ASSERT_EQ(disc->sectors.size(), 6u);
  // Whole turns of the drawn sectors.
  EXPECT_FLOAT_EQ(disc->sectors.back().endDegrees - disc->wheelStart, 360.0f);

  // The caption of each drawn sector names its prize.
  const std::string captionOf[6] = {"谢谢参与", "5000元", "10000元", "20000元", "50000元", "大奖"};
  for (int a = 0; a < 360; ++a) {
    const int drawn = DrawnSectorUnderPointer(*disc, a);
    ASSERT_GE(drawn, 0) << a;
    EXPECT_EQ(disc->sectors[static_cast<size_t>(drawn)].caption, captionOf[square::SectorOf(a)]) << "angle " << a;
  }
}

TEST(WheelSpin, FullSpinTurnsRestsAndPaysTheLoggedSector) {
  Game g;
  OpenWheel(g);
  auto* wheel = g.engine().scene().FindAll<Turntable>().at(0);
  g.Ok("set PlayerAttribute.money 10000");
  const int price = g.Get("Turntable.spend").get<int>();
  g.Ok("call Turntable Play");
  EXPECT_EQ(g.State()["money"], 10000 - price);
  EXPECT_EQ(g.State()["currntTurnTableTime"], 1);
  EXPECT_TRUE(g.Shown("Turntable.Mask"));
  g.Advance(2.5f);
  EXPECT_GT(wheel->Table->rotationZ, 0.0f);
  EXPECT_EQ(OpenPanels(g), 0);
  g.Advance(2.6f);  // the rotation is over: the disc rests at the drawn angle for a second
  const float angle = wheel->Table->rotationZ;
  EXPECT_GE(angle, 3600.0f);
  EXPECT_LT(angle, 7210.0f);
  EXPECT_EQ(OpenPanels(g), 0);
  g.Advance(1.3f);
  EXPECT_EQ(OpenPanels(g), 1);

  // The final angle goes to the log; the open panel and the money match its sector.
  const int final = static_cast<int>(angle) % 360;
  bool logged = false;
  for (const auto& line : g.Ok("log")) logged = logged || line == std::to_string(final);
  EXPECT_TRUE(logged);
  const int sector = square::SectorOf(final);
  EXPECT_TRUE(g.Shown(std::string("Turntable.") + PanelOf(sector)));
  // A new game's warehouse is empty, so no stall sells meanwhile: only the prize moves money
  // (the recipe prize pays none while dark meals remain).
  EXPECT_EQ(g.State()["money"], 10000 - price + square::kSectorMoney[sector]);
  EXPECT_TRUE(g.Shown("Turntable.Mask"));

  g.Ok("call Turntable Reset " + std::to_string(sector));
  g.Advance(0.3f);
  EXPECT_EQ(wheel->Table->rotationZ, 0.0f);
  EXPECT_FALSE(g.Shown("Turntable.Mask"));
  EXPECT_EQ(OpenPanels(g), 0);
}

TEST(WheelSpin, RefusalsChangeNothing) {
  Game g;
  OpenWheel(g);
  g.Ok("set PlayerAttribute.money 199");
  g.Ok("call Turntable Play");
  EXPECT_EQ(g.Ok("tips").back(), "资金不足");
  EXPECT_EQ(g.State()["money"], 199);
  EXPECT_EQ(g.State()["currntTurnTableTime"], 0);
  EXPECT_FALSE(g.Shown("Turntable.Mask"));

  g.Ok("set PlayerAttribute.money 5000");
  g.Ok("set PlayerAttribute.currntTurnTableTime 5");
  g.Ok("call Turntable Play");
  EXPECT_EQ(g.Ok("tips").back(), "今日次数已用完");
  EXPECT_EQ(g.State()["money"], 5000);
  EXPECT_EQ(g.State()["currntTurnTableTime"], 5);

  // More used than allowed (a damaged save) is no spin either.
  g.Ok("set PlayerAttribute.currntTurnTableTime 6");
  g.Ok("call Turntable Play");
  EXPECT_EQ(g.State()["money"], 5000);
}

TEST(WheelSpin, MoneyEqualToThePriceAllowsTheSpin) {
  Game g;
  OpenWheel(g);
  g.Ok("set PlayerAttribute.money " + std::to_string(g.Get("Turntable.spend").get<int>()));
  g.Ok("call Turntable Play");
  EXPECT_EQ(g.State()["money"], 0);
  EXPECT_EQ(g.State()["currntTurnTableTime"], 1);
}

TEST(WheelSpin, AdvertSpinAfterTheDaysSpinsAreUsed) {
  Game g;
  OpenWheel(g);
  g.Ok("set PlayerAttribute.currntTurnTableTime 2");
  g.Frame();
  EXPECT_EQ(g.Text("Turntable.Time"), "2/5");
  EXPECT_FALSE(g.Shown("Turntable.ADTime"));
  g.Ok("set PlayerAttribute.currntTurnTableTime 5");
  g.Frame();
  EXPECT_EQ(g.Text("Turntable.Time"), "5/5");
  EXPECT_TRUE(g.Shown("Turntable.ADTime"));

  g.Ok("call Turntable ADtime");
  g.Frame();
  EXPECT_EQ(g.Text("Turntable.Time"), "5/6");
  EXPECT_FALSE(g.Shown("Turntable.ADTime"));
  g.Ok("set PlayerAttribute.money 50000");
  g.Ok("call Turntable Play");
  EXPECT_EQ(g.State()["currntTurnTableTime"], 6);
  EXPECT_EQ(g.State()["money"], 50000 - g.Get("Turntable.spend").get<int>());
}

TEST(WheelSpin, DebugKeySpins) {
  Game g;
  OpenWheel(g);
  g.Ok("set PlayerAttribute.money 50000");
  g.Ok("key W");
  g.Frame();
  EXPECT_EQ(g.State()["currntTurnTableTime"], 1);
  EXPECT_EQ(g.State()["money"], 50000 - g.Get("Turntable.spend").get<int>());
}

TEST(WheelPrize, DarkRecipesUntilNoneIsLeftThenTheJackpot) {
  Game g;
  OpenWheel(g);
  EXPECT_EQ(g.Text("Turntable.Gift5Intro"), "黑暗料理配方");
  EXPECT_EQ(g.Ok("call Turntable GetNotOwnedDarkMeal"), nlohmann::json::array({29, 30, 31, 32, 33}));

  // Four of the five dark meals owned: the recipe prize gives the last one.
  g.Ok("set PlayerAttribute.meals [[5,0],[15,0],[20,0],[29,1],[30,0],[32,2],[33,0]]");
  g.Ok("set PlayerAttribute.money 0");
  g.Ok("call Turntable Award 350");
  g.Advance(0.3f);
  EXPECT_TRUE(g.Shown("Turntable.Gift5Panel"));
  EXPECT_EQ(g.Text("Turntable.Gift5PanelDesc"),
            "欧皇附体！！解锁了黑暗料理配方————<color=#666600>臭豆腐冰淇淋</color>");
  EXPECT_EQ(g.State()["money"], 0);
  const nlohmann::json state = g.State();
  EXPECT_EQ(state["meals"].back(), nlohmann::json::array({31, 0}));       // owned at level 0
  EXPECT_EQ(state["mealsCount"].back(), nlohmann::json::array({31, 0}));  // with no sales
  EXPECT_EQ(g.Text("Turntable.Gift5Intro"), "100000元");
  EXPECT_EQ(g.Ok("call Turntable GetNotOwnedDarkMeal"), nlohmann::json::array());

  g.Ok("call Turntable Reset 5");
  g.Ok("call Turntable Award 346");
  g.Advance(0.3f);
  EXPECT_EQ(g.Text("Turntable.Gift5PanelDesc"), "欧皇附体！！获得了奖金<color=#666600>100000元</color>");
  EXPECT_EQ(g.State()["money"], 100000);
}

TEST(WheelPrize, PrizeMoneySaturates) {
  Game g;
  OpenWheel(g);
  g.Ok("set PlayerAttribute.money 2147480000");
  g.Ok("call Turntable Award 300");
  EXPECT_EQ(g.State()["money"], 2147483647);
}

TEST(WheelView, ExitLeavesTheWheel) {
  Game g;
  OpenWheel(g);
  g.Ok("call Turntable Exit");
  g.Frame();
  EXPECT_FALSE(g.Shown("Square.TurnTable"));
}

}  // namespace
