// Redrawing only what changed: nothing when nothing changed, small regions for a filling bar,
// a moving tip or a node that came or went, and always the same pixels as a full redraw.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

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

// How many pixels two drawings of the same size differ in; the first few are named as failures,
// under `what`.
size_t Differing(const desktop::Offscreen& a, const desktop::Offscreen& b, const std::string& what) {
  const SDL_Surface* s = a.surface();
  size_t differ = 0;
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y) && ++differ <= 3) ADD_FAILURE() << what << ": differs at " << x << "," << y;
  return differ;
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
  // The bar spans x 170..370 on screen; its fill end moves from 230 to 240.
  fill->fillAmount = 0.35f;
  auto r = off.DrawChanges(root);
  ASSERT_FALSE(r.empty());
  EXPECT_TRUE(Covers(r, 235, 780));
  EXPECT_FALSE(Covers(r, 300, 780)) << "only the strip between the old and the new end changes";
  EXPECT_FALSE(Covers(r, 270, 180)) << "the label did not change";
  fill->fillAmount = 0.3501f;  // a hundredth of a pixel: nothing to see
  EXPECT_TRUE(off.DrawChanges(root).empty());
  fill->fillAmount = 1;
  r = off.DrawChanges(root);
  EXPECT_TRUE(Covers(r, 300, 780));
  EXPECT_TRUE(Covers(r, 368, 780));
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

// A figure popping in is drawn scaled. A change beside it that reaches into its place redraws it
// whole, not the part inside the change: a scaled copy cut at a region's edge samples its
// texture differently from one drawn entire, and the two pictures would part by a pixel's shade.
TEST_F(Changes, AScaledTextOrPictureTouchedByAChangeLooksAsDrawnWhole) {
  desktop::Offscreen full;
  ASSERT_TRUE(full.Open("", err)) << err;
  text->text = "+5280元";
  text->fontSize = 30;
  label->size = {140, 40};
  engine::Node* picture = root->AddChild("Picture");
  picture->position = {0, -150, 0};
  picture->size = {80, 80};
  picture->Add<engine::Picture>()->glyph = "🥟";
  engine::Node* spot = root->AddChild("Spot");
  spot->size = {16, 16};
  auto* paint = spot->Add<engine::Image>();
  paint->color = {30, 90, 200, 255};
  for (engine::Node* scaled : {label, picture}) {
    SCOPED_TRACE(scaled->name);
    scaled->scale = {1.25f, 1.25f, 1};
    // The spot sits over the right part of the scaled node.
    spot->position = {scaled->position.x + 40, scaled->position.y + 4, 0};
    off.DrawChanges(root);
    for (int step = 0; step < 6; ++step) {
      paint->color.g = static_cast<uint8_t>(90 + 25 * (step + 1));
      const auto r = off.DrawChanges(root);
      ASSERT_FALSE(r.empty());
      full.Draw(root);
      ASSERT_EQ(Differing(off, full, "step " + std::to_string(step)), 0u);
    }
    scaled->scale = {1, 1, 1};
  }
}

// A still screen looks up nothing for its labels frame after frame, yet keeps their textures:
// a redraw over a label after a long rest draws it from the cache, and a change after the rest
// is seen.
TEST_F(Changes, AnUnchangedLabelKeepsItsTextureThroughALongRest) {
  off.DrawChanges(root);
  const int64_t rasterised = off.scene().text().rasterised();
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(off.DrawChanges(root).empty()) << "frame " << i;
  bar->position = {0, -300, 0};  // over the label
  EXPECT_TRUE(Covers(off.DrawChanges(root), 270, 180));
  EXPECT_EQ(off.scene().text().rasterised(), rasterised) << "the label's text was rasterised again";
  for (int i = 0; i < 100; ++i) off.DrawChanges(root);
  text->text = "第2天";
  EXPECT_TRUE(Covers(off.DrawChanges(root), 270, 180));
}

// The items of two drawings are matched in order: one gone ahead of a label leaves the label's
// own change to be seen, and the screen is at rest again after.
TEST_F(Changes, ANodeGoneAheadOfAChangedLabelRepaintsBothPlaces) {
  off.DrawChanges(root);
  eng.scene().Destroy(bar);
  text->text = "第3天";
  const auto r = off.DrawChanges(root);
  EXPECT_TRUE(Covers(r, 270, 780)) << "where the bar was";
  EXPECT_TRUE(Covers(r, 270, 180)) << "the label";
  EXPECT_FALSE(Covers(r, 270, 480));
  EXPECT_TRUE(off.DrawChanges(root).empty());
  text->text = "第4天";
  EXPECT_TRUE(Covers(off.DrawChanges(root), 270, 180));
}

