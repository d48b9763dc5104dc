// Game time: the capped and scaled frame time every timer adds, calls scheduled after a delay,
// and tweens of scale, position and rotation.
#include <algorithm>

#include "engine/console.h"
#include "probe.h"

namespace enginetest {
namespace {

using engine::Node;
using engine::Vec3;
using ::testing::ElementsAre;

using TimeTest = World;

TEST_F(TimeTest, FrameTimeIsCappedAtAThirdOfASecondThenScaled) {
  struct Case {
    float real, scale, expected;
  };
  const Case cases[] = {
      {0.016f, 1, 0.016f},            // an ordinary frame
      {1.0f / 3.0f, 1, 1.0f / 3.0f},  // exactly at the cap
      {5.0f, 1, 1.0f / 3.0f},         // a stall after a pause counts as a third of a second
      {0.1f, 100, 0.1f * 100},        // idle catch-up speed
      {2.0f, 100, (1.0f / 3.0f) * 100},
      {0.1f, 0, 0},   // time stopped
      {-1.0f, 1, 0},  // a clock going backwards adds nothing
  };
  Probe* p = ProbeAt(root(), "P");
  Begin();
  for (const Case& c : cases) {
    eng->time().timeScale = c.scale;
    Frame(c.real);
    EXPECT_FLOAT_EQ(p->lastDt, c.expected) << "real " << c.real << " scale " << c.scale;
    EXPECT_FLOAT_EQ(eng->time().deltaTime, c.expected);
  }
}

// The console's "advance" counts its frames from SECONDS / DT; summing DT frame by frame drifts
// and used to end long runs on one extra sliver of a frame.
TEST_F(TimeTest, AdvanceRunsWholeFramesAndTheLastTakesWhatIsLeft) {
  struct Case {
    const char* line;
    int64_t frames;
    float lastDt;
  };
  const Case cases[] = {
      {"advance 2000 0.05", 40000, 0.05f}, {"advance 1 0.25", 4, 0.25f}, {"advance 0.3 0.25", 2, 0.05f},
      {"advance 10 0.3", 34, 0.1f},        {"advance 0", 0, -1},
  };
  Probe* p = ProbeAt(root(), "P");
  double total = 0;
  p->onUpdate = [&](Probe& self) { total += self.lastDt; };
  Begin();
  engine::Console console(*eng);
  for (const Case& c : cases) {
    p->updates = 0;
    p->lastDt = -1;
    total = 0;
    const auto answer = nlohmann::json::parse(console.Handle(c.line));
    EXPECT_EQ(answer["value"], c.frames) << c.line;
    EXPECT_EQ(p->updates, c.frames) << c.line;
    EXPECT_NEAR(p->lastDt, c.lastDt, 1e-5) << c.line;
  }
  console.Handle("advance 2000 0.05");
  EXPECT_NEAR(total, 2000.0, 1e-3) << "the frames add up to the time asked for";
}

TEST_F(TimeTest, ScheduledCallsWaitForTheirDelayInScaledTime) {
  Probe* owner = ProbeAt(root(), "Owner");
  Begin();
  eng->time().timeScale = 2;
  std::vector<std::string> ran;
  eng->scheduler().After(1.0f, owner, [&] { ran.push_back("one"); });
  eng->scheduler().After(0.5f, owner, [&] { ran.push_back("half"); });
  eng->scheduler().After(1.0f, owner, [&] { ran.push_back("one again"); });  // same owner, same delay: both run
  Frame(0.2f);                                                               // 0.4 scaled
  EXPECT_TRUE(ran.empty());
  Frame(0.1f);  // 0.6 scaled
  EXPECT_THAT(ran, ElementsAre("half"));
  Frame(0.1f);  // 0.8
  EXPECT_THAT(ran, ElementsAre("half"));
  Frame(0.11f);  // 1.02
  EXPECT_THAT(ran, ElementsAre("half", "one", "one again"));
  Frame(1.0f / 3.0f);
  EXPECT_EQ(ran.size(), 3u) << "each call runs once";
  EXPECT_EQ(eng->scheduler().pending(), 0u);
}

TEST_F(TimeTest, ScheduledCallsRunInOrderOfDueTimeWithinOneFrame) {
  Probe* owner = ProbeAt(root(), "Owner");
  Begin();
  std::vector<int> ran;
  eng->scheduler().After(0.3f, owner, [&] { ran.push_back(3); });
  eng->scheduler().After(0.1f, owner, [&] { ran.push_back(1); });
  eng->scheduler().After(0.2f, owner, [&] { ran.push_back(2); });
  Frame(1.0f / 3.0f);
  EXPECT_THAT(ran, ElementsAre(1, 2, 3));
}

TEST_F(TimeTest, ScheduledCallIsDroppedWhenItsOwnerIsGone) {
  Probe* destroyed = ProbeAt(root(), "Destroyed");
  Node* holder = root()->AddChild("Holder");
  Probe* removed = holder->Add<Probe>("Removed");
  Probe* keeper = holder->Add<Probe>("Keeper");
  Begin();
  std::vector<std::string> ran;
  eng->scheduler().After(0.5f, destroyed, [&] { ran.push_back("destroyed"); });
  eng->scheduler().After(0.5f, removed, [&] { ran.push_back("removed"); });
  eng->scheduler().After(0.5f, keeper, [&] { ran.push_back("keeper"); });
  scene().Destroy(destroyed->node());
  holder->RemoveComponent(removed);
  Frame(0.1f);  // both owners are freed at the end of this frame
  // New components may now take the freed memory; the calls must still know their owners are gone.
  for (int i = 0; i < 8; ++i) holder->AddChild("Filler")->Add<Probe>("Filler");
  Frame(1.0f / 3.0f);
  Frame(1.0f / 3.0f);
  EXPECT_THAT(ran, ElementsAre("keeper"));
}

TEST_F(TimeTest, ScheduledCallMadeDuringAnUpdateCountsFromThatFrame) {
  Probe* p = ProbeAt(root(), "P");
  Begin();
  int ran = 0;
  p->onUpdate = [&](Probe& self) {
    if (self.updates == 1) eng->scheduler().After(0.25f, &self, [&] { ++ran; });
  };
  Frame(0.1f);  // scheduled at t = 0.1, due at 0.35
  EXPECT_EQ(ran, 0);
  Frame(0.2f);  // 0.3
  EXPECT_EQ(ran, 0);
  Frame(0.1f);  // 0.4
  EXPECT_EQ(ran, 1);
}

TEST_F(TimeTest, TweensMoveScaleAndRotateOverScaledTimeThenCallBackOnce) {
  Node* n = root()->AddChild("Panel");
  n->scale = {0, 0, 0};
  Begin();
  int scaled = 0, moved = 0, turned = 0;
  eng->time().timeScale = 2;
  eng->tweens().Scale(n, {1, 1, 1}, 0.3f, [&] { ++scaled; });
  eng->tweens().Move(n, {100, -40, 0}, 0.4f, [&] { ++moved; });
  eng->tweens().Rotate(n, 90, 0.4f, [&] { ++turned; });
  Frame(0.1f);  // 0.2 of scaled time
  EXPECT_NEAR(n->scale.x, 2.0f / 3.0f, 1e-5);
  EXPECT_NEAR(n->position.x, 50, 1e-4);
  EXPECT_NEAR(n->position.y, -20, 1e-4);
  EXPECT_NEAR(n->rotationZ, 45, 1e-4);
  EXPECT_EQ(scaled + moved + turned, 0);
  Frame(0.05f);  // 0.3: the scale is done
  EXPECT_EQ(n->scale, (Vec3{1, 1, 1}));
  EXPECT_EQ(scaled, 1);
  EXPECT_EQ(moved, 0);
  Frame(0.1f);  // 0.5: all done, exactly on target
  EXPECT_EQ(n->position, (Vec3{100, -40, 0}));
  EXPECT_EQ(n->rotationZ, 90);
  Frame(0.1f);
  EXPECT_EQ(scaled, 1);
  EXPECT_EQ(moved, 1);
  EXPECT_EQ(turned, 1);
  EXPECT_EQ(eng->tweens().running(), 0u);
}

TEST_F(TimeTest, RotationTurnsThroughTheWholeAngle) {
  Node* wheel = root()->AddChild("Wheel");
  wheel->rotationZ = 20;
  Begin();
  bool done = false;
  eng->tweens().Rotate(wheel, 3700, 4.0f, [&] { done = true; });
  float maxSeen = wheel->rotationZ;
  bool passed360 = false;
  for (int i = 0; i < 30 && !done; ++i) {
    Frame(0.25f);
    maxSeen = std::max<float>(maxSeen, wheel->rotationZ);
    if (wheel->rotationZ > 360 && wheel->rotationZ < 3700) passed360 = true;
    if (i == 7) {
      EXPECT_NEAR(wheel->rotationZ, 20 + (3700 - 20) * 0.5f, 1e-2) << "halfway through the time";
    }
  }
  EXPECT_TRUE(done);
  EXPECT_TRUE(passed360);
  EXPECT_EQ(wheel->rotationZ, 3700) << "ends at the full angle, not wrapped to 100";
  EXPECT_EQ(maxSeen, 3700);
}

TEST_F(TimeTest, TweenStartedByACompletionBeginsNextFrame) {
  Node* n = root()->AddChild("Tip");
  Begin();
  int second = 0;
  eng->tweens().Move(n, {0, -100, 0}, 0.1f, [&] { eng->tweens().Move(n, {0, -200, 0}, 0.1f, [&] { ++second; }); });
  Frame(0.1f);
  EXPECT_EQ(n->position.y, -100);  // the follow-up has not moved yet
  Frame(0.05f);
  EXPECT_NEAR(n->position.y, -150, 1e-4);
  Frame(0.05f);
  EXPECT_EQ(second, 1);
}

TEST_F(TimeTest, TweenOfADestroyedNodeStopsWithoutItsCompletion) {
  Node* n = root()->AddChild("Tip");
  Begin();
  bool done = false;
  eng->tweens().Scale(n, {2, 2, 2}, 0.2f, [&] { done = true; });
  Frame(0.1f);
  scene().Destroy(n);
  Frame(0.2f);
  Frame(0.2f);
  EXPECT_FALSE(done);
  EXPECT_EQ(eng->tweens().running(), 0u);
}

}  // namespace
}  // namespace enginetest
