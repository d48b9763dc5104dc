/*
 * Loads, shows and reports on three kinds of ad through one mediation service. A load describes
 * the ad unit with a builder and passes a listener along; for the rewarded video and the
 * interstitial, a good report raises a class-wide flag that the show call tests. ShowRewardAd
 * stores the mode, and the close and completion reports later read it back, hand the boost to a
 * tagged screen and request the next video. Listeners hold the engine but no manager: they look it
 * up by the Canvas tag when a report is handled, so the manager found is the one in the scene at
 * that moment.
 */
#include "ads/zentavo_sdk_manager.h"

#include "economy/market.h"
#include "economy/warehouse_major.h"
#include "engine/engine.h"
#include "platform/ads/ad_plugin.h"
#include "platform/ads/toast.h"
#include "research/create.h"
#include "square/turntable.h"

using platform::ads::AdKind;
using platform::ads::AdUnitBuilder;
using platform::ads::MediationService;
using platform::ads::NativeHandle;

// Both flags are static, so they outlast any one manager: a video cached before a scene change
// still counts as loaded for the next manager. ShowRewardAd also asks the service itself whether
// the video is ready.
bool ZentavoSdkManager::rewardVideoAdLoadSuccess = false;
bool ZentavoSdkManager::interstitialAdLoadSuccess = false;

namespace {

// Joins head, code and message without adding a space after the head, so the head must bring its
// own: "OnError-- code : ", 5 and "no fill" give "OnError-- code : 5--message : no fill".
std::string CodeMessage(const char* head, int32_t code, const std::string& message) {
  return head + std::to_string(code) + "--message : " + message;
}

// The receiver of a boost, by its tag; null (and said in the log) when that screen is not
// open, as the wheel may be closed by the time a report arrives.
template <class T>
T* Receiver(engine::Engine& engine, const char* tag, int32_t mode) {
  // A missing node and a node without the component end the same way: null is returned and the
  // error names the mode, the type and the tag.
  engine::Node* node = engine.scene().FindWithTag(tag);
  T* receiver = node ? node->Get<T>() : nullptr;
  if (!receiver)
    engine.log().Error("reward mode " + std::to_string(mode) + ": no " + T::kTypeName + " on an open object tagged " +
                       tag + "; nothing handed out");
  return receiver;
}

// Logs which network filled the ad just shown. A null service is accepted, so callers can pass on
// what they found without a check of their own.
void LogShownInfo(engine::Engine& engine, MediationService* service, AdKind kind, const char* what) {
  if (!service) return;
  platform::ads::ShownAdInfo info = service->GetShownAdInfo(kind);
  engine.log().Info(std::string(what) + " network: " + info.networkName + ", eCPM: " + info.ecpm +
                    ", network unit: " + info.networkUnitId);
}

}  // namespace

void ZentavoSdkManager::ResetLoadFlags() {
  rewardVideoAdLoadSuccess = false;
  interstitialAdLoadSuccess = false;
}

// ---- the manager ----------------------------------------------------------------------------

void ZentavoSdkManager::OnCreate() {
  // The first video is requested as soon as the manager exists, because a press on an ad button
  // shows a loaded video and does not start a load.
  LoadNormalRewardAdV();
}

void ZentavoSdkManager::Update(float) {
  // The one place where queued show-time reports run. Without this call each frame, no reward
  // would be handed out.
  _frameQueue->Drain();
}

// Returns the service, or null when the scene has none. The pointer kept here is weak, so this
// manager does not keep the service alive; once it has expired, the scene is searched again and
// the first dispatcher found supplies the new one. Callers hold the returned shared pointer while
// they use it.
std::shared_ptr<MediationService> ZentavoSdkManager::Service() {
  if (auto s = _service.lock()) return s;
  for (auto* plugin : engine().scene().FindAll<platform::ads::AdDispatcher>()) {
    std::shared_ptr<MediationService> s = plugin->service();
    _service = s;
    return s;
  }
  engine().log().Error("ZentavoSdkManager: no advertising service in this scene");
  return nullptr;
}

