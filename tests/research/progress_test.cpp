// The timed fill bar that research, the warehouse expansion, events and stall unlocking share:
// it fills while its node is active, holds once full, and leaves "full" to its owner.
#include <gtest/gtest.h>

#include <memory>

#include "engine/engine.h"
#include "engine/ui.h"
#include "research/progress.h"

namespace {

// One bar with its fill image, alone in a scene.
struct BarScene {
  std::unique_ptr<engine::Engine> eng = std::make_unique<engine::Engine>();
  engine::Node* node = nullptr;
  Progress* bar = nullptr;
  engine::Image* fill = nullptr;

  explicit BarScene(float createTime) {
    node = eng->scene().root()->AddChild("Bar");
    bar = node->Add<Progress>();
    engine::Node* full = node->AddChild("Full");
    fill = full->Add<engine::Image>();
    fill->fillAmount = 0;
    bar->full = full;
    bar->createTime = createTime;
    eng->scene().Begin();
  }
  void Frame(float dt) { eng->Frame(dt); }
};

TEST(ProgressBar, FillsThenHoldsOnceFull) {
  BarScene s(0.9f);
  s.Frame(0.25f);
  EXPECT_EQ(s.bar->time, 0.25f);
  EXPECT_EQ(s.fill->fillAmount, 0.25f / 0.9f);
  EXPECT_FALSE(s.bar->stop);
  for (int i = 0; i < 3; ++i) s.Frame(0.25f);
  // The last step began below the full time, so the bar passes it by that one step.
  EXPECT_EQ(s.bar->time, 1.0f);
  EXPECT_FALSE(s.bar->stop) << "stop is written before the step that fills the bar";
  for (int i = 0; i < 3; ++i) s.Frame(0.25f);
  EXPECT_EQ(s.bar->time, 1.0f) << "a full bar keeps its time";
  EXPECT_TRUE(s.bar->stop);
}

TEST(ProgressBar, AnOwnersResetShowsWhenTheBarNextAdvances) {
  BarScene s(1.0f);
  for (int i = 0; i < 5; ++i) s.Frame(0.25f);
  ASSERT_TRUE(s.bar->stop);
  s.bar->time = 0;
  EXPECT_EQ(s.fill->fillAmount, 1.0f) << "the old fill stays until the bar moves";
  s.Frame(0.25f);
  EXPECT_FALSE(s.bar->stop);
  EXPECT_EQ(s.bar->time, 0.25f);
  EXPECT_EQ(s.fill->fillAmount, 0.25f);

  // An owner that sets the time itself redraws with Refresh().
  s.bar->time = 0.75f;
  s.bar->Refresh();
  EXPECT_EQ(s.fill->fillAmount, 0.75f);
}

TEST(ProgressBar, RunsWhileActiveEvenWhenScaledToNothing) {
  BarScene s(10.0f);
  s.Frame(0.25f);
  s.node->SetActive(false);
  for (int i = 0; i < 4; ++i) s.Frame(0.25f);
  EXPECT_EQ(s.bar->time, 0.25f) << "a deactivated bar stands still";

  s.node->SetActive(true);
  s.node->scale = {0, 0, 0};  // a view hidden by the navigation bar
  for (int i = 0; i < 4; ++i) s.Frame(0.25f);
  EXPECT_EQ(s.bar->time, 1.25f);

  s.eng->time().timeScale = 100;  // the idle catch-up
  s.Frame(0.02f);
  EXPECT_FLOAT_EQ(s.bar->time, 3.25f);
}

}  // namespace
