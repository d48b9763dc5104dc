// The service reports the rewarded video's show-time callbacks from its own thread. These
// tests fire many of them from there while frames run; they also run under ThreadSanitizer
// (scripts/test), which is what proves the game is touched from the frame thread only.
#include <atomic>
#include <thread>

#include "ads/ad_game.h"

namespace ads_test {
namespace {

using AdThreadTest = AdGame;

TEST_F(AdThreadTest, AThousandReportsFromTheServiceThreadAllRunAtFrames) {
  OpenWheelWithSpinsUsed();
  FillAndCache();
  ASSERT_TRUE(Press(4));
  auto listener = Service().lastRewardListener();
  ASSERT_TRUE(listener);
  const int spins = Player("turnTableMaxTime");
  const int loads = RewardLoads();

  // Reports while frames run, as a phone would see them.
  std::atomic<int> fired{0};
  Service().RunOnServiceThread([listener, &fired] {
    for (int i = 0; i < 1000; ++i) {
      listener->OnVideoComplete();
      fired.fetch_add(1, std::memory_order_release);
      if (i % 50 == 0) std::this_thread::yield();
    }
  });
  int frames = 0;
  while (fired.load(std::memory_order_acquire) < 1000) {
    g().Frame();
    ++frames;
  }
  Service().WaitIdle();
  g().Frame();
  EXPECT_EQ(Player("turnTableMaxTime"), spins + 1000);
  EXPECT_EQ(RewardLoads(), loads + 1000);
  EXPECT_EQ(Status()["queuedReports"], 0);

  // Without a frame nothing runs: every report waits in the queue.
  Service().RunOnServiceThread([listener] {
    for (int i = 0; i < 1000; ++i) listener->OnVideoComplete();
  });
  Service().WaitIdle();
  EXPECT_EQ(Status()["queuedReports"], 1000);
  EXPECT_EQ(Player("turnTableMaxTime"), spins + 1000);
  g().Frame();
  EXPECT_EQ(Player("turnTableMaxTime"), spins + 2000);
  EXPECT_EQ(Status()["queuedReports"], 0);
}

TEST_F(AdThreadTest, FreeingTheGameStopsTheServiceThreadMidReport) {
  FillAndCache();
  g().Ok("call ZentavoSdkManager ShowRewardAd 2");
  auto listener = Service().lastRewardListener();
  ASSERT_TRUE(listener);
  std::atomic<bool> started{false}, finished{false};
  Service().RunOnServiceThread([listener, &started, &finished] {
    started = true;
    for (int i = 0; i < 20000; ++i) listener->OnRewardVerify(i % 2 == 0);
    finished = true;
  });
  // A load that would fill by itself a second from now is left pending too.
  g().Ok("ads mode window");
  std::weak_ptr<platform::ads::StandInAdService> service =
      g().engine().scene().FindAll<platform::ads::AdDispatcher>().at(0)->service();
  while (!started) std::this_thread::yield();
  listener.reset();

  // Frees the scene while the service thread still reports into the manager's queue: the
  // reports are dropped, the thread is waited for, and the service is gone with the scene.
  game.reset();
  EXPECT_TRUE(finished);
  EXPECT_TRUE(service.expired());
}

}  // namespace
}  // namespace ads_test