// Falls back to the log when there is no service, so the text is not lost.
void ZentavoSdkManager::Toast(const std::string& text) {
  if (auto s = Service())
    s->Toast(text);
  else
    engine().log().Info("toast: " + text);
}

// Null when the tag or the component is missing; the error is logged here, so callers only need to
// skip their work.
ZentavoSdkManager* ZentavoSdkManager::OnCanvas(engine::Engine& engine) {
  engine::Node* canvas = engine.scene().FindWithTag("Canvas");
  ZentavoSdkManager* m = canvas ? canvas->Get<ZentavoSdkManager>() : nullptr;
  if (!m) engine.log().Error("no ZentavoSdkManager on the object tagged Canvas");
  return m;
}

// The static way to a toast, for listeners that have no manager at hand.
void ZentavoSdkManager::ToastVia(engine::Engine& engine, const std::string& text) {
  if (ZentavoSdkManager* m = OnCanvas(engine))
    m->Toast(text);
  else
    engine.log().Info("toast: " + text);
}

void ZentavoSdkManager::LoadNormalRewardAdV() {
  LoadRewardAd(kRewardVideoUnit, false);
}

void ZentavoSdkManager::LoadNormalRewardAdVDelay(int32_t time) {
  // The wait is cancelled or kept by the scheduler under this manager as its owner; the load
  // itself is the same one that OnCreate starts.
  engine().scheduler().After(static_cast<float>(time), this, [this] { LoadNormalRewardAdV(); });
}

// Only starts a load. The outcome comes later through RewardVideoAdListener, whose cached report
// raises the flag that ShowRewardAd needs. Without a service nothing is requested, and Service has
// already logged why.
void ZentavoSdkManager::LoadRewardAd(std::string unitID, bool getExpress) {
  auto service = Service();
  if (!service) return;
  AdUnitBuilder builder;
  builder.SetCodeId(unitID)
      .SetImageAcceptedSize(1080, 1920)
      .SetRewardName("金币")
      .SetRewardAmount(3)
      .SetUserID("user123")
      .SetMediaExtra("media_extra")
      .SetExpressAdIfCan(getExpress)
      .SetPlayOption(getRewardVideoPlayOption(true));
  engine().log().Info("LoadRewardAd " + unitID);
  service->LoadRewardVideo(builder.Build(), std::make_shared<RewardVideoAdListener>(engine()));
}

void ZentavoSdkManager::ShowRewardAd(int32_t modeTemp) {
  auto service = Service();
  // All three must hold: the flag says a video was cached, a service exists, and the service still
  // reports the video ready. The service pointer is tested before it is used. A refused press
  // shows the toast and leaves mode as it was.
  if (!rewardVideoAdLoadSuccess || !service || !service->IsRewardVideoReady()) {
    engine().log().Info("ShowRewardAd(" + std::to_string(modeTemp) + "): no rewarded video is loaded and ready");
    Toast(kLoadFailedToast);
    return;
  }
  // Stored before the show starts, because HandOutReward reads mode when a report is handled and
  // has no other record of which button asked.
  mode = modeTemp;
  std::map<std::string, int32_t> extraInfo{
      {MediationService::kSceneTypeKey, MediationService::kSceneTypeGameEndReward}};
  // The listener gets the frame queue through a weak pointer, so a late report cannot keep the
  // queue alive after its manager has gone.
  service->ShowRewardVideo(std::make_shared<RewardAdInteractionListener>(engine(), _frameQueue), extraInfo);
  // The video is spent once shown, so a second press gets the toast until another cached report
  // raises the flag.
  rewardVideoAdLoadSuccess = false;
}

// Builds the native play option that goes into the rewarded video's unit; null without a service.
// The native manager is fetched on first use and kept for later calls, shared with
// getFullVideoOrFeedPlayOption.
NativeHandle ZentavoSdkManager::getRewardVideoPlayOption(bool muted) {
  auto service = Service();
  if (!service) return nullptr;
  if (!mAdManager) mAdManager = service->GetNativeManager();
  return service->CallManagerMethod(mAdManager, MediationService::kRewardVideoOptionMethod, {muted});
}

