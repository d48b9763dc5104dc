// Redrawing only what changed: nothing when nothing changed, small regions for a filling bar or
// a moving tip, everything when the scene changes shape, and always the same pixels as a full
// redraw.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/sdl/offscreen.h"
#include "support/game_fixture.h"

namespace {

int64_t Area(const std::vector<SDL_Rect>& rs) {
  int64_t a = 0;
  for (const auto& r : rs) a += int64_t{r.w} * r.h;
  return a;
}

bool Covers(const std::vector<SDL_Rect>& rs, int x, int y) {
  const SDL_Point p{x, y};
  for (const auto& r : rs)
    if (SDL_PointInRect(&p, &r)) return true;
  return false;
}

class Changes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(off.Open("", err)) << err;
    root = eng.scene().root();
    engine::Node* ground = root->AddChild("Ground");
    ground->size = {540, 960};
    ground->Add<engine::Image>();
    bar = root->AddChild("Bar");
    bar->position = {0, 300, 0};
    bar->size = {200, 20};
    fill = bar->Add<engine::Image>();
    fill->color = {200, 60, 30, 255};
    fill->fillHorizontal = true;
    fill->fillAmount = 0.3f;
    label = root->AddChild("Label");
    label->position = {0, -300, 0};
    label->size = {100, 40};
    text = label->Add<engine::Label>();
    text->text = "第1天";
  }
  engine::Engine eng;
  engine::Node *root = nullptr, *bar = nullptr, *label = nullptr;
  engine::Image* fill = nullptr;
  engine::Label* text = nullptr;
  desktop::Offscreen off;
  std::string err;
};

TEST_F(Changes, TheFirstDrawingIsWholeAndAnUnchangedSceneDrawsNothing) {
  auto first = off.DrawChanges(root);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(Area(first), 540 * 960);
  EXPECT_TRUE(off.DrawChanges(root).empty());
  EXPECT_TRUE(off.DrawChanges(root).empty());
}

TEST_F(Changes, AFillingBarRedrawsOnlyItsBar) {
  off.DrawChanges(root);
  fill->fillAmount = 0.35f;
  auto r = off.DrawChanges(root);
  ASSERT_FALSE(r.empty());
  EXPECT_TRUE(Covers(r, 270, 780));                        // the bar's middle
  EXPECT_LT(Area(r), 260 * 40) << "a bar's change should not repaint the screen";
  EXPECT_FALSE(Covers(r, 270, 180)) << "the label did not change";
}

TEST_F(Changes, AMovedNodeRepaintsWhereItWasAndWhereItIs) {
  off.DrawChanges(root);
  bar->position = {0, -100, 0};
  auto r = off.DrawChanges(root);
  EXPECT_TRUE(Covers(r, 270, 780));
  EXPECT_TRUE(Covers(r, 270, 380));
  EXPECT_LT(Area(r), 540 * 960 / 4);
}

TEST_F(Changes, TextChangesRepaintTheTextsWholeExtent) {
  off.DrawChanges(root);
  text->text = "第1234567天，今天生意兴隆";  // runs far past its 100 px node
  auto r = off.DrawChanges(root);
  EXPECT_TRUE(Covers(r, 270 - 120, 180));
  EXPECT_TRUE(Covers(r, 270 + 120, 180));
  text->color = {0, 128, 0, 255};
  EXPECT_TRUE(Covers(off.DrawChanges(root), 270, 180)) << "a colour change is a change";
}

TEST_F(Changes, AddedRemovedOrHiddenNodesRepaintEverything) {
  off.DrawChanges(root);
  engine::Node* extra = root->AddChild("Extra");
  extra->size = {10, 10};
  extra->Add<engine::Image>();
  EXPECT_EQ(Area(off.DrawChanges(root)), 540 * 960);
  extra->scale = {0, 0, 0};
  EXPECT_EQ(Area(off.DrawChanges(root)), 540 * 960);
  EXPECT_TRUE(off.DrawChanges(root).empty());
}

TEST(ChangesInTheGame, RedrawingChangesGivesTheSamePixelsAsAFullRedraw) {
  // Two renderers watch the same game for two seconds of selling, tips and a view switch: one
  // redraws only what changed each frame, the other draws everything once at the end.
  testing_support::Game g;
  desktop::Offscreen incremental, full;
  std::string err;
  ASSERT_TRUE(incremental.Open("", err)) << err;
  ASSERT_TRUE(full.Open("", err)) << err;
  g.Ok("call Menu NewGame");
  g.Ok("call PlayerAttribute AddMaterial 1 100");
  g.Ok("call PlayerAttribute AddMaterial 5 100");
  g.Ok("call PlayerAttribute AddMaterial 7 100");
  int64_t partial = 0, frames = 0;
  for (int i = 0; i < 120; ++i) {
    if (i == 10) g.Ok("call Tips ShowTips \"资金不足\"");
    if (i == 60) g.Ok("call ModuleViewManager EnterMarket");
    if (i == 70) g.Ok("call ModuleViewManager EnterSell");
    g.Frame(1.0f / 60);
    auto r = incremental.DrawChanges(g.engine().scene().root());
    partial += !r.empty() && Area(r) < 540 * 960 / 2;
    ++frames;
  }
  full.Draw(g.engine().scene().root());
  size_t differ = 0;
  for (int y = 0; y < 960; ++y)
    for (int x = 0; x < 540; ++x) differ += incremental.Pixel(x, y) != full.Pixel(x, y);
  EXPECT_EQ(differ, 0u);
  EXPECT_GT(partial, frames / 2) << "most frames should need only part of the screen";
}

}  // namespace