// A node that comes, is hidden or goes repaints its own place, not the screen: a tip popping
// up or a row added to a list leaves the rest of the picture alone.
TEST_F(Changes, AddedRemovedOrHiddenNodesRepaintOnlyTheirPlace) {
  off.DrawChanges(root);
  engine::Node* extra = root->AddChild("Extra");
  extra->position = {100, 100, 0};
  extra->size = {10, 10};
  extra->Add<engine::Image>();
  const SDL_Point where{270 + 100, 480 + 100};
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  const Step steps[] = {
      {"added", [] {}},
      {"hidden",
       [&] {
         extra->scale = {0, 0, 0};
       }},
      {"shown again",
       [&] {
         extra->scale = {1, 1, 1};
       }},
      {"switched off", [&] { extra->SetActive(false); }},
      {"switched on", [&] { extra->SetActive(true); }},
      {"destroyed", [&] { eng.scene().Destroy(extra); }},
  };
  for (const Step& step : steps) {
    step.change();
    const auto r = off.DrawChanges(root);
    EXPECT_TRUE(Covers(r, where.x, where.y)) << step.what;
    EXPECT_GT(Area(r), 0) << step.what;
    EXPECT_LE(Area(r), 20 * 20) << step.what << ": more than the node's own place";
    EXPECT_TRUE(off.DrawChanges(root).empty()) << step.what;
  }
}

TEST(ChangesInTheGame, RedrawingChangesGivesTheSamePixelsAsAFullRedraw) {
  // Two renderers watch the same game: five stalls selling through whole cycles, tips, a trip
  // to another view and back. One redraws only what changed each frame; the other draws
  // everything now and then, and the two pictures must agree to the pixel.
  testing_support::Game g;
  desktop::Offscreen incremental, full;
  std::string err;
  ASSERT_TRUE(incremental.Open("", err)) << err;
  ASSERT_TRUE(full.Open("", err)) << err;
  g.Ok("call Menu NewGame");
  for (int id = 1; id <= 8; ++id) g.Ok("call PlayerAttribute AddMaterial " + std::to_string(id) + " 200");
  const int meals[5] = {5, 15, 20, 15, 5};
  for (int i = 0; i < 5; ++i) {
    const std::string slot = "Meal[" + std::to_string(i) + "].";
    g.Ok("set " + slot + "isLock false");
    g.Ok("set " + slot + "isUnlocking false");
    g.Ok("set " + slot + "isEmpty false");
    g.Ok("set " + slot + "id " + std::to_string(meals[i]));
  }
  g.Ok("call Sell RefreshAllMealAttribute");
  int64_t partial = 0, nothing = 0, compared = 0;
  const int frames = 900;
  for (int i = 0; i < frames; ++i) {
    if (i % 200 == 10) g.Ok("call Tips ShowTips \"资金不足\"");
    if (i == 400) g.Ok("call ModuleViewManager EnterMarket");
    if (i == 430) g.Ok("call ModuleViewManager EnterSell");
    g.Frame(1.0f / 60);
    auto r = incremental.DrawChanges(g.engine().scene().root());
    partial += !r.empty() && Area(r) < 540 * 960 / 10;
    nothing += r.empty();
    if (i % 30 != 29) continue;
    full.Draw(g.engine().scene().root());
    ++compared;
    ASSERT_EQ(Differing(incremental, full, "frame " + std::to_string(i)), 0u);
  }
  EXPECT_EQ(compared, frames / 30);
  EXPECT_GT(partial + nothing, frames * 9 / 10) << "most frames should need a tenth of the screen or less";
}

// The wheel spinning, drawn the window's way at the window's size and at twice it: each frame
// redraws only the disc, starting from a kept copy of the ground and rim under it, and the
// picture agrees to the pixel with a full drawing, as it does once the result comes up over it.
TEST(ChangesInTheGame, ASpinningWheelRedrawnInPartsLooksAsDrawnWhole) {
  for (const float scale : {1.0f, 2.0f}) {
    testing_support::Game g;
    desktop::Offscreen incremental, full;
    std::string err;
    ASSERT_TRUE(incremental.Open("", err, 540, 960, scale)) << err;
    ASSERT_TRUE(full.Open("", err, 540, 960, scale)) << err;
    g.Ok("call Menu NewGame");
    g.Ok("set PlayerAttribute.day 6");
    g.Ok("call Date Refresh");
    g.Ok("set PlayerAttribute.money 98800");
    g.Ok("call ModuleViewManager EnterSquare");
    g.Ok("call Square EnterTurnTable");
    g.Advance(0.3f);
    incremental.DrawChanges(g.engine().scene().root());
    g.Ok("call Turntable Play");
    int64_t largest = 0;
    for (int i = 0; i < 420; ++i) {
      g.Frame(1.0f / 60);
      const int64_t area = Area(incremental.DrawChanges(g.engine().scene().root()));
      if (i > 0 && i < 280) largest = std::max(largest, area);  // turning, under the veil that came first
      if (i % 35 != 34) continue;
      full.Draw(g.engine().scene().root());
      ASSERT_EQ(Differing(incremental, full, "scale " + std::to_string(scale) + ", frame " + std::to_string(i)), 0u);
    }
    EXPECT_GT(incremental.scene().backdropsReused(), 200) << "scale " << scale;
    // The disc is 400 logical pixels across: a turned square's bounds would be up to 566.
    EXPECT_LT(largest, 420 * 420) << "scale " << scale;
  }
}

