// A waiting slot's material line through frames of rest: kept while nothing it shows moves,
// redrawn on the next frame when the stock of one of its materials or its recipe has changed,
// and put back with the next such change when something else wrote over the label.
#include <gtest/gtest.h>

#include "engine/ui.h"
#include "stall/stall_helpers.h"

using namespace stall_test;
using testing_support::Game;

namespace {

std::string Line(Meal* slot) {
  return testing_support::LabelText(slot->Material);
}

TEST(WaitingLine, FollowsStockRecipeAndOverwrittenTextAcrossRestingFrames) {
  Game g;
  Meal* slot = Slot(g, 0);
  ASSERT_NE(slot, nullptr);
  ASSERT_EQ(slot->spend, "1~1|5~1|7~1") << "the lines below are written for this recipe";
  auto* p = PlayerAttribute::getInstance();
  const std::string none = "[食材不足] 面粉*1 鸡蛋*1 葱花*1 ";
  const std::string flour = "[食材不足] <color=#A89484>面粉*1 </color>鸡蛋*1 葱花*1 ";
  Frames(g, 3);
  ASSERT_TRUE(slot->stop);
  EXPECT_EQ(Line(slot), none);

  // Each step changes one thing and the frame after it must show it; the rest frames between
  // must keep it.
  p->AddMaterial(1, 1);
  g.Frame();
  EXPECT_EQ(Line(slot), flour);
  Frames(g, 3);
  EXPECT_EQ(Line(slot), flour);
  p->SpendMaterial(1, 1);
  g.Frame();
  EXPECT_EQ(Line(slot), none);

  // A new recipe with as many materials and the same marks (all short) is still a new line.
  g.Ok("set Meal[0].spend \"1~2|5~1|7~3\"");
  g.Frame();
  EXPECT_EQ(Line(slot), "[食材不足] 面粉*2 鸡蛋*1 葱花*3 ");
  // Stock that met the old amount but not the new one is not marked.
  p->AddMaterial(1, 1);
  g.Frame();
  EXPECT_EQ(Line(slot), "[食材不足] 面粉*2 鸡蛋*1 葱花*3 ");
  p->AddMaterial(1, 1);
  g.Frame();
  EXPECT_EQ(Line(slot), "[食材不足] <color=#A89484>面粉*2 </color>鸡蛋*1 葱花*3 ");

  // Something else wrote over the label: the slot puts its line back with the next change to
  // the stock.
  engine::SetText(slot->Material, "");
  g.Frame();
  p->AddMaterial(7, 1);
  g.Frame();
  EXPECT_EQ(Line(slot), "[食材不足] <color=#A89484>面粉*2 </color>鸡蛋*1 葱花*3 ");

  // The new recipe is also what the slot checks and pays: all there, it sells and takes them.
  p->AddMaterial(5, 1);
  p->AddMaterial(7, 2);
  g.Frame();
  EXPECT_FALSE(slot->stop);
  EXPECT_EQ(Stock(1), 0);
  EXPECT_EQ(Stock(5), 0);
  EXPECT_EQ(Stock(7), 0);
  EXPECT_EQ(Line(slot), "面粉*2 鸡蛋*1 葱花*3 ");
}

}  // namespace
