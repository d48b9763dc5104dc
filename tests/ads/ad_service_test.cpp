// The stand-in service and the plug-in parts around it: what the game asks for, the
// interstitial and banner reports, toasts, the window mode's video overlay and the console.
#include "ads/ad_game.h"
#include "square/turntable.h"

namespace ads_test {
namespace {

using AdServiceTest = AdGame;

TEST_F(AdServiceTest, RequestsCarryTheUnitSettings) {
  FillAndCache();
  g().Ok("call ZentavoSdkManager ShowRewardAd 2");
  nlohmann::json s = Status();
  EXPECT_EQ(s["lastUnit"]["rewardVideo"],
            nlohmann::json::parse(R"({"code":"102345678","width":1080,"height":1920,"rewardName":"金币",
              "rewardAmount":3,"userId":"user123","mediaExtra":"media_extra","expressIfCan":false,
              "useExpress2IfCan":false,"autoRefreshTime":0,
              "playOption":{"class":"RewardVideoPlayOption","muted":true}})"));
  EXPECT_EQ(s["lastShowExtra"], nlohmann::json::parse(R"({"zv_ad_scene_type":10})"));

  g().Ok("call ZentavoSdkManager LoadInterstitalAd true");
  g().Ok("call ZentavoSdkManager LoadBannerAd");
  s = Status();
  const auto& inter = s["lastUnit"]["interstitial"];
  EXPECT_EQ(inter["code"], "102345690");
  EXPECT_EQ(inter["width"], 414);
  EXPECT_EQ(inter["height"], 300);
  EXPECT_EQ(inter["expressIfCan"], true);
  EXPECT_EQ(inter["useExpress2IfCan"], true);
  EXPECT_EQ(
      inter["playOption"],
      nlohmann::json::parse(R"({"class":"FullVideoOrFeedPlayOption","useExpress2IfCanForGDT":true,"muted":false})"));
  const auto& banner = s["lastUnit"]["banner"];
  EXPECT_EQ(banner["code"], "102345702");
  EXPECT_EQ(banner["width"], 320);
  EXPECT_EQ(banner["height"], 150);
  EXPECT_EQ(banner["autoRefreshTime"], 10);
}

TEST_F(AdServiceTest, InterstitialLoadsShowsAndDismisses) {
  g().Ok("call ZentavoSdkManager ShowInterstitalAd");
  EXPECT_TRUE(Toasted("请先加载广告或等待广告加载完成"));

  g().Ok("call ZentavoSdkManager LoadInterstitalAd false");
  g().Ok("ads fill interstitial");
  EXPECT_FALSE(Status()["interstitialAdLoadSuccess"].get<bool>());
  g().Frame();
  EXPECT_TRUE(Toasted("OnInterstitialAdLoad"));
  EXPECT_TRUE(Status()["interstitialAdLoadSuccess"].get<bool>());
  EXPECT_FALSE(FlagLoaded());  // the rewarded video's own load is still waiting

  g().Ok("call ZentavoSdkManager ShowInterstitalAd");
  g().Ok("ads status");
  g().Frame();
  EXPECT_TRUE(Toasted("InterstitialAd OnAdShow"));
  EXPECT_TRUE(Logged("InterstitialAd network: StandIn, eCPM: 1.50, network unit: standin-102345690"));
  EXPECT_FALSE(Status()["interstitialAdLoadSuccess"].get<bool>());
  g().Ok("ads finish close");
  g().Frame();
  EXPECT_TRUE(Toasted("InterstitialAd OnAdDismiss"));

  // A load error is shown; nothing asks again by itself.
  const int loads = Status()["loadRequests"]["interstitial"].get<int>();
  g().Ok("call ZentavoSdkManager LoadInterstitalAd false");
  g().Ok("ads fail interstitial 7 timeout");
  g().Frame();
  EXPECT_TRUE(Toasted("OnError-- code : 7--message : timeout"));
  EXPECT_TRUE(Logged("error: OnError-- code : 7--message : timeout"));
  g().Advance(30, 0.25f);
  EXPECT_EQ(Status()["loadRequests"]["interstitial"], loads + 1);
  g().Ok("call ZentavoSdkManager ShowInterstitalAd");
  EXPECT_EQ(Status()["showing"], nullptr);
}

TEST_F(AdServiceTest, BannerReportsItsLoadAndItsShowing) {
  g().Ok("call ZentavoSdkManager LoadBannerAd");
  g().Ok("ads fill banner");
  g().Frame();
  EXPECT_TRUE(Toasted("OnBannerAdLoad"));
  EXPECT_TRUE(Toasted("BannerAd OnAdShow"));
  g().Ok("call ZentavoSdkManager LoadBannerAd");
  g().Ok("ads fail banner 9 \"no ad\"");
  g().Frame();
  EXPECT_TRUE(Toasted("OnError-- code : 9--message : no ad"));
}

TEST_F(AdServiceTest, AnAnswerGivenEarlyWaitsForTheNextRequest) {
  FillAndCache();
  g().Ok("call ZentavoSdkManager ShowRewardAd 0");
  EXPECT_FALSE(g().Ok("ads fill")["taken"].get<bool>());
  EXPECT_EQ(Status()["queuedAnswers"], 1);
  g().Ok("ads finish close");
  g().Frame();           // the close asks for a video, which takes the waiting answer
  Service().WaitIdle();  // the service answers on its own thread; let it finish before the next frame
  g().Frame();
  EXPECT_TRUE(FlagLoaded());
  EXPECT_EQ(Status()["queuedAnswers"], 0);
}

TEST_F(AdServiceTest, ConsoleRefusesWhatItCannotDo) {
  EXPECT_NE(g().Err("ads finish both").find("no ad is showing"), std::string::npos);
  EXPECT_NE(g().Err("ads fail soon").find("CODE must be an integer"), std::string::npos);
  EXPECT_NE(g().Err("ads finish sometime").find("expected complete"), std::string::npos);
  EXPECT_NE(g().Err("ads dance").find("expected fill"), std::string::npos);
  // A stray word refuses the whole line: nothing is queued, ended or switched.
  for (const char* line :
       {"ads fill banenr", "ads fill reward now", "ads finish close now", "ads mode window now", "ads status all"})
    EXPECT_NE(g().Err(line).find("unexpected"), std::string::npos) << line;
  EXPECT_EQ(Status()["queuedAnswers"], 0);
  EXPECT_EQ(Status()["mode"], "scripted");
}

TEST_F(AdServiceTest, ToastLastsTwoRealSecondsWhateverTheTimeScale) {
  g().Ok("call ToastService ShowToast \"你好\"");
  g().Ok("call ToastService ShowToast \"再见\"");
  EXPECT_EQ(Toasts(), nlohmann::json::array({"你好", "再见"}));
  g().engine().time().timeScale = 100;
  g().Advance(1.8f, 0.1f);
  EXPECT_EQ(Toasts().size(), 2u);
  g().Advance(0.3f, 0.1f);
  EXPECT_EQ(Toasts(), nlohmann::json::array());
}

// The window mode: a load fills by itself, the overlay counts the video down, its close button
// ends it early and the end of the countdown finishes it.
TEST_F(AdServiceTest, WindowModeOverlayPlaysTheVideo) {
  auto& svc = Service();
  svc.windowFillDelaySeconds = 0.05f;
  OpenWheelWithSpinsUsed();
  const int spins = Player("turnTableMaxTime");
  g().Ok("ads mode window");
  svc.WaitAll();
  g().Frame();
  ASSERT_TRUE(FlagLoaded());

  auto* overlay = g().engine().scene().FindAll<platform::ads::AdVideoOverlay>().at(0);
  EXPECT_FALSE(g().Shown("AdVideoOverlay.Panel"));
  ASSERT_TRUE(Press(4));
  g().Frame();
  EXPECT_TRUE(g().Shown("AdVideoOverlay.Panel"));
  EXPECT_EQ(g().Text("AdVideoOverlay.Countdown"), "广告播放中… 5秒");
  g().engine().time().timeScale = 3;  // the video runs on real time
  g().Advance(2.05f, 0.1f);
  EXPECT_EQ(g().Text("AdVideoOverlay.Countdown"), "广告播放中… 3秒");
  g().engine().time().timeScale = 1;

  // The player closes it early, by its button.
  engine::Node* card = overlay->Panel->child(0);
  engine::Node* close = nullptr;
  for (size_t i = 0; card && i < card->childCount(); ++i)
    if (card->child(i)->name == "Close") close = card->child(i);
  ASSERT_TRUE(close);
  ASSERT_TRUE(close->Get<engine::Button>()->Click());
  svc.WaitIdle();
  g().Frame();
  EXPECT_FALSE(g().Shown("AdVideoOverlay.Panel"));
  EXPECT_EQ(Player("turnTableMaxTime"), spins + 1);

  // The close asked for the next video, which fills by itself; this one is watched through.
  g().Ok("set PlayerAttribute.currntTurnTableTime " + std::to_string(Player("turnTableMaxTime")));
  svc.WaitAll();
  g().Frame();
  ASSERT_TRUE(FlagLoaded());
  ASSERT_TRUE(Press(4));
  g().Advance(5.2f, 0.1f);
  svc.WaitIdle();
  g().Frame();
  EXPECT_FALSE(g().Shown("AdVideoOverlay.Panel"));
  EXPECT_EQ(Player("turnTableMaxTime"), spins + 3);
}

}  // namespace
}  // namespace ads_test
