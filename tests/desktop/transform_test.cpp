// The renderer's and the click test's transforms agree with the engine's nodes, and a click
// finds the button the player sees on top.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/engine.h"
#include "engine/sdl/transform.h"

namespace {

using desktop::Affine;
using desktop::FindButtonAt;

// Checks that FindButtonAt picks the button the node tree puts under a screen point. Most tests
// build a small tree with Add and probe it with Hit, which turns the found button into its node;
// the first one compares a chain of Affine matrices with the engine's own TransformPoint instead.
// The screen is taken as 540 by 960, so (270, 480) is the root's origin. Siblings are added back
// to front, and the later one is expected to win a click.
class Clicks : public ::testing::Test {
 protected:
  engine::Node* Add(engine::Node* parent, const char* name, engine::Vec3 pos, engine::Vec2 size, bool button = true) {
    engine::Node* n = parent->AddChild(name);
    n->position = pos;
    n->size = size;
    if (button) n->Add<engine::Button>();
    return n;
  }
  engine::Node* Hit(float x, float y) {
    engine::Button* b = FindButtonAt(eng.scene().root(), 540, 960, x, y);
    return b ? b->node() : nullptr;
  }
  engine::Engine eng;
};

TEST_F(Clicks, AffineWalkMatchesNodeTransforms) {
  engine::Node* a = Add(eng.scene().root(), "A", {30, -40, 0}, {100, 100}, false);
  a->rotationZ = 30;
  a->scale = {1.5f, 0.5f, 1};
  engine::Node* b = Add(a, "B", {-12, 7, 0}, {10, 10}, false);
  b->rotationZ = -75;
  b->scale = {2, 3, 1};
  engine::Node* c = Add(b, "C", {5, 5, 0}, {10, 10}, false);
  c->rotationZ = 400;
  // The factors run from the root down to C because the rightmost one acts on the point first.
  // Unequal x and y scales between the rotations make a wrong order show up in the result.
  Affine m = Affine::Local(*eng.scene().root()) * Affine::Local(*a) * Affine::Local(*b) * Affine::Local(*c);
  for (engine::Vec3 p : {engine::Vec3{0, 0, 0}, {3, -4, 0}, {-20, 11, 0}}) {
    engine::Vec3 want = c->TransformPoint(p);
    engine::Vec2 got = m.Apply(p.x, p.y);
    EXPECT_NEAR(got.x, want.x, 1e-3) << p.x << "," << p.y;
    EXPECT_NEAR(got.y, want.y, 1e-3) << p.x << "," << p.y;
  }
}

TEST_F(Clicks, TopmostDrawnButtonWins) {
  engine::Node* root = eng.scene().root();
  engine::Node* back = Add(root, "Back", {0, 0, 0}, {540, 960});
  engine::Node* panel = Add(root, "Panel", {0, 0, 0}, {300, 300});
  engine::Node* ok = Add(panel, "Ok", {0, 100, 0}, {100, 40});
  // Screen coordinates: the root's centre is the screen's centre (270, 480).
  EXPECT_EQ(Hit(270, 580), ok);
  // Ok covers y 560 to 600 on the screen, so the centre is left to Panel and Back, and Panel was
  // added later.
  EXPECT_EQ(Hit(270, 480), panel);
  EXPECT_EQ(Hit(10, 10), back);
  EXPECT_EQ(Hit(-5, 10), nullptr);  // outside everything
}

TEST_F(Clicks, HiddenOrInactiveButtonsAreNotClickable) {
  engine::Node* root = eng.scene().root();
  engine::Node* back = Add(root, "Back", {0, 0, 0}, {540, 960});
  engine::Node* view = Add(root, "View", {0, 0, 0}, {540, 960}, false);
  engine::Node* inView = Add(view, "InView", {0, 0, 0}, {100, 100});
  EXPECT_EQ(Hit(270, 480), inView);
  view->scale = {0, 0, 0};  // a view hidden by the navigation bar
  EXPECT_EQ(Hit(270, 480), back);
  view->scale = {1, 1, 1};
  inView->SetActive(false);
  EXPECT_EQ(Hit(270, 480), back);
  inView->SetActive(true);
  inView->Remove<engine::Button>();  // removed this frame, freed at its end
  EXPECT_EQ(Hit(270, 480), back);
}

TEST_F(Clicks, RotatedAndScaledButtonsUseTheirTransformedRectangle) {
  engine::Node* root = eng.scene().root();
  engine::Node* bar = Add(root, "Bar", {0, 0, 0}, {200, 20});
  bar->rotationZ = 90;  // now a tall thin bar
  // The turned bar covers x 260 to 280 and y 380 to 580, so y 390 is inside and x 360 is outside.
  // Without the rotation both answers would be reversed.
  EXPECT_EQ(Hit(270, 480 - 90), bar);
  EXPECT_EQ(Hit(270 + 90, 480), nullptr);

  engine::Node* holder = Add(root, "Holder", {100, 0, 0}, {10, 10}, false);
  holder->scale = {0.5f, 0.5f, 1};
  engine::Node* small = Add(holder, "Small", {100, 0, 0}, {100, 100});
  // Centre at 100 + 0.5*100 = 150 from the screen centre, half-size 25.
  EXPECT_EQ(Hit(270 + 150 + 24, 480), small);
  EXPECT_EQ(Hit(270 + 150 + 26, 480), nullptr);
}

TEST_F(Clicks, ZeroSizedButtonsTakeNoClicks) {
  engine::Node* root = eng.scene().root();
  // The click lands exactly on the dot's centre, where a range test with inclusive edges would
  // still accept a zero size.
  Add(root, "Dot", {0, 0, 0}, {0, 0});
  EXPECT_EQ(Hit(270, 480), nullptr);
}

}  // namespace
