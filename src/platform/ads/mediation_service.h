#pragma once
// What the game sees of the advertising mediation service: the native bridge's operations and
// the listener interfaces the service calls back. The phone build reaches the real service
// through the platform; everything else runs the stand-in of stand_in_ad_service.h.
//
// Threads: load results of every kind and the display events of interstitials and banners
// arrive on the frame thread (the plug-in dispatches them there). The rewarded video's
// show-time callbacks arrive on a thread of the service's own, so whoever listens to them
// must hand them to the frame thread itself.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::ads {

// An object of the native side (the manager, a play option, a loaded ad), opaque to the game.
struct NativeObject {
  std::string className;
  std::map<std::string, bool> flags;  // the values it was made with, for the curious
};
using NativeHandle = std::shared_ptr<const NativeObject>;

// The description of one ad unit as the game asks for it.
struct AdUnit {
  std::string code;  // nine decimal digits
  int32_t width = 0;
  int32_t height = 0;
  std::string rewardName;
  int32_t rewardAmount = 0;
  std::string userId;
  std::string mediaExtra;
  bool expressIfCan = false;
  bool useExpress2IfCan = false;
  int32_t autoRefreshTime = 0;  // banners only; 0 means no refresh
  NativeHandle playOption;
};

// Builds an AdUnit setting by setting, the way the native builder is used.
class AdUnitBuilder {
 public:
  AdUnitBuilder& SetCodeId(std::string code) { return unit_.code = std::move(code), *this; }
  AdUnitBuilder& SetImageAcceptedSize(int32_t w, int32_t h) { return unit_.width = w, unit_.height = h, *this; }
  AdUnitBuilder& SetRewardName(std::string name) { return unit_.rewardName = std::move(name), *this; }
  AdUnitBuilder& SetRewardAmount(int32_t amount) { return unit_.rewardAmount = amount, *this; }
  AdUnitBuilder& SetUserID(std::string id) { return unit_.userId = std::move(id), *this; }
  AdUnitBuilder& SetMediaExtra(std::string extra) { return unit_.mediaExtra = std::move(extra), *this; }
  AdUnitBuilder& SetExpressAdIfCan(bool v) { return unit_.expressIfCan = v, *this; }
  AdUnitBuilder& SetUseExpress2IfCanForGDT(bool v) { return unit_.useExpress2IfCan = v, *this; }
  AdUnitBuilder& SetAutoRefreshTime(int32_t seconds) { return unit_.autoRefreshTime = seconds, *this; }
  AdUnitBuilder& SetPlayOption(NativeHandle option) { return unit_.playOption = std::move(option), *this; }
  AdUnit Build() const { return unit_; }

 private:
  AdUnit unit_;
};

enum class AdKind { RewardVideo, Interstitial, Banner };

// The network that served the ad just shown, its estimated price and its own unit id.
struct ShownAdInfo {
  std::string networkName;
  std::string ecpm;
  std::string networkUnitId;
};

// ---- listeners the service calls back -----------------------------------------------------

class IRewardVideoAdListener {
 public:
  virtual ~IRewardVideoAdListener() = default;
  virtual void OnError(int32_t code, std::string message) = 0;
  virtual void OnRewardVideoAdLoad(NativeHandle ad) = 0;
  virtual void OnRewardVideoAdCached() = 0;
};

// Called on the service's own thread.
class IRewardAdInteractionListener {
 public:
  virtual ~IRewardAdInteractionListener() = default;
  virtual void OnAdShow() = 0;
  virtual void OnViewRenderFail(int32_t code, std::string message) = 0;
  virtual void OnRewardVerifyFail() = 0;
  virtual void OnAdVideoBarClick() = 0;
  virtual void OnAdClose() = 0;
  virtual void OnVideoComplete() = 0;
  virtual void OnVideoError(int32_t errCode, std::string errMsg) = 0;
  virtual void OnRewardVerify(bool rewardVerify) = 0;
  virtual void OnSkippedVideo() = 0;
  virtual void OnWaterfallFillFail(std::string fillFailMessageInfo) = 0;
  virtual void OnAdShowFailed(int32_t errcode, std::string errorMsg) = 0;
};

class IInterstitialAdInteractionCallback {
 public:
  virtual ~IInterstitialAdInteractionCallback() = default;
  virtual void OnAdClicked() = 0;
  virtual void OnAdShow() = 0;
  virtual void OnAdDismiss() = 0;
  virtual void OnWaterfallFillFail(std::string fillFailMessageInfo) = 0;
  virtual void OnAdShowFailed(int32_t errcode, std::string errorMsg) = 0;
};

class IInterstitialAdCallback {
 public:
  virtual ~IInterstitialAdCallback() = default;
  virtual void OnError(int32_t code, std::string message) = 0;
  virtual void OnInterstitialAdLoad(NativeHandle ad) = 0;
};

class IBannerAdCallback {
 public:
  virtual ~IBannerAdCallback() = default;
  virtual void OnError(int32_t code, std::string message) = 0;
  virtual void OnBannerAdLoad(NativeHandle banner) = 0;
  virtual void OnWaterfallFillFail(std::string fillFailMessageInfo) = 0;
};

class IBannerAdInteractionCallback {
 public:
  virtual ~IBannerAdInteractionCallback() = default;
  virtual void OnAdClicked() = 0;
  virtual void OnAdShow() = 0;
  virtual void OnAdDismiss() = 0;
};

// ---- the service --------------------------------------------------------------------------

// Every operation is called on the frame thread.
class MediationService {
 public:
  // The key of the show request's extra information that names the kind of moment the video
  // is shown in, and the value for "rewards at the end of a game".
  static constexpr const char* kSceneTypeKey = "zv_ad_scene_type";
  static constexpr int32_t kSceneTypeGameEndReward = 10;
  // Method names of the native manager's play-option factories.
  static constexpr const char* kRewardVideoOptionMethod = "createRewardVideoPlayOption";
  static constexpr const char* kFullVideoOptionMethod = "createFullVideoOrFeedPlayOption";

  virtual ~MediationService() = default;

  virtual NativeHandle GetNativeManager() = 0;
  // Calls a method of the native manager by name with boolean arguments; null when the manager
  // has no such method or the arguments do not fit it.
  virtual NativeHandle CallManagerMethod(const NativeHandle& manager, const std::string& method,
                                         const std::vector<bool>& args) = 0;

  virtual void LoadRewardVideo(const AdUnit& unit, std::shared_ptr<IRewardVideoAdListener> listener) = 0;
  virtual bool IsRewardVideoReady() = 0;
  virtual void ShowRewardVideo(std::shared_ptr<IRewardAdInteractionListener> listener,
                               const std::map<std::string, int32_t>& extraInfo) = 0;

  virtual void LoadInterstitial(const AdUnit& unit, std::shared_ptr<IInterstitialAdCallback> listener) = 0;
  virtual bool IsInterstitialReady() = 0;
  virtual void ShowInterstitial(std::shared_ptr<IInterstitialAdInteractionCallback> listener) = 0;

  virtual void LoadBanner(const AdUnit& unit, std::shared_ptr<IBannerAdCallback> listener,
                          std::shared_ptr<IBannerAdInteractionCallback> interaction) = 0;

  virtual ShownAdInfo GetShownAdInfo(AdKind kind) = 0;

  // A short message over the game.
  virtual void Toast(const std::string& text) = 0;
};

}  // namespace platform::ads