// The interstitial's counterpart of getRewardVideoPlayOption. The two values are passed by
// position, express first and muted second, so their order must match the native method.
NativeHandle ZentavoSdkManager::getFullVideoOrFeedPlayOption(bool useExpress2IfCanForGDT, bool muted) {
  auto service = Service();
  if (!service) return nullptr;
  if (!mAdManager) mAdManager = service->GetNativeManager();
  return service->CallManagerMethod(mAdManager, MediationService::kFullVideoOptionMethod,
                                    {useExpress2IfCanForGDT, muted});
}

// The express choice is used twice, in the play option and in the unit itself, so both agree. The
// play option is built with muted false, while the rewarded video asks for true.
void ZentavoSdkManager::LoadInterstitalAd(bool useExpress2IfCanForGDT) {
  auto service = Service();
  if (!service) return;
  AdUnitBuilder builder;
  builder.SetCodeId(kInterstitialUnit)
      .SetImageAcceptedSize(414, 300)
      .SetExpressAdIfCan(true)
      .SetPlayOption(getFullVideoOrFeedPlayOption(useExpress2IfCanForGDT, false))
      .SetUseExpress2IfCanForGDT(useExpress2IfCanForGDT);
  engine().log().Info(std::string("LoadInterstitalAd ") + kInterstitialUnit);
  service->LoadInterstitial(builder.Build(), std::make_shared<InterstitialAdCallback>(engine()));
}

void ZentavoSdkManager::ShowInterstitalAd() {
  auto service = Service();
  // The flag is not lowered here but by the show and dismiss reports. Unlike ShowRewardAd, no mode
  // is stored, since an interstitial brings no reward.
  if (interstitialAdLoadSuccess && service && service->IsInterstitialReady()) {
    service->ShowInterstitial(std::make_shared<InterstitialAdInteractionCallback>(engine()));
    return;
  }
  engine().log().Info("ShowInterstitalAd: no interstitial is loaded and ready");
  Toast("请先加载广告或等待广告加载完成");
}

// A banner has no show call in this class: the interaction callback is handed over together with
// the load callback, and no flag records the result.
void ZentavoSdkManager::LoadBannerAd() {
  auto service = Service();
  if (!service) return;
  AdUnitBuilder builder;
  builder.SetCodeId(kBannerUnit).SetAutoRefreshTime(10).SetImageAcceptedSize(320, 150);
  engine().log().Info(std::string("LoadBannerAd ") + kBannerUnit);
  service->LoadBanner(builder.Build(), std::make_shared<BannerAdCallback>(engine()),
                      std::make_shared<BannerAdInteractionCallback>(engine()));
}

// Asks for the Main scene first and then strips the toast and dispatcher components from the
// current one. After that, a Service call whose weak pointer has expired finds no dispatcher here
// and returns null.
void ZentavoSdkManager::ReturnMainScene() {
  engine().LoadScene("Main");
  // The plug-in's parts of this scene go now; the new scene brings its own. (The stand-in
  // plug-in has no screen-orientation part: the game only runs upright.)
  auto& scene = engine().scene();
  for (auto* toast : scene.FindAll<platform::ads::ToastService>()) toast->node()->RemoveComponent(toast);
  for (auto* plugin : scene.FindAll<platform::ads::AdDispatcher>()) plugin->node()->RemoveComponent(plugin);
}

// Makes mode and the load and show calls reachable by name, as the ad buttons' binding to
// ShowRewardAd needs. Renaming a string here breaks whatever refers to it.
void ZentavoSdkManager::Reflect(engine::TypeBuilder<ZentavoSdkManager>& t) {
  t.field("mode", &ZentavoSdkManager::mode)
      .op("LoadNormalRewardAdV", &ZentavoSdkManager::LoadNormalRewardAdV)
      .op("LoadNormalRewardAdVDelay", &ZentavoSdkManager::LoadNormalRewardAdVDelay)
      .op("LoadRewardAd", &ZentavoSdkManager::LoadRewardAd)
      .op("ShowRewardAd", &ZentavoSdkManager::ShowRewardAd)
      .op("LoadInterstitalAd", &ZentavoSdkManager::LoadInterstitalAd)
      .op("ShowInterstitalAd", &ZentavoSdkManager::ShowInterstitalAd)
      .op("LoadBannerAd", &ZentavoSdkManager::LoadBannerAd)
      .op("ReturnMainScene", &ZentavoSdkManager::ReturnMainScene);
}

