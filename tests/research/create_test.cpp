// Recipe research: the shown chance, the weighted draw, and the screen's three states.
#include <gtest/gtest.h>

#include <set>

#include "data/tables.h"
#include "economy/economy_helpers.h"
#include "research/create.h"
#include "research/progress.h"
#include "state/player_attribute.h"

using economy_test::Nth;
using testing_support::Game;

namespace {

// The expected figures fit 100 * S / (S + E + 1), rounded down, with S the summed candidate weight
// and E the empty weight. The fourth row gives 47500 / 496 = 95.7, shown as 95. The extra 1 keeps
// the chance below 100 and leaves the last row, where S and E are both 0, with a divisor.
TEST(ResearchOdds, WorkedFigures) {
  struct {
    int32_t emptyWeight, cookPoint;
    int64_t candidateWeight;
    int64_t empty;
    int32_t percent;
  } cases[] = {
      {40, 4, 60, 0, 98},                       // 6000 / 61
      {200, 5, 50, 150, 24},                    // 5000 / 201
      {0, 0, 100, 0, 99},                       // reads 99 though the draw always succeeds
      {20, 0, 475, 20, 95},  {20, 9, 0, 0, 0},  // nothing left to find
  };
  for (auto c : cases) {
    // Each cook point takes 10 off the empty weight, and the result stops at 0: 200 with 5 points
    // leaves 150, while 20 with 9 points would be -70 and gives 0.
    const int64_t e = research::EmptyWeight(c.emptyWeight, c.cookPoint);
    EXPECT_EQ(e, c.empty) << c.emptyWeight << " - 10 x " << c.cookPoint;
    EXPECT_EQ(research::ChancePercent(c.candidateWeight, e), c.percent) << "S=" << c.candidateWeight << " E=" << e;
  }
}

// The weights are summed in list order and the first candidate whose running sum is at least r
// wins. Here the sums are 25 and 50, so r = 25 still picks meal 4, r = 26 picks meal 6, and r = 51
// is past the end and gives 0, which stands for no meal.
TEST(ResearchOdds, TheWalkPicksTheFirstCandidateReachingR) {
  const std::vector<research::Candidate> two = {{4, 25}, {6, 25}};
  struct {
    int64_t r;
    int32_t meal;
  } picks[] = {{0, 4}, {1, 4}, {25, 4}, {26, 6}, {50, 6}, {51, 0}, {200, 0}};
  for (auto p : picks) EXPECT_EQ(research::PickMeal(two, p.r), p.meal) << "r=" << p.r;

  // E = 150, S = 50: of the 201 values of r, 51 find a meal.
  int winners = 0;
  // Both ends of the range count: r goes from 0 to S + E, which is why 0 to 50 makes 51 winners
  // and not 50.
  for (int64_t r = 0; r <= 200; ++r) winners += research::PickMeal(two, r) != 0;
  EXPECT_EQ(winners, 51);
  // E = 0, S = 60: every r finds a meal.
  const std::vector<research::Candidate> three = {{1, 20}, {12, 20}, {17, 20}};
  for (int64_t r = 0; r <= 60; ++r) EXPECT_NE(research::PickMeal(three, r), 0) << "r=" << r;
  // r = 0 yields the first candidate even when it weighs nothing.
  EXPECT_EQ(research::PickMeal({{9, 0}, {3, 10}}, 0), 9);
  EXPECT_EQ(research::PickMeal({}, 0), 0);
}

// Owns every ordinary meal except `open`, so exactly those are research candidates.
void OwnAllBut(const std::set<int32_t>& open) {
  // Meals are only added, never taken away, so a meal in `open` that the player already owns stays
  // owned and is no candidate.
  auto* pa = PlayerAttribute::getInstance();
  for (auto [id, meal] : LoadMealData::getInstance()->dbDictionary)
    if (!open.count(id) && !pa->meals.contains(id)) {
      pa->meals[id] = 0;
      pa->mealsCount[id] = 0;
    }
}

// The member order matters: `g` is built first, so the game exists before `pa` asks for the player
// instance. `create` and `bar` stay null if the screen or its bar is not found.
struct Lab {
  Game g;
  Create* create = nullptr;
  Progress* bar = nullptr;
  PlayerAttribute* pa = PlayerAttribute::getInstance();
  Lab() {
    g.Frame();
    create = Nth<Create>(g);
    // `create->Progress` is the field holding the bar's object, while the template argument is the
    // type of the component on it.
    if (create && create->Progress) bar = create->Progress->Get<Progress>();
  }
  void Start() {
    // The purse is set to the exact price, so whatever it held before is lost and a paid start
    // leaves 0.
    pa->money = create->CreateSpend;
    g.Ok("call Create CreateMeal");
  }
  // The extra half second carries the clock clearly past the end of the research, so the result
  // does not hang on how the 0.1 steps add up.
  void Finish() { g.Advance(bar->createTime + 0.5f, 0.1f); }
};

TEST(Research, TheScreenShowsTheChance) {
  struct {
    std::set<int32_t> open;
    int32_t emptyWeight, cookPoint;
    const char* label;
  } cases[] = {
      {{1, 12, 17}, 40, 4, "成功概率：98%"},
      {{4, 6}, 200, 5, "成功概率：24%"},
      {{}, 20, 0, "成功概率：0%"},
  };
  for (const auto& c : cases) {
    // Each case needs its own Lab because OwnAllBut only adds: a player kept from the first case
    // would already own meals 4 and 6.
    Lab lab;
    ASSERT_NE(lab.create, nullptr);
    OwnAllBut(c.open);
    lab.g.Ok("set Create.emptyWeight " + std::to_string(c.emptyWeight));
    lab.g.Ok("set PlayerAttribute.cookPoint " + std::to_string(c.cookPoint));
    lab.g.Frame();
    EXPECT_EQ(lab.g.Text("Create.Probability"), c.label);
  }
}

// One button command, CreateMeal, drives the whole cycle and acts by state: in 1 it pays and
// starts, in 2 it does nothing, in 3 it shows the result. ConfirmNewMeal then leads back to 1.
TEST(Research, ASuccessfulResearchFromPaymentToNewMeal) {
  Lab lab;
  ASSERT_NE(lab.bar, nullptr);
  OwnAllBut({1, 12, 17});
  lab.g.Ok("set Create.emptyWeight 40");
  lab.g.Ok("set PlayerAttribute.cookPoint 4");  // E = 0: the draw cannot fail
  lab.g.Frame();
  EXPECT_EQ(lab.g.Text("Create.CreateButtonText"), "研发");
  EXPECT_TRUE(lab.create->Probability->activeSelf());
  EXPECT_FALSE(lab.create->Progress->activeSelf());

  lab.pa->money = lab.create->CreateSpend - 1;
  // Earlier tips may still be listed, so the refusal is measured as one more than this count.
  const size_t tips = economy_test::TipTexts(lab.g).size();
  lab.g.Ok("call Create CreateMeal");
  ASSERT_EQ(economy_test::TipTexts(lab.g).size(), tips + 1);
  EXPECT_EQ(economy_test::TipTexts(lab.g).back(), "资金不足");
  EXPECT_EQ(lab.g.Get("Create.state"), 1);
  EXPECT_EQ(lab.pa->money, lab.create->CreateSpend - 1);

  lab.Start();
  EXPECT_EQ(lab.pa->money, 0);
  EXPECT_EQ(lab.g.Get("Create.state"), 2);
  lab.g.Frame();
  EXPECT_EQ(lab.g.Text("Create.CreateButtonText"), "研发中");
  EXPECT_FALSE(lab.create->Probability->activeSelf());
  EXPECT_TRUE(lab.create->Progress->activeSelf());
  lab.g.Ok("call Create CreateMeal");  // pressed while researching: nothing
  EXPECT_EQ(lab.g.Get("Create.state"), 2);

  // The two advances bracket the end of the research: still running half a second before
  // createTime, finished by half a second after it.
  lab.g.Advance(lab.bar->createTime - 0.5f, 0.1f);
  EXPECT_EQ(lab.g.Get("Create.state"), 2);
  lab.g.Advance(1.0f, 0.1f);
  EXPECT_EQ(lab.g.Get("Create.state"), 3);
  EXPECT_EQ(lab.g.Text("Create.CreateButtonText"), "收获");
  const int32_t meal = lab.g.Get("Create.mealId").get<int32_t>();
  EXPECT_TRUE(meal == 1 || meal == 12 || meal == 17) << meal;
  EXPECT_FALSE(lab.g.Shown("Create.NewMeal"));

  // Read after the draw but before the result is shown, because it is the showing that adds
  // successCompensate.
  const int32_t weightBefore = lab.create->emptyWeight;
  lab.g.Ok("call Create CreateMeal");
  lab.g.Advance(0.5f);
  EXPECT_TRUE(lab.g.Shown("Create.NewMeal"));
  const auto* record = LoadMealData::getInstance()->Find(meal);
  EXPECT_EQ(lab.g.Text("Create.NewMealDesc"),
            "恭喜你，研发成功！你研发出了<color=#666600>" + record->name + "</color>");
  EXPECT_EQ(lab.g.Text("Create.NewMealBuff"), "特性：" + record->buffDesc);
  EXPECT_TRUE(lab.create->NewMealTips->activeSelf());
  EXPECT_EQ(lab.create->emptyWeight, weightBefore + lab.create->successCompensate);
  lab.g.Ok("call Create CreateMeal");  // the result shown a second time earns nothing more
  EXPECT_EQ(lab.create->emptyWeight, weightBefore + lab.create->successCompensate);

  lab.g.Ok("call Create ConfirmNewMeal");
  lab.g.Advance(0.5f);
  EXPECT_FALSE(lab.g.Shown("Create.NewMeal"));
  EXPECT_EQ(lab.g.Get("Create.state"), 1);
  // The bar has to be back at zero, or the next research would start partly done.
  EXPECT_EQ(lab.bar->time, 0.0f);
  ASSERT_TRUE(lab.pa->meals.contains(meal));
  EXPECT_EQ(*lab.pa->meals.find(meal), 0);
  EXPECT_EQ(*lab.pa->mealsCount.find(meal), 0);
  EXPECT_EQ(lab.g.Text("Create.CreateButtonText"), "研发");
  // Two candidates of weight 20 are left and the success made the empty outcome heavier.
  const int64_t e = research::EmptyWeight(lab.create->emptyWeight, 4);
  EXPECT_GT(e, 0);
  EXPECT_EQ(lab.g.Text("Create.Probability"), "成功概率：" + std::to_string(research::ChancePercent(40, e)) + "%");
}

TEST(Research, AFailurePaysCookPointsOnce) {
  Lab lab;
  OwnAllBut({1, 12, 17});
  // With S = 60 only 61 of 1000000061 values of r would find a meal.
  lab.g.Ok("set Create.emptyWeight 1000000000");  // the draw all but surely misses
  const auto mealsBefore = lab.pa->meals.size();
  lab.Start();
  lab.Finish();
  ASSERT_EQ(lab.g.Get("Create.state"), 3);
  ASSERT_EQ(lab.g.Get("Create.mealId"), 0);
  lab.g.Ok("call Create CreateMeal");
  const int32_t pay = lab.create->failCompensate;
  EXPECT_EQ(lab.g.Text("Create.NewMealDesc"),
            "很遗憾，研发失败。但是你的厨艺提升了<color=#666600>" + std::to_string(pay) + "点</color>");
  EXPECT_EQ(lab.g.Text("Create.NewMealBuff"), "");
  EXPECT_FALSE(lab.create->NewMealTips->activeSelf());
  EXPECT_EQ(lab.pa->cookPoint, pay);
  lab.g.Ok("call Create CreateMeal");
  lab.g.Ok("call Create CreateMeal");
  EXPECT_EQ(lab.pa->cookPoint, pay) << "showing the result again pays nothing more";
  lab.g.Ok("call Create ConfirmNewMeal");
  EXPECT_EQ(lab.pa->meals.size(), mealsBefore);
  // A failure leaves the empty weight alone; it pays in cook points instead.
  EXPECT_EQ(lab.create->emptyWeight, 1000000000);

  // The next research pays again.
  lab.Start();
  // Payment is limited to once per research, not once per game, so a second miss brings the total
  // to twice `pay`.
  lab.Finish();
  lab.g.Ok("call Create CreateMeal");
  EXPECT_EQ(lab.pa->cookPoint, 2 * pay);
}

// With no candidates even r = 0 finds nothing, yet this is not treated as a failure: it has its
// own message, pays no cook points and leaves the empty weight unchanged.
TEST(Research, NothingLeftToFind) {
  Lab lab;
  OwnAllBut({});
  const int32_t weight = lab.create->emptyWeight;
  lab.Start();
  lab.Finish();
  ASSERT_EQ(lab.g.Get("Create.state"), 3);
  lab.g.Ok("call Create CreateMeal");
  EXPECT_EQ(lab.g.Text("Create.NewMealDesc"), "你已经掌握了所有小吃配方");
  EXPECT_EQ(lab.g.Text("Create.NewMealBuff"), "");
  EXPECT_FALSE(lab.create->NewMealTips->activeSelf());
  EXPECT_EQ(lab.pa->cookPoint, 0);
  EXPECT_EQ(lab.create->emptyWeight, weight);
  lab.g.Ok("call Create ConfirmNewMeal");
  EXPECT_EQ(lab.g.Get("Create.state"), 1);
}

TEST(Research, RewardDuringResearchDrawsOnTheNextFrame) {
  Lab lab;
  OwnAllBut({1, 12, 17});
  // An empty weight of 0 makes every r a winner, so the meal id below must be nonzero.
  lab.g.Ok("set Create.emptyWeight 0");
  lab.Start();
  lab.g.Advance(1.0f, 0.1f);
  lab.g.Ok("call Create ADComplete");
  // The reward fills the bar within the call itself; the draw is checked only after the following
  // frame.
  EXPECT_EQ(lab.create->Progress->Get<Progress>()->full->Get<engine::Image>()->fillAmount, 1.0f);
  lab.g.Frame();
  EXPECT_EQ(lab.g.Get("Create.state"), 3);
  EXPECT_NE(lab.g.Get("Create.mealId"), 0);
  lab.g.Frame();
  EXPECT_EQ(lab.g.Text("Create.CreateButtonText"), "收获");
}

// The meal id outlives ConfirmNewMeal, so a reward in state 1 jumps to state 3 with the old meal.
TEST(Research, RewardWhileIdleShowsThePreviousResultWithoutPayingAgain) {
  Lab lab;
  OwnAllBut({1, 12, 17});
  lab.g.Ok("set Create.emptyWeight 0");
  lab.Start();
  lab.Finish();
  lab.g.Ok("call Create CreateMeal");
  const int32_t meal = lab.g.Get("Create.mealId").get<int32_t>();
  ASSERT_NE(meal, 0);
  lab.g.Ok("call Create ConfirmNewMeal");
  // Taken after the first success has added its compensation, so any further rise would be a
  // second payment.
  const int32_t weight = lab.create->emptyWeight;
  // Values other than 0 are needed here, since a newly gained meal starts with 0 in both maps and
  // an overwrite would otherwise go unseen.
  lab.pa->meals[meal] = 2;  // sold well since
  lab.pa->mealsCount[meal] = 50;

  lab.g.Ok("call Create ADComplete");
  lab.g.Frame();
  EXPECT_EQ(lab.g.Get("Create.state"), 3);
  EXPECT_EQ(lab.g.Get("Create.mealId"), meal) << "no draw outside research";
  lab.g.Ok("call Create CreateMeal");
  EXPECT_EQ(lab.create->emptyWeight, weight);
  lab.g.Ok("call Create ConfirmNewMeal");
  EXPECT_EQ(*lab.pa->meals.find(meal), 2) << "an owned meal keeps its level";
  EXPECT_EQ(*lab.pa->mealsCount.find(meal), 50);
}

}  // namespace
