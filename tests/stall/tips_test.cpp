// Floating tips: a copy of the template per message, backing shapes sized to the message,
// a one-second glide to the target, half a second of rest, then gone.
#include <gtest/gtest.h>

#include "stall/stall_helpers.h"
#include "ui/tips.h"

using namespace stall_test;
using testing_support::Game;

namespace {

::Tips* TheTips(Game& g) {
  engine::Node* n = g.engine().scene().FindWithTag("Tips");
  return n ? n->Get<::Tips>() : nullptr;
}

TEST(Tips, Utf16LengthCountsCodeUnits) {
  const std::pair<const char*, int32_t> cases[] = {
      {"", 0}, {"abc", 3}, {"资金不足", 4}, {"😀", 2}, {"a资😀", 4}, {"<color=#666600>熟练</color>", 25},
  };
  for (auto [text, units] : cases) EXPECT_EQ(Utf16Length(text), units) << text;
}

TEST(Tips, DebugKeyTShowsTheTestTip) {
  Game g;
  g.Ok("key T");
  g.Frame();
  EXPECT_EQ(LiveTips(g), std::vector<std::string>{"无骨香鸡柳的品质提升为<color=#666600>熟练</color>"});
}

TEST(Tips, BackingShapesAreSixtyWidePerCodeUnitMarkupIncluded) {
  Game g;
  ::Tips* tips = TheTips(g);
  ASSERT_NE(tips, nullptr);
  struct Case {
    const char* text;
    float width;
  };
  // A four-character name and the level-up words make 35 code units, 12 of them visible.
  const Case cases[] = {{"", 0}, {"资金不足", 240}, {"鸡蛋灌饼的品质提升为<color=#666600>熟练</color>", 2100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    tips->ShowTips(c.text);
    engine::Node* tip = tips->StartPos->child(tips->StartPos->childCount() - 1);
    ASSERT_NE(tip, nullptr);
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(tip->child(i)->size.x, c.width);
      EXPECT_EQ(tip->child(i)->size.y, 5.0f);
    }
    EXPECT_EQ(tip->child(2)->Get<engine::Label>()->text, c.text);
  }
}

TEST(Tips, GlidesOneSecondRestsHalfASecondAndIsRemoved) {
  Game g;
  ::Tips* tips = TheTips(g);
  ASSERT_NE(tips, nullptr);
  const engine::Vec3 target = tips->StartPos->InverseTransformPoint(tips->TargetPos->WorldPosition());
  tips->ShowTips("one");
  tips->ShowTips("two");
  engine::Node* first = tips->StartPos->child(0);
  engine::Node* second = tips->StartPos->child(1);
  g.Frame(0.25f);
  EXPECT_EQ(first->position.x, second->position.x);  // overlapping exactly, not queued
  EXPECT_EQ(first->position.y, second->position.y);
  EXPECT_NE(first->position.y, target.y);

  // Moving the target mid-glide does not change where these tips go.
  tips->TargetPos->position.y += 300;
  Frames(g, 3);  // 1 s
  EXPECT_FLOAT_EQ(first->position.x, target.x);
  EXPECT_FLOAT_EQ(first->position.y, target.y);
  Frames(g, 1);  // 1.25 s: resting
  EXPECT_EQ(LiveTips(g), (std::vector<std::string>{"one", "two"}));
  EXPECT_FLOAT_EQ(first->position.y, target.y);
  Frames(g, 1);  // 1.5 s: gone
  EXPECT_TRUE(LiveTips(g).empty());
  EXPECT_EQ(tips->StartPos->childCount(), 0u);
}

TEST(Tips, GameTimeRunsTheTipSoAHighTimeScaleShortensIt) {
  Game g;
  g.engine().time().timeScale = 100;
  TheTips(g)->ShowTips("快");
  g.Frame(0.02f);  // two game seconds in one frame: the glide completes
  g.Frame(0.02f);  // and the rest
  EXPECT_TRUE(LiveTips(g).empty());
}

}  // namespace