// ---- rewarded video: load results -----------------------------------------------------------

void ZentavoSdkManager::RewardVideoAdListener::OnError(int32_t code, std::string message) {
  // No new load from here: a failing network is asked again only after the next close,
  // completion or play error, or at the next scene start.
  const std::string text = CodeMessage("OnRewardVideoAdLoadError-- code : ", code, message);
  // Goes to both the log and the screen. The load flag is left alone, as this report says nothing
  // about a video cached earlier.
  engine_.log().Error(text);
  ToastVia(engine_, text);
}

void ZentavoSdkManager::RewardVideoAdListener::OnRewardVideoAdLoad(NativeHandle) {
  // Loaded is not yet enough: the flag waits for the cached report below.
  engine_.log().Info("OnRewardVideoAdLoad");
}

void ZentavoSdkManager::RewardVideoAdListener::OnRewardVideoAdCached() {
  engine_.log().Info("OnRewardVideoAdCached");
  // The only place that raises this flag, and so what makes ShowRewardAd possible again.
  rewardVideoAdLoadSuccess = true;
}

// ---- rewarded video: show-time reports (queued from the service thread) ---------------------

void ZentavoSdkManager::RewardAdInteractionListener::Queue(std::function<void(RewardAdInteractionListener&)> handler) {
  // The report may come while the scene is being freed; then nobody is left to run it.
  if (auto queue = frameQueue_.lock())
    queue->Post([self = shared_from_this(), handler = std::move(handler)] { handler(*self); });
}

void ZentavoSdkManager::RewardAdInteractionListener::Debug(const std::string& line) {
  engine_.log().Info(line);
}

void ZentavoSdkManager::RewardAdInteractionListener::OnAdShow() {
  // The handler receives the listener as a parameter, and the queued call holds a shared pointer
  // to it, so the listener lives until the handler has run even if the service drops it first.
  Queue([](RewardAdInteractionListener& l) { l.AdShown(); });
}

void ZentavoSdkManager::RewardAdInteractionListener::AdShown() {
  // Touched in the handler and not in OnAdShow, which keeps the plain static flag on the frame
  // thread.
  rewardVideoAdLoadSuccess = false;
  Debug("OnAdShow");
  ZentavoSdkManager* m = OnCanvas(engine_);
  if (!m) return;
  auto service = m->Service();
  LogShownInfo(engine_, service.get(), AdKind::RewardVideo, "RewardVideo");
}

void ZentavoSdkManager::RewardAdInteractionListener::OnViewRenderFail(int32_t code, std::string message) {
  // Code and message are captured by value, since the handler runs after this call has returned.
  Queue([code, message](RewardAdInteractionListener& l) {
    l.Debug("OnViewRenderFail code : " + std::to_string(code) + " message : " + message);
  });
}

void ZentavoSdkManager::RewardAdInteractionListener::OnRewardVerifyFail() {
  Queue([](RewardAdInteractionListener& l) { l.Debug("OnRewardVerifyFail"); });
}

void ZentavoSdkManager::RewardAdInteractionListener::OnAdVideoBarClick() {
  Queue([](RewardAdInteractionListener& l) { l.Debug("OnAdVideoBarClick"); });
}

void ZentavoSdkManager::RewardAdInteractionListener::OnAdClose() {
  // The hand-out comes first and also requests the next video. The flag then goes down and stays
  // down until a cached report raises it.
  Queue([](RewardAdInteractionListener& l) {
    l.HandOutReward("OnAdClose");
    rewardVideoAdLoadSuccess = false;
  });
}

void ZentavoSdkManager::RewardAdInteractionListener::OnVideoComplete() {
  // Leads to the same hand-out as a close; the text passed along only marks in the log which
  // report caused it.
  Queue([](RewardAdInteractionListener& l) { l.HandOutReward("OnVideoComplete"); });
}

