#pragma once
// The advertising manager: keeps one rewarded video loaded, shows it when an ad button asks,
// remembers the boost the button asked for (`mode`), and hands that boost to its screen when
// the video is reported complete or closed. Also loads and shows an interstitial, loads a
// banner, and can restart the game scene.
//
// The service reports the rewarded video's show-time callbacks on a thread of its own. The
// hand-out touches the scene and the player state, so RewardAdInteractionListener only queues
// each report; the manager runs the queue on the frame thread at the next frame. Everything
// else the service reports already arrives on the frame thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/component.h"
#include "platform/ads/call_queue.h"
#include "platform/ads/mediation_service.h"

namespace engine {
class Engine;
}

class ZentavoSdkManager : public engine::Component {
  ENGINE_COMPONENT(ZentavoSdkManager)
 public:
  static constexpr const char* kRewardVideoUnit = "102345678";
  static constexpr const char* kInterstitialUnit = "102345690";
  static constexpr const char* kBannerUnit = "102345702";
  static constexpr const char* kLoadFailedToast = "广告加载失败，请检查网络或重启试下~";

  // Load results of the rewarded video (frame thread).
  class RewardVideoAdListener : public platform::ads::IRewardVideoAdListener {
   public:
    explicit RewardVideoAdListener(engine::Engine& engine) : engine_(engine) {}
    void OnError(int32_t code, std::string message) override;
    void OnRewardVideoAdLoad(platform::ads::NativeHandle ad) override;
    void OnRewardVideoAdCached() override;

   private:
    engine::Engine& engine_;
  };

  // Show-time reports of the rewarded video. The service calls these on its own thread; each
  // only queues its handler, which runs on the frame thread at the next frame.
  class RewardAdInteractionListener : public platform::ads::IRewardAdInteractionListener,
                                      public std::enable_shared_from_this<RewardAdInteractionListener> {
   public:
    RewardAdInteractionListener(engine::Engine& engine, std::weak_ptr<platform::ads::CallQueue> frameQueue)
        : engine_(engine), frameQueue_(std::move(frameQueue)) {}
    void OnAdShow() override;
    void OnViewRenderFail(int32_t code, std::string message) override;
    void OnRewardVerifyFail() override;
    void OnAdVideoBarClick() override;
    void OnAdClose() override;
    void OnVideoComplete() override;
    void OnVideoError(int32_t errCode, std::string errMsg) override;
    void OnRewardVerify(bool rewardVerify) override;
    void OnSkippedVideo() override;
    void OnWaterfallFillFail(std::string fillFailMessageInfo) override;
    void OnAdShowFailed(int32_t errcode, std::string errorMsg) override;

   private:
    void Queue(std::function<void(RewardAdInteractionListener&)> handler);
    // The handlers, on the frame thread.
    void HandOutReward(const char* report);
    void AdShown();
    void VideoError(int32_t errCode, const std::string& errMsg);
    void Debug(const std::string& line);

    engine::Engine& engine_;
    std::weak_ptr<platform::ads::CallQueue> frameQueue_;
  };

  class InterstitialAdInteractionCallback : public platform::ads::IInterstitialAdInteractionCallback {
   public:
    explicit InterstitialAdInteractionCallback(engine::Engine& engine) : engine_(engine) {}
    void OnAdClicked() override;
    void OnAdShow() override;
    void OnAdDismiss() override;
    void OnWaterfallFillFail(std::string fillFailMessageInfo) override;
    void OnAdShowFailed(int32_t errcode, std::string errorMsg) override;

   private:
    engine::Engine& engine_;
  };

  class InterstitialAdCallback : public platform::ads::IInterstitialAdCallback {
   public:
    explicit InterstitialAdCallback(engine::Engine& engine) : engine_(engine) {}
    void OnError(int32_t code, std::string message) override;
    void OnInterstitialAdLoad(platform::ads::NativeHandle ad) override;

   private:
    engine::Engine& engine_;
  };

  class BannerAdCallback : public platform::ads::IBannerAdCallback {
   public:
    explicit BannerAdCallback(engine::Engine& engine) : engine_(engine) {}
    void OnError(int32_t code, std::string message) override;
    void OnBannerAdLoad(platform::ads::NativeHandle banner) override;
    void OnWaterfallFillFail(std::string fillFailMessageInfo) override;

   private:
    engine::Engine& engine_;
  };

  class BannerAdInteractionCallback : public platform::ads::IBannerAdInteractionCallback {
   public:
    explicit BannerAdInteractionCallback(engine::Engine& engine) : engine_(engine) {}
    void OnAdClicked() override;
    void OnAdShow() override;
    void OnAdDismiss() override;

   private:
    engine::Engine& engine_;
  };

  ZentavoSdkManager() = default;
  // A copy gets its own report queue: reports for this manager never run on another.
  ZentavoSdkManager(const ZentavoSdkManager& other) : Component(other), mode(other.mode) {}

  int32_t mode = 0;

  void OnCreate() override;
  void Update(float dt) override;

  void LoadNormalRewardAdV();
  void LoadNormalRewardAdVDelay(int32_t time);
  void LoadRewardAd(std::string unitID, bool getExpress);
  void ShowRewardAd(int32_t modeTemp);
  platform::ads::NativeHandle getRewardVideoPlayOption(bool muted);
  void LoadInterstitalAd(bool useExpress2IfCanForGDT);
  void ShowInterstitalAd();
  platform::ads::NativeHandle getFullVideoOrFeedPlayOption(bool useExpress2IfCanForGDT, bool muted);
  void LoadBannerAd();
  void ReturnMainScene();

  // The class-wide flags, read-only, for the console and tests.
  static bool RewardVideoAdLoadSuccess() { return rewardVideoAdLoadSuccess; }
  static bool InterstitialAdLoadSuccess() { return interstitialAdLoadSuccess; }
  // Both flags as a fresh process has them; for test runs that start many games in one process.
  static void ResetLoadFlags();
  // Show-time reports queued for the next frame.
  size_t queuedReports() const { return _frameQueue->size(); }

  static void Reflect(engine::TypeBuilder<ZentavoSdkManager>& t);

 private:
  std::shared_ptr<platform::ads::MediationService> Service();
  void Toast(const std::string& text);
  // The manager of the object tagged "Canvas", where every listener reports.
  static ZentavoSdkManager* OnCanvas(engine::Engine& engine);
  // Shows a toast through the Canvas manager's service (log only when there is none).
  static void ToastVia(engine::Engine& engine, const std::string& text);

  platform::ads::NativeHandle mAdManager;
  static bool rewardVideoAdLoadSuccess;
  static bool interstitialAdLoadSuccess;

  std::shared_ptr<platform::ads::CallQueue> _frameQueue = std::make_shared<platform::ads::CallQueue>();
  std::weak_ptr<platform::ads::MediationService> _service;
};
