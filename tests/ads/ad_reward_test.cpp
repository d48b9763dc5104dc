// The rewarded video as the game sees it: when a boost is handed out, how often, and when the
// next video is asked for.
#include "ads/ad_game.h"

namespace ads_test {
namespace {

constexpr const char* kLoadFailed = "广告加载失败，请检查网络或重启试下~";

using AdRewardTest = AdGame;

struct EndCase {
  const char* finish;  // the argument of `ads finish`
  int spinsGained;     // hand-outs of mode 4
  int loadsRequested;  // at once, before any delayed reload
};

void PrintTo(const EndCase& c, std::ostream* os) {
  *os << c.finish;
}

class AdRewardEndTest : public AdGame, public ::testing::WithParamInterface<EndCase> {};

// Every completion and every close hands out the boost once and asks for a new video; a play
// error hands out nothing and asks only later.
TEST_P(AdRewardEndTest, HandsOutOncePerCompletionAndPerClose) {
  const EndCase c = GetParam();
  OpenWheelWithSpinsUsed();
  FillAndCache();
  const int spins = Player("turnTableMaxTime");
  const int loads = RewardLoads();

  ASSERT_TRUE(Press(4));
  EXPECT_FALSE(FlagLoaded());
  EXPECT_EQ(Status()["showing"], "rewardVideo");
  g().Ok(std::string("ads finish ") + c.finish);
  // Reported from the service thread, run at the next frame only.
  EXPECT_EQ(Player("turnTableMaxTime"), spins);
  g().Frame();

  EXPECT_EQ(Player("turnTableMaxTime"), spins + c.spinsGained);
  EXPECT_EQ(RewardLoads(), loads + c.loadsRequested);
  EXPECT_EQ(Mode(), 4);  // neither report resets the mode
  EXPECT_FALSE(FlagLoaded());
}

INSTANTIATE_TEST_SUITE_P(AdEnds, AdRewardEndTest,
                         ::testing::Values(EndCase{"both", 2, 2}, EndCase{"close", 1, 1}, EndCase{"complete", 1, 1},
                                           EndCase{"error 3003 decode", 0, 0}),
                         [](const auto& info) {
                           std::string n = info.param.finish;
                           return n.substr(0, n.find(' '));
                         });

TEST_F(AdRewardTest, PressWithoutAReadyVideoOnlyToastsAndKeepsTheMode) {
  const int loads = RewardLoads();
  // Nothing cached yet.
  g().Ok("call ZentavoSdkManager ShowRewardAd 2");
  EXPECT_TRUE(Toasted(kLoadFailed));
  EXPECT_EQ(Mode(), 0);
  EXPECT_EQ(Status()["showing"], nullptr);

  // While a video plays the flag is down: a second press must not overwrite the mode.
  FillAndCache();
  g().Ok("call ZentavoSdkManager ShowRewardAd 2");
  g().Frame();
  g().Ok("call ZentavoSdkManager ShowRewardAd 3");
  EXPECT_EQ(Mode(), 2);
  EXPECT_EQ(Status()["shows"]["rewardVideo"], 1);
  EXPECT_EQ(RewardLoads(), loads);  // refusals ask for nothing
}

TEST_F(AdRewardTest, LoadErrorStopsReloadingUntilTheSceneStartsAgain) {
  g().Ok("ads fail 40020 no fill today");
  EXPECT_FALSE(FlagLoaded());
  g().Frame();
  const std::string text = "OnRewardVideoAdLoadError-- code : 40020--message : no fill today";
  EXPECT_TRUE(Toasted(text));
  EXPECT_TRUE(Logged("error: " + text));

  const int loads = RewardLoads();
  g().Advance(60, 0.25f);
  EXPECT_EQ(RewardLoads(), loads);
  EXPECT_EQ(Status()["pendingLoads"].size(), 0u);
  g().Ok("call ZentavoSdkManager ShowRewardAd 1");
  EXPECT_TRUE(Toasted(kLoadFailed));
  EXPECT_EQ(Mode(), 0);

  // A new scene's manager asks again as it is created.
  g().Ok("call ZentavoSdkManager ReturnMainScene");
  g().Frame();
  EXPECT_EQ(RewardLoads(), 1);  // the new scene's own service
  FillAndCache();
}

TEST_F(AdRewardTest, PlayErrorAsksForANewVideoAfterTenSecondsOfGameTime) {
  FillAndCache();
  g().Ok("call ZentavoSdkManager ShowRewardAd 2");
  const int loads = RewardLoads();
  g().Ok("ads finish error 3003 \"decoder gave up\"");
  g().Frame();
  const std::string text = "OnVideoError-- errCode : 3003,errMsg:decoder gave up";
  EXPECT_TRUE(Toasted(text));
  EXPECT_TRUE(Logged("error: " + text));
  EXPECT_EQ(RewardLoads(), loads);

  // Game time: at five times speed two real seconds are ten.
  g().engine().time().timeScale = 5;
  g().Advance(1.9f, 0.1f);
  EXPECT_EQ(RewardLoads(), loads);
  g().Advance(0.2f, 0.1f);
  EXPECT_EQ(RewardLoads(), loads + 1);
  g().Advance(10, 0.1f);
  EXPECT_EQ(RewardLoads(), loads + 1);
}

TEST_F(AdRewardTest, PlayErrorThenCloseRewardsAndReloadsAtOnceAndTheDelayedLoadStillRuns) {
  OpenWheelWithSpinsUsed();
  FillAndCache();
  const int spins = Player("turnTableMaxTime");
  ASSERT_TRUE(Press(4));
  const int loads = RewardLoads();
  g().Ok("ads finish error 5 broken");
  auto listener = Service().lastRewardListener();
  ASSERT_TRUE(listener);
  Service().RunOnServiceThread([listener] { listener->OnAdClose(); });
  Service().WaitIdle();
  g().Frame();
  EXPECT_EQ(Player("turnTableMaxTime"), spins + 1);
  EXPECT_EQ(RewardLoads(), loads + 1);
  g().Advance(10.1f, 0.1f);
  EXPECT_EQ(RewardLoads(), loads + 2);
}

TEST_F(AdRewardTest, ModesOutsideOneToFourHandOutNothingButStillReload) {
  OpenWheelWithSpinsUsed();
  g().Ok("set PlayerAttribute.money 10000000");
  g().Ok("call WarehouseMajor Upgrade");
  g().Ok("call Create CreateMeal");
  ASSERT_TRUE(g().Get("WarehouseMajor.ifUpgrading").get<bool>());
  ASSERT_EQ(g().Get("Create.state"), 2);
  for (int mode : {0, 5, -1}) {
    SCOPED_TRACE(mode);
    FillAndCache();
    const int spins = Player("turnTableMaxTime");
    const int capacity = Player("capacityMax");
    const nlohmann::json offers = Offers();
    const int loads = RewardLoads();
    g().Ok("call ZentavoSdkManager ShowRewardAd " + std::to_string(mode));
    EXPECT_EQ(Mode(), mode);
    g().Ok("ads finish both");
    g().Frame();
    g().Frame();
    EXPECT_EQ(Player("turnTableMaxTime"), spins);
    EXPECT_EQ(Player("capacityMax"), capacity);
    EXPECT_TRUE(g().Get("WarehouseMajor.ifUpgrading").get<bool>());
    EXPECT_EQ(g().Get("Create.state"), 2);
    EXPECT_EQ(Offers(), offers);
    EXPECT_EQ(RewardLoads(), loads + 2);
  }
}

TEST_F(AdRewardTest, ReceiverClosedBeforeTheReportHandsOutNothingButReloads) {
  OpenWheelWithSpinsUsed();
  FillAndCache();
  const int spins = Player("turnTableMaxTime");
  ASSERT_TRUE(Press(4));
  const int loads = RewardLoads();
  g().Ok("call Turntable Exit");
  g().Ok("ads finish close");
  g().Frame();
  EXPECT_EQ(Player("turnTableMaxTime"), spins);
  EXPECT_EQ(RewardLoads(), loads + 1);
  EXPECT_TRUE(Logged("error: reward mode 4: no Turntable on an open object tagged Turntableview; nothing handed out"));
}

TEST_F(AdRewardTest, LoadFlagIsClassWideAndSurvivesASceneReload) {
  FillAndCache();
  g().Ok("call ZentavoSdkManager ReturnMainScene");
  // The plug-in's parts leave the old scene at once.
  EXPECT_TRUE(g().engine().scene().FindAll<platform::ads::ToastService>().empty());
  EXPECT_TRUE(g().engine().scene().FindAll<platform::ads::AdDispatcher>().empty());
  g().Frame();
  EXPECT_TRUE(FlagLoaded());
  // The new scene's service has nothing cached yet, so the flag alone does not show a video.
  g().Ok("call ZentavoSdkManager ShowRewardAd 2");
  EXPECT_TRUE(Toasted(kLoadFailed));
  EXPECT_EQ(Mode(), 0);
  FillAndCache();
  g().Ok("call ZentavoSdkManager ShowRewardAd 2");
  EXPECT_EQ(Mode(), 2);
  EXPECT_EQ(Status()["showing"], "rewardVideo");
}

}  // namespace
}  // namespace ads_test