void ZentavoSdkManager::RewardAdInteractionListener::HandOutReward(const char* report) {
  // Every completion and every close hands out the boost of the current mode once, whatever
  // came before: a video watched to the end and then closed rewards twice.
  ZentavoSdkManager* m = OnCanvas(engine_);
  // Without a manager there is no mode to read, so nothing is handed out and no new video is
  // requested.
  if (!m) return;
  // Read once into a local, so the receiver's error, the choice of boost and the log line name the
  // same mode even if a receiver's call were to change the field.
  const int32_t rewardMode = m->mode;
  // Each mode pairs a tag with a component type. Mode 2, for example, looks up the object tagged
  // Market and refreshes its Market component; if that is missing, the boost is dropped with a log
  // entry.
  switch (rewardMode) {
    case 1:
      if (auto* r = Receiver<WarehouseMajor>(engine_, "Warehouseview", rewardMode)) r->ADComplete();
      break;
    case 2:
      if (auto* r = Receiver<Market>(engine_, "Market", rewardMode)) r->Refresh();
      break;
    case 3:
      if (auto* r = Receiver<Create>(engine_, "CreateView", rewardMode)) r->ADComplete();
      break;
    case 4:
      if (auto* r = Receiver<Turntable>(engine_, "Turntableview", rewardMode)) r->ADtime();
      break;
    // Any other mode, such as the initial 0, hands out nothing but still goes on to request the
    // next video.
    default:
      break;
  }
  // Outside the switch on purpose of order: the next load is requested whether or not a receiver
  // was found.
  m->LoadNormalRewardAdV();
  Debug(std::string(report) + ": reward mode " + std::to_string(rewardMode) + ", next video requested");
}

void ZentavoSdkManager::RewardAdInteractionListener::OnVideoError(int32_t errCode, std::string errMsg) {
  Queue([errCode, errMsg](RewardAdInteractionListener& l) { l.VideoError(errCode, errMsg); });
}

void ZentavoSdkManager::RewardAdInteractionListener::VideoError(int32_t errCode, const std::string& errMsg) {
  ZentavoSdkManager* m = OnCanvas(engine_);
  // A play error waits 10 on the scheduler before the next request, where a close or completion
  // asks at once. No boost is handed out on this path.
  if (m) m->LoadNormalRewardAdVDelay(10);
  const std::string text = "OnVideoError-- errCode : " + std::to_string(errCode) + ",errMsg:" + errMsg;
  engine_.log().Error(text);
  ToastVia(engine_, text);
}

void ZentavoSdkManager::RewardAdInteractionListener::OnRewardVerify(bool rewardVerify) {
  Queue([rewardVerify](RewardAdInteractionListener& l) {
    // The verdict is written to the log and changes no state; the hand-out is tied to the close
    // and completion reports.
    l.Debug(std::string("verify:") + (rewardVerify ? "true" : "false"));
  });
}

void ZentavoSdkManager::RewardAdInteractionListener::OnSkippedVideo() {
  Queue([](RewardAdInteractionListener& l) { l.Debug("OnSkippedVideo"); });
}

void ZentavoSdkManager::RewardAdInteractionListener::OnWaterfallFillFail(std::string fillFailMessageInfo) {
  Queue(
      [fillFailMessageInfo](RewardAdInteractionListener& l) { l.Debug("OnWaterfallFillFail " + fillFailMessageInfo); });
}

void ZentavoSdkManager::RewardAdInteractionListener::OnAdShowFailed(int32_t errcode, std::string errorMsg) {
  Queue([errcode, errorMsg](RewardAdInteractionListener& l) {
    l.Debug("OnAdShowFailed errcode : " + std::to_string(errcode) + " errorMsg : " + errorMsg);
  });
}

// ---- interstitial ---------------------------------------------------------------------------

void ZentavoSdkManager::InterstitialAdCallback::OnError(int32_t code, std::string message) {
  // Interstitial and banner callbacks act directly instead of queueing, because their reports
  // already arrive on the frame thread.
  const std::string text = CodeMessage("OnError-- code : ", code, message);
  engine_.log().Error(text);
  ToastVia(engine_, text);
}

