// What the screens do to show that something happened: the figure rising from a stall at each
// sale (one per stall while the game catches up at high speed), the figure over a bought offer,
// the level-up flash, the notices of a finished refit and a first achievement, and the market's
// guard against a click meant for an offer that a redraw has just replaced.
#include <gtest/gtest.h>

#include "economy/market.h"
#include "engine/engine.h"
#include "research/progress.h"
#include "stall/meal.h"
#include "state/player_attribute.h"
#include "support/game_fixture.h"
#include "support/scene_lookup.h"
#include "ui/feedback.h"

namespace {

using testing_support::Game;

using testing_support::Nth;

ui::RisingFigures* FiguresOf(engine::Node* holder) {
  return holder ? holder->Get<ui::RisingFigures>() : nullptr;
}

// The texts the figures under `holder` show now, oldest first.
std::vector<std::string> FigureTexts(engine::Node* holder) {
  std::vector<std::string> out;
  for (size_t i = 0; holder && i < holder->childCount(); ++i)
    if (auto* label = engine::LabelOf(holder->child(i))) out.push_back(label->text);
  return out;
}

// The first slot of a new game sells 鸡蛋灌饼 (16元, 8 s) from 面粉, 鸡蛋 and 葱花.
void StockFirstSlot(int32_t cycles) {
  auto* p = PlayerAttribute::getInstance();
  for (int32_t id : {1, 5, 7}) p->AddMaterial(id, cycles);
}

TEST(SaleFigures, EachSaleRisesFromItsStallAndFades) {
  Game g;
  StockFirstSlot(3);
  Meal* slot = Nth<Meal>(g);
  ASSERT_NE(slot, nullptr);
  g.Advance(8.1f, 0.1f);
  EXPECT_EQ(FigureTexts(slot->SaleFigures), std::vector<std::string>{"+16元"});
  engine::Node* figure = slot->SaleFigures->child(0);
  const float startY = figure->position.y;
  g.Advance(0.5f);
  EXPECT_LT(figure->position.y, startY) << "the figure rises";
  g.Advance(1.0f);
  EXPECT_TRUE(FigureTexts(slot->SaleFigures).empty()) << "and is gone a little after a second";
  g.Advance(7.0f, 0.1f);
  EXPECT_EQ(FigureTexts(slot->SaleFigures), std::vector<std::string>{"+16元"}) << "the next sale brings its own";
}

TEST(SaleFigures, TheCatchUpAfterAPauseFoldsEveryStallsSalesIntoOneFigure) {
  Game g;
  StockFirstSlot(100);
  Meal* slot = Nth<Meal>(g);
  ASSERT_NE(slot, nullptr);
  auto* figures = FiguresOf(slot->SaleFigures);
  ASSERT_NE(figures, nullptr);
  // Sales a fifth of a real second apart would join anyway; here only the catch-up joins them.
  figures->mergeWindow = 0;
  g.Frame();
  const int32_t before = PlayerAttribute::getInstance()->money;
  // Ten minutes away: replayed at a hundred times speed, some seventy sales of the first slot.
  g.Ok("clock 1700000000");
  g.Ok("pause");
  g.Ok("clock 1700000600");
  g.Ok("resume");
  for (int i = 0; i < 900 && g.Ok("time")["timeScale"].get<float>() > 1; ++i) g.Frame(1.0f / 60);
  ASSERT_EQ(g.Ok("time")["timeScale"].get<float>(), 1.0f) << "the catch-up should be over";
  const int32_t earned = PlayerAttribute::getInstance()->money - before;
  ASSERT_GT(earned, 16 * 20);
  // Whatever single sales may still be in flight at the end, the catch-up's own figure holds
  // nearly everything it earned.
  const std::vector<int64_t> amounts = figures->Amounts();
  ASSERT_FALSE(amounts.empty());
  int64_t total = 0;
  for (int64_t a : amounts) total += a;
  EXPECT_LE(amounts.size(), 2u);
  EXPECT_GE(amounts.front(), earned - 2 * 16);
  EXPECT_LE(total, earned);
  // Once the catch-up is over the figure rises and goes.
  g.Advance(2.0f);
  EXPECT_TRUE(figures->Amounts().empty());
}

TEST(LevelUp, TheCardFlashesAndTheCookPointsRiseFromIt) {
  Game g;
  auto* p = PlayerAttribute::getInstance();
  Meal* slot = Nth<Meal>(g);
  ASSERT_NE(slot, nullptr);
  ASSERT_FALSE(slot->levelCount.empty());
  p->mealsCount[5] = slot->levelCount[0] - 1;
  StockFirstSlot(2);
  auto* flash = slot->LevelFlash->Get<ui::Flash>();
  ASSERT_NE(flash, nullptr);
  EXPECT_FALSE(flash->playing());
  g.Advance(8.1f, 0.1f);
  ASSERT_EQ(p->meals[5], 1);
  EXPECT_TRUE(flash->playing());
  EXPECT_GT(slot->LevelFlash->Get<engine::Image>()->color.a, 0);
  EXPECT_EQ(FigureTexts(slot->CookFigures).size(), 1u);
  EXPECT_EQ(FigureTexts(slot->CookFigures).front().rfind("厨艺+", 0), 0u);
  g.Advance(1.0f);
  EXPECT_FALSE(flash->playing());
  EXPECT_EQ(slot->LevelFlash->Get<engine::Image>()->color.a, 0) << "at rest the flash is invisible";
}

TEST(Offers, ABuyRaisesTheCountBoughtOverTheOfferAndARefusalRaisesNothing) {
  Game g;
  g.Ok("call Menu NewGame");
  g.Advance(1.0f);
  Goods* offer = Nth<Goods>(g);
  ASSERT_NE(offer, nullptr);
  g.Ok("set PlayerAttribute.money " + std::to_string(offer->price * 10));
  g.Ok("call Goods[0] BuyTen");
  EXPECT_EQ(FigureTexts(offer->BoughtFigures), std::vector<std::string>{"+10"});
  g.Ok("call Goods[0] BuyOne");  // no money left
  EXPECT_EQ(FigureTexts(offer->BoughtFigures), std::vector<std::string>{"+10"});
}

// A redraw puts other offers where the old ones were: a click in the moment after it is not
// taken, and the redraw is seen (the offers flash).
TEST(Offers, ClicksRightAfterARedrawAreIgnoredAndTheOffersFlash) {
  Game g;
  g.Ok("call Menu NewGame");
  g.Advance(1.0f);
  g.Ok("set PlayerAttribute.money 100000");
  auto* market = Nth<Market>(g);
  ASSERT_NE(market, nullptr);
  auto* flash = market->RedrawFlash->Get<ui::Flash>();
  ASSERT_NE(flash, nullptr);
  EXPECT_FALSE(flash->playing());

  g.Ok("call Market Refresh");
  EXPECT_TRUE(flash->playing());
  g.Frame(0.1f);
  Goods* offer = Nth<Goods>(g);
  ASSERT_NE(offer, nullptr);
  auto* buyOne = offer->BuyOneButton->Get<engine::Button>();
  const int32_t money = PlayerAttribute::getInstance()->money;
  std::string err;
  EXPECT_TRUE(buyOne->Click(&err)) << err;
  EXPECT_EQ(PlayerAttribute::getInstance()->money, money) << "the click came too soon after the redraw";

  g.Advance(0.6f);
  EXPECT_FALSE(flash->playing());
  EXPECT_TRUE(buyOne->Click(&err)) << err;
  EXPECT_EQ(PlayerAttribute::getInstance()->money, money - offer->price) << "later clicks buy";

  // The guard counts real time: a catch-up at a hundred times speed does not shorten it.
  g.engine().time().timeScale = 100;
  g.Ok("call Market Refresh");
  g.Frame(0.1f);
  Goods* fresh = Nth<Goods>(g);
  const int32_t now = PlayerAttribute::getInstance()->money;
  EXPECT_TRUE(fresh->BuyOneButton->Get<engine::Button>()->Click(&err));
  EXPECT_EQ(PlayerAttribute::getInstance()->money, now);
  g.engine().time().timeScale = 1;
}

TEST(Notices, AFinishedRefitIsAnnouncedOnceAndNoticesTakeTurns) {
  Game g;
  g.Ok("set PlayerAttribute.money 100000");
  g.Ok("call Meal[2] ClickUnlock");
  auto* notices = Nth<ui::Notices>(g);
  ASSERT_NE(notices, nullptr);
  Meal* slot = Nth<Meal>(g, 2);
  g.Frame();
  EXPECT_TRUE(notices->current.empty()) << "not while the refit runs";
  auto* timer = slot->UnlockProgress->Get<Progress>();
  ASSERT_NE(timer, nullptr);
  g.Advance(timer->createTime + 0.5f, 0.25f);
  EXPECT_EQ(notices->current, "第3个摊位装修好了，可以放上小吃了");
  EXPECT_TRUE(g.Shown("Notices.Banner"));
  // Another notice waits for its turn, then takes the banner; then the banner goes.
  notices->Show("第二条");
  EXPECT_EQ(notices->waiting, std::vector<std::string>{"第二条"});
  g.Advance(notices->duration + 0.1f);
  EXPECT_EQ(notices->current, "第二条");
  g.Advance(notices->duration + 0.1f);
  EXPECT_TRUE(notices->current.empty());
  EXPECT_FALSE(g.Shown("Notices.Banner"));
}

TEST(Notices, AnAchievementIsAnnouncedWhenFirstReachedOnly) {
  Game g;
  auto* notices = Nth<ui::Notices>(g);
  ASSERT_NE(notices, nullptr);
  g.Ok("set PlayerAttribute.money 10000000");
  g.Frame();
  EXPECT_EQ(notices->current, "达成成就：千万富翁");
  g.Advance(notices->duration + 0.1f);
  EXPECT_TRUE(notices->current.empty());
  // A new game reaching it again, on a day the record already beats, says nothing.
  g.Ok("set PlayerAttribute.day 9");
  g.Frame();
  EXPECT_TRUE(notices->current.empty());
}

}  // namespace
