#pragma once
// The mediation service as it behaves on a phone, without a network: it "loads" ads on a
// thread of its own, hands load results and interstitial/banner display events to the frame
// thread through the plug-in's queue, and reports the rewarded video's show-time callbacks
// from its own thread, exactly where the native service reports them.
//
// Two ways to drive it:
//   Window   - loads fill by themselves after `windowFillDelaySeconds` of real time, and the
//              video overlay (AdVideoOverlay) plays a shown ad and ends it.
//   Scripted - every load waits for an answer (Answer) and every shown ad for its end
//              (FinishShow); the console's `ads` commands say them. Nothing times out.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ads/call_queue.h"
#include "platform/ads/mediation_service.h"

namespace platform::ads {

class StandInAdService : public MediationService {
 public:
  enum class Mode { Window, Scripted };
  enum class Finish { Complete, Close, Both, Error };

  // The answer to a load request: a fill, or a failure with the network's code and message.
  struct LoadAnswer {
    bool fill = true;
    int32_t code = 0;
    std::string message;
    std::optional<AdKind> kind;  // answers only a request of this kind; any kind when empty
  };

  // The code the stand-in reports when asked to show an ad it does not have.
  static constexpr int32_t kNothingToShow = 40001;

  explicit StandInAdService(Mode mode);
  ~StandInAdService() override;  // stops the service thread and waits for it
  StandInAdService(const StandInAdService&) = delete;
  StandInAdService& operator=(const StandInAdService&) = delete;

  // The mode new services start in. A console attached to the game makes it Scripted, so a
  // script or test is never overtaken by a load that filled by itself.
  static void SetDefaultMode(Mode mode);
  static Mode DefaultMode();

  // Where toasts go (the plug-in hands them to the toast component); without a sink they are
  // dropped.
  void SetToastSink(std::function<void(const std::string&)> sink) { toastSink_ = std::move(sink); }

  // ---- MediationService (frame thread) --------------------------------------------------
  NativeHandle GetNativeManager() override;
  NativeHandle CallManagerMethod(const NativeHandle& manager, const std::string& method,
                                 const std::vector<bool>& args) override;
  void LoadRewardVideo(const AdUnit& unit, std::shared_ptr<IRewardVideoAdListener> listener) override;
  bool IsRewardVideoReady() override;
  void ShowRewardVideo(std::shared_ptr<IRewardAdInteractionListener> listener,
                       const std::map<std::string, int32_t>& extraInfo) override;
  void LoadInterstitial(const AdUnit& unit, std::shared_ptr<IInterstitialAdCallback> listener) override;
  bool IsInterstitialReady() override;
  void ShowInterstitial(std::shared_ptr<IInterstitialAdInteractionCallback> listener) override;
  void LoadBanner(const AdUnit& unit, std::shared_ptr<IBannerAdCallback> listener,
                  std::shared_ptr<IBannerAdInteractionCallback> interaction) override;
  ShownAdInfo GetShownAdInfo(AdKind kind) override;
  void Toast(const std::string& text) override;

  // ---- the plug-in's frame-thread side --------------------------------------------------
  // Runs the load results and display events that have come in; answers how many.
  size_t DispatchToFrameThread();

  // ---- driving it (frame thread) --------------------------------------------------------
  Mode mode() const { return mode_; }
  void SetMode(Mode mode);
  // Answers the oldest unanswered load request (of the answer's kind, if it names one), or
  // keeps the answer for the next request. True when a waiting request took it.
  bool Answer(LoadAnswer answer);
  // Ends the ad being shown. False with the reason when none is showing.
  bool FinishShow(Finish how, int32_t code, const std::string& message, std::string& err);
  // The kind of ad on screen now, if any, and a number that changes with every new showing.
  std::optional<AdKind> showing() const { return showing_; }
  uint64_t showSerial() const { return showSerial_; }
  // The listener of the rewarded video shown most recently (kept after it ends).
  std::shared_ptr<IRewardAdInteractionListener> lastRewardListener() const { return lastRewardListener_; }

  // Runs `fn` on the service thread after every job posted before it.
  void RunOnServiceThread(std::function<void()> fn);
  // Blocks until the service thread has run every job that is due now (timed jobs of the
  // window mode that fall due later are not waited for).
  void WaitIdle();
  // Blocks until no job is left at all, timed ones included.
  void WaitAll();
  bool OnServiceThread() const { return std::this_thread::get_id() == worker_.get_id(); }

  // Counts, pending requests, readiness and the last requests, for the console.
  nlohmann::json Status() const;

  float windowFillDelaySeconds = 1.0f;  // window mode: how long a load takes
  float windowVideoSeconds = 5.0f;      // window mode: how long the overlay plays an ad

 private:
  using Clock = std::chrono::steady_clock;
  struct Request {
    uint64_t id = 0;
    AdKind kind = AdKind::RewardVideo;
    AdUnit unit;
    std::shared_ptr<IRewardVideoAdListener> reward;
    std::shared_ptr<IInterstitialAdCallback> interstitial;
    std::shared_ptr<IBannerAdCallback> banner;
    std::shared_ptr<IBannerAdInteractionCallback> bannerInteraction;
    bool answered = false;  // its answer is on the way
    bool autoFill = false;  // window mode: a fill is scheduled for it
  };
  struct Job {
    Clock::time_point due;
    uint64_t order;
    std::function<void()> fn;
  };

  void AddRequest(Request r);
  void Match();
  void ScheduleAutoFill(Request& r);
  void Deliver(uint64_t requestId, const LoadAnswer& answer, bool automatic);
  void PostJob(float delaySeconds, std::function<void()> fn);
  void ToFrameThread(std::function<void()> fn);
  void WorkerLoop();
  static const char* KindName(AdKind kind);

  // Frame-thread state.
  Mode mode_;
  std::deque<Request> requests_;
  std::deque<LoadAnswer> answers_;
  uint64_t nextRequestId_ = 0;
  bool rewardReady_ = false;
  bool interstitialReady_ = false;
  std::optional<AdKind> showing_;
  uint64_t showSerial_ = 0;
  std::shared_ptr<IRewardAdInteractionListener> rewardShow_;
  std::shared_ptr<IRewardAdInteractionListener> lastRewardListener_;
  std::shared_ptr<IInterstitialAdInteractionCallback> interstitialShow_;
  std::map<AdKind, int32_t> loadCount_, showCount_;
  std::map<AdKind, AdUnit> lastUnit_;
  std::map<AdKind, std::string> loadedCode_, shownCode_;
  std::map<std::string, int32_t> lastShowExtra_;
  NativeHandle manager_;
  std::function<void(const std::string&)> toastSink_;

  // Shared with the service thread.
  CallQueue frameQueue_;
  std::mutex jobsMutex_;
  std::condition_variable jobsChanged_, jobsIdle_;
  std::vector<Job> jobs_;
  uint64_t jobCounter_ = 0;
  bool running_ = false;
  bool stop_ = false;
  std::thread worker_;  // last: started when everything above exists
};

}  // namespace platform::ads