void ZentavoSdkManager::InterstitialAdCallback::OnInterstitialAdLoad(NativeHandle) {
  engine_.log().Info("OnInterstitialAdLoad");
  ToastVia(engine_, "OnInterstitialAdLoad");
  // Raised on load, one step earlier than for the rewarded video, which waits for its cached
  // report.
  interstitialAdLoadSuccess = true;
}

void ZentavoSdkManager::InterstitialAdInteractionCallback::OnAdClicked() {
  engine_.log().Info("InterstitialAd click");
  ToastVia(engine_, "InterstitialAd click");
}

void ZentavoSdkManager::InterstitialAdInteractionCallback::OnAdShow() {
  engine_.log().Info("InterstitialAd OnAdShow");
  ToastVia(engine_, "InterstitialAd OnAdShow");
  // Lowered once the ad is on screen, so ShowInterstitalAd refuses until another load succeeds.
  interstitialAdLoadSuccess = false;
  ZentavoSdkManager* m = OnCanvas(engine_);
  // With no Canvas manager the service stays null, and LogShownInfo then writes nothing.
  auto service = m ? m->Service() : nullptr;
  LogShownInfo(engine_, service.get(), AdKind::Interstitial, "InterstitialAd");
}

void ZentavoSdkManager::InterstitialAdInteractionCallback::OnAdDismiss() {
  engine_.log().Info("InterstitialAd OnAdDismiss");
  ToastVia(engine_, "InterstitialAd OnAdDismiss");
  // No new interstitial is requested here; the next one needs its own LoadInterstitalAd call.
  interstitialAdLoadSuccess = false;
}

void ZentavoSdkManager::InterstitialAdInteractionCallback::OnWaterfallFillFail(std::string fillFailMessageInfo) {
  engine_.log().Info("InterstitialAd OnWaterfallFillFail " + fillFailMessageInfo);
}

void ZentavoSdkManager::InterstitialAdInteractionCallback::OnAdShowFailed(int32_t errcode, std::string errorMsg) {
  engine_.log().Info("InterstitialAd OnAdShowFailed errcode : " + std::to_string(errcode) + " errorMsg : " + errorMsg);
}

// ---- banner ---------------------------------------------------------------------------------

void ZentavoSdkManager::BannerAdCallback::OnError(int32_t code, std::string message) {
  const std::string text = CodeMessage("OnError-- code : ", code, message);
  engine_.log().Error(text);
  ToastVia(engine_, text);
}

void ZentavoSdkManager::BannerAdCallback::OnBannerAdLoad(NativeHandle) {
  // Reports only: a banner has no load flag to raise.
  engine_.log().Info("OnBannerAdLoad");
  ToastVia(engine_, "OnBannerAdLoad");
}

void ZentavoSdkManager::BannerAdCallback::OnWaterfallFillFail(std::string fillFailMessageInfo) {
  engine_.log().Info("BannerAd OnWaterfallFillFail " + fillFailMessageInfo);
}

void ZentavoSdkManager::BannerAdInteractionCallback::OnAdClicked() {
  engine_.log().Info("BannerAd OnAdClicked");
  ToastVia(engine_, "BannerAd OnAdClicked");
}

void ZentavoSdkManager::BannerAdInteractionCallback::OnAdShow() {
  engine_.log().Info("BannerAd OnAdShow");
  ToastVia(engine_, "BannerAd OnAdShow");
  ZentavoSdkManager* m = OnCanvas(engine_);
  auto service = m ? m->Service() : nullptr;
  // The service is looked up again for this report, so the details come from the one in the
  // current scene.
  LogShownInfo(engine_, service.get(), AdKind::Banner, "BannerAd");
}

void ZentavoSdkManager::BannerAdInteractionCallback::OnAdDismiss() {
  // Leaves no state to reset, as nothing in this class records that a banner is showing.
  engine_.log().Info("BannerAd OnAdDismiss");
  ToastVia(engine_, "BannerAd OnAdDismiss");
}