// Back after twenty minutes away: the catch-up runs at a hundred times, each new day's event is
// announced in a panel over the whole board, and a banner shows over it all along. A panel that
// opens is drawn over the screen as it was (the board's own changes drawn first, the banner
// again after), and the picture agrees to the pixel with a full drawing, as it does all along.
TEST(ChangesInTheGame, APanelOpeningOverTheBoardLooksAsDrawnWhole) {
  testing_support::Game g;
  desktop::Offscreen incremental, full;
  std::string err;
  ASSERT_TRUE(incremental.Open("", err)) << err;
  ASSERT_TRUE(full.Open("", err)) << err;
  g.Ok("call Menu NewGame");
  for (int id : {1, 2, 3, 5, 7}) g.Ok("call PlayerAttribute AddMaterial " + std::to_string(id) + " 300");
  g.Ok("set PlayerAttribute.capacityMax 2000");
  g.Ok("set PlayerAttribute.meals [[5,1],[15,0],[20,0],[1,0],[6,0]]");
  for (int i = 1; i < 5; ++i) {
    const std::string slot = "Meal[" + std::to_string(i) + "].";
    g.Ok("set " + slot + "isLock false");
    g.Ok("set " + slot + "isEmpty false");
    g.Ok("set " + slot + "id " + std::to_string(std::array{15, 20, 6, 1}[static_cast<size_t>(i - 1)]));
  }
  g.Ok("call Sell RefreshAllMealAttribute");
  g.Advance(2.0f);
  g.Ok("clock 1700000000");
  g.Ok("pause");
  g.Ok("clock 1700001200");
  g.Ok("resume");
  incremental.DrawChanges(g.engine().scene().root());
  int64_t overlays = 0;
  for (int i = 0; i < 900; ++i) {
    g.Frame(1.0f / 60);
    incremental.DrawChanges(g.engine().scene().root());
    const bool opened = incremental.scene().overlaysDrawn() > overlays;
    overlays = incremental.scene().overlaysDrawn();
    // Each panel as it opens, and once a second the board with its figures popping as the
    // catch-up adds to them.
    if (!opened && i % 60 != 59) continue;
    full.Draw(g.engine().scene().root());
    ASSERT_EQ(Differing(incremental, full, "frame " + std::to_string(i)), 0u);
  }
  EXPECT_GE(overlays, 2) << "the days' events and the summary at the end are announced in panels";
}

// Pictures take part in the change tracking like everything else: a stall board full of them
// where nothing moves presents nothing, and a picture that changes redraws its own box only.
TEST(ChangesInTheGame, APicturedBoardAtRestDrawsNothingAndANewPictureOnlyItsBox) {
  testing_support::Game g;
  desktop::Offscreen off;
  std::string err;
  ASSERT_TRUE(off.Open("", err)) << err;
  ASSERT_TRUE(off.picturesNote().empty()) << off.picturesNote();
  g.Ok("call Menu NewGame");
  g.Ok("set Date.refreshTime 1000000000");  // the day bar holds still
  for (int i = 0; i < 5; ++i) {
    const std::string slot = "Meal[" + std::to_string(i) + "].";
    g.Ok("set " + slot + "isLock false");
    g.Ok("set " + slot + "isEmpty false");
  }
  g.Ok("call Sell RefreshAllMealAttribute");  // five pictured stalls, all waiting for stock
  g.Advance(1.0f);
  off.DrawChanges(g.engine().scene().root());
  EXPECT_GT(off.scene().stats().pictures, 4);
  for (int i = 0; i < 30; ++i) {
    g.Frame(1.0f / 60);
    EXPECT_TRUE(off.DrawChanges(g.engine().scene().root()).empty()) << "frame " << i;
  }
  auto meals = g.engine().scene().FindAll<engine::Picture>();
  engine::Picture* picture = nullptr;
  for (auto* p : meals)
    if (p->node()->IsDrawn() && !p->glyph.empty()) picture = p;
  ASSERT_NE(picture, nullptr);
  picture->glyph = "🥟";
  const auto regions = off.DrawChanges(g.engine().scene().root());
  ASSERT_FALSE(regions.empty());
  const float side = std::max<float>(picture->node()->size.x, picture->node()->size.y) + 8;
  EXPECT_LE(Area(regions), static_cast<int64_t>(side * side));
}

}  // namespace
