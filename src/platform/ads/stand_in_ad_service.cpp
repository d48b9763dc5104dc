/*
 * Accepts ad loads and shows, and plays the ad network's part with a worker thread and two queues.
 * A load becomes an entry in requests_, is paired with a scripted answer or given a timer, and
 * ends in Deliver, which removes it and calls its listener. A filled load sets a ready flag, a
 * show consumes that flag and sets showing_, and FinishShow clears it again. Requests, answers and
 * show state carry no lock, so they belong to the frame thread; jobsMutex_ guards just the job
 * list and its flags. Results bound for the frame thread wait in frameQueue_ until
 * DispatchToFrameThread drains it.
 */
#include "platform/ads/stand_in_ad_service.h"

#include <algorithm>
#include <atomic>

namespace platform::ads {

namespace {
// Atomic, so one thread may set the default while another reads it. Changing it leaves existing
// services alone, since each keeps its own mode_.
std::atomic<StandInAdService::Mode> gDefaultMode{StandInAdService::Mode::Window};

NativeHandle MakeObject(std::string className, std::map<std::string, bool> flags = {}) {
  auto o = std::make_shared<NativeObject>();
  o->className = std::move(className);
  o->flags = std::move(flags);
  return o;
}

nlohmann::json UnitJson(const AdUnit& u) {
  nlohmann::json j = {{"code", u.code},
                      {"width", u.width},
                      {"height", u.height},
                      {"rewardName", u.rewardName},
                      {"rewardAmount", u.rewardAmount},
                      {"userId", u.userId},
                      {"mediaExtra", u.mediaExtra},
                      {"expressIfCan", u.expressIfCan},
                      {"useExpress2IfCan", u.useExpress2IfCan},
                      {"autoRefreshTime", u.autoRefreshTime}};
  // The flags sit beside "class" in the same object, so a muted reward option becomes {"class":
  // "RewardVideoPlayOption", "muted": true}. A unit without an option still gets the key, with
  // null.
  if (u.playOption) {
    j["playOption"] = {{"class", u.playOption->className}};
    for (const auto& [k, v] : u.playOption->flags) j["playOption"][k] = v;
  } else {
    j["playOption"] = nullptr;
  }
  return j;
}
}  // namespace

void StandInAdService::SetDefaultMode(Mode mode) {
  gDefaultMode.store(mode);
}
StandInAdService::Mode StandInAdService::DefaultMode() {
  return gDefaultMode.load();
}

StandInAdService::StandInAdService(Mode mode) : mode_(mode), worker_([this] { WorkerLoop(); }) {}

// Jobs still in the list are dropped unrun, because the worker tests stop_ before it looks for
// work; a job already running is finished first. stop_ is set under the mutex so that the worker
// cannot miss the change between testing it and starting to wait.
StandInAdService::~StandInAdService() {
  {
    std::lock_guard<std::mutex> lock(jobsMutex_);
    stop_ = true;
  }
  jobsChanged_.notify_all();
  if (worker_.joinable()) worker_.join();
}

const char* StandInAdService::KindName(AdKind kind) {
  switch (kind) {
    case AdKind::RewardVideo:
      return "rewardVideo";
    case AdKind::Interstitial:
      return "interstitial";
    case AdKind::Banner:
      return "banner";
  }
  return "?";
}

// ---- the service thread ---------------------------------------------------------------------

void StandInAdService::WorkerLoop() {
  // The lock is held throughout except while a job runs. Both waits go back to the top of the
  // loop, so a spurious wake-up, a new earlier job or a stop is judged afresh.
  std::unique_lock<std::mutex> lock(jobsMutex_);
  for (;;) {
    if (stop_) return;
    if (jobs_.empty()) {
      jobsChanged_.wait(lock);
      continue;
    }
    // The list is unsorted, so the earliest job is searched for each time. Jobs with the same due
    // time run in the order they were posted.
    auto next = std::min_element(jobs_.begin(), jobs_.end(), [](const Job& a, const Job& b) {
      return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    if (next->due > Clock::now()) {
      // A copy: the job list may grow, and move, while this thread waits.
      const Clock::time_point due = next->due;
      jobsChanged_.wait_until(lock, due);
      continue;
    }
    // The job leaves the list before it runs, so running_ has to stand for it meanwhile; otherwise
    // WaitIdle and WaitAll would return while it is still at work. Running it unlocked lets the
    // job post further jobs without deadlocking.
    std::function<void()> fn = std::move(next->fn);
    jobs_.erase(next);
    running_ = true;
    lock.unlock();
    fn();
    fn = nullptr;  // whatever it captured goes here, on this thread, not under the lock
    lock.lock();
    running_ = false;
    jobsIdle_.notify_all();
  }
}

void StandInAdService::PostJob(float delaySeconds, std::function<void()> fn) {
  const auto delay = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<float>(delaySeconds));
  {
    std::lock_guard<std::mutex> lock(jobsMutex_);
    // The due time and the counter are both taken under the lock, so two jobs with no delay keep
    // their posting order even if the clock reads the same for both.
    jobs_.push_back({Clock::now() + delay, ++jobCounter_, std::move(fn)});
  }
  jobsChanged_.notify_all();
}

// Goes by way of the service thread instead of posting to frameQueue_ directly, so the call lines
// up behind service jobs that are already due. The lambda is mutable so that fn can be moved on,
// not copied.
void StandInAdService::ToFrameThread(std::function<void()> fn) {
  PostJob(0, [this, fn = std::move(fn)]() mutable { frameQueue_.Post(std::move(fn)); });
}

void StandInAdService::RunOnServiceThread(std::function<void()> fn) {
  PostJob(0, std::move(fn));
}

// Must not be called from a job: running_ stays true until that job returns, so the wait would
// never end. When it returns, frame-thread calls may still sit in frameQueue_, and their listeners
// hear nothing until DispatchToFrameThread runs.
void StandInAdService::WaitIdle() {
  std::unique_lock<std::mutex> lock(jobsMutex_);
  jobsIdle_.wait(lock, [this] {
    if (running_) return false;
    const auto now = Clock::now();
    return std::none_of(jobs_.begin(), jobs_.end(), [now](const Job& j) { return j.due <= now; });
  });
}

void StandInAdService::WaitAll() {
  std::unique_lock<std::mutex> lock(jobsMutex_);
  jobsIdle_.wait(lock, [this] { return !running_ && jobs_.empty(); });
}

size_t StandInAdService::DispatchToFrameThread() {
  return frameQueue_.Drain();
}

// ---- the native manager ---------------------------------------------------------------------

NativeHandle StandInAdService::GetNativeManager() {
  // Made once and kept, because CallManagerMethod recognises the manager by comparing handles.
  if (!manager_) manager_ = MakeObject("ZentavoAdManager");
  return manager_;
}

// The method name and the argument count must both fit. An unknown method, a wrong count or a
// handle other than the one from GetNativeManager gives null.
NativeHandle StandInAdService::CallManagerMethod(const NativeHandle& manager, const std::string& method,
                                                 const std::vector<bool>& args) {
  if (!manager || manager != manager_) return nullptr;
  if (method == kRewardVideoOptionMethod && args.size() == 1)
    return MakeObject("RewardVideoPlayOption", {{"muted", args[0]}});
  if (method == kFullVideoOptionMethod && args.size() == 2)
    return MakeObject("FullVideoOrFeedPlayOption", {{"useExpress2IfCanForGDT", args[0]}, {"muted", args[1]}});
  return nullptr;
}

// ---- loads ----------------------------------------------------------------------------------

void StandInAdService::AddRequest(Request r) {
  r.id = ++nextRequestId_;
  ++loadCount_[r.kind];
  lastUnit_[r.kind] = r.unit;
  requests_.push_back(std::move(r));
  Match();
  Request& added = requests_.back();
  if (!added.answered && mode_ == Mode::Window) ScheduleAutoFill(added);
}

void StandInAdService::LoadRewardVideo(const AdUnit& unit, std::shared_ptr<IRewardVideoAdListener> listener) {
  Request r;
  r.kind = AdKind::RewardVideo;
  r.unit = unit;
  r.reward = std::move(listener);
  AddRequest(std::move(r));
}

void StandInAdService::LoadInterstitial(const AdUnit& unit, std::shared_ptr<IInterstitialAdCallback> listener) {
  Request r;
  r.kind = AdKind::Interstitial;
  r.unit = unit;
  r.interstitial = std::move(listener);
  AddRequest(std::move(r));
}

void StandInAdService::LoadBanner(const AdUnit& unit, std::shared_ptr<IBannerAdCallback> listener,
                                  std::shared_ptr<IBannerAdInteractionCallback> interaction) {
  Request r;
  r.kind = AdKind::Banner;
  r.unit = unit;
  r.banner = std::move(listener);
  r.bannerInteraction = std::move(interaction);
  AddRequest(std::move(r));
}

void StandInAdService::ScheduleAutoFill(Request& r) {
  r.autoFill = true;
  // The timer carries the id, not a reference, because the request may be gone or moved within the
  // deque when it fires. It cannot be cancelled; Deliver decides whether it still counts.
  const uint64_t id = r.id;
  PostJob(windowFillDelaySeconds, [this, id] { frameQueue_.Post([this, id] { Deliver(id, LoadAnswer{}, true); }); });
}

// Walks the answers oldest first and gives each the oldest unanswered request it fits. With a
// reward load and then a banner load waiting, a banner-only answer skips the first and takes the
// second. An answer that fits nothing stays queued.
void StandInAdService::Match() {
  for (auto a = answers_.begin(); a != answers_.end();) {
    auto r = std::find_if(requests_.begin(), requests_.end(),
                          [&](const Request& q) { return !q.answered && (!a->kind || *a->kind == q.kind); });
    if (r == requests_.end()) {
      ++a;
      continue;
    }
    // Marked at once, though the request stays in the list until delivery, so the next answer in
    // this loop cannot take it too. Clearing autoFill disarms a timer already running.
    r->answered = true;
    r->autoFill = false;
    const uint64_t id = r->id;
    // Copied before the erase, which destroys the queued answer; the job needs its own.
    LoadAnswer answer = *a;
    a = answers_.erase(a);
    // The network takes its time on the service thread; the result reaches the game through
    // the plug-in's frame-thread queue.
    ToFrameThread([this, id, answer] { Deliver(id, answer, false); });
  }
}

bool StandInAdService::Answer(LoadAnswer answer) {
  // Earlier leftovers already failed to match the waiting requests, so just the new answer can be
  // taken. With two leftovers the queue grows to three, and falls back to two exactly when a
  // request took it.
  const size_t before = answers_.size();
  answers_.push_back(std::move(answer));
  Match();
  return answers_.size() == before;
}

void StandInAdService::Deliver(uint64_t requestId, const LoadAnswer& answer, bool automatic) {
  auto it = std::find_if(requests_.begin(), requests_.end(), [&](const Request& r) { return r.id == requestId; });
  if (it == requests_.end()) return;
  // A fill scheduled in window mode no longer counts once a script took the request over.
  if (automatic && (!it->autoFill || it->answered)) return;
  // Taken out of the list before the listener is called, since a listener may start another load
  // from its callback and change requests_. From here on the request is finished, even if it has
  // no listener.
  Request r = std::move(*it);
  requests_.erase(it);
  switch (r.kind) {
    case AdKind::RewardVideo:
      if (!r.reward) return;
      if (answer.fill) {
        // Readiness and the unit code are set before the callbacks, so a listener can show the ad
        // straight from them.
        rewardReady_ = true;
        loadedCode_[r.kind] = r.unit.code;
        r.reward->OnRewardVideoAdLoad(MakeObject("RewardVideoAd"));
        r.reward->OnRewardVideoAdCached();
      } else {
        r.reward->OnError(answer.code, answer.message);
      }
      break;
    case AdKind::Interstitial:
      if (!r.interstitial) return;
      if (answer.fill) {
        interstitialReady_ = true;
        loadedCode_[r.kind] = r.unit.code;
        r.interstitial->OnInterstitialAdLoad(MakeObject("InterstitialAd"));
      } else {
        r.interstitial->OnError(answer.code, answer.message);
      }
      break;
    case AdKind::Banner:
      if (!r.banner) return;
      if (answer.fill) {
        // A banner goes on screen as soon as it has loaded.
        loadedCode_[r.kind] = r.unit.code;
        shownCode_[r.kind] = r.unit.code;
        // Counted as a show here, but showing_ is left alone: a banner does not block a video or
        // interstitial, and FinishShow does not end it.
        ++showCount_[r.kind];
        r.banner->OnBannerAdLoad(MakeObject("BannerAd"));
        if (r.bannerInteraction) r.bannerInteraction->OnAdShow();
      } else {
        r.banner->OnError(answer.code, answer.message);
      }
      break;
  }
}

void StandInAdService::SetMode(Mode mode) {
  // Without this, setting Window twice would start a second timer for each waiting load.
  if (mode == mode_) return;
  mode_ = mode;
  for (Request& r : requests_) {
    if (r.answered) continue;
    // Timers already posted still fire, but Deliver ignores them once this flag is off. Going the
    // other way, each unanswered load gets a full new delay.
    if (mode == Mode::Scripted)
      r.autoFill = false;
    else
      ScheduleAutoFill(r);
  }
}

// ---- showing --------------------------------------------------------------------------------

bool StandInAdService::IsRewardVideoReady() {
  // A loaded ad is held back while another is on screen and counts as ready again once FinishShow
  // has run.
  return rewardReady_ && !showing_;
}
bool StandInAdService::IsInterstitialReady() {
  return interstitialReady_ && !showing_;
}

// The outcome is reported on the service thread, so the listener must cope with being called
// there. Without a listener the extra info is recorded but nothing is shown, and a loaded ad stays
// ready.
void StandInAdService::ShowRewardVideo(std::shared_ptr<IRewardAdInteractionListener> listener,
                                       const std::map<std::string, int32_t>& extraInfo) {
  lastShowExtra_ = extraInfo;
  if (!listener) return;
  if (!IsRewardVideoReady()) {
    PostJob(0, [listener] { listener->OnAdShowFailed(kNothingToShow, "no rewarded video is ready"); });
    return;
  }
  // One load pays for one show. The state changes at once, before the listener hears OnAdShow, so
  // a second call made right away is refused.
  rewardReady_ = false;
  showing_ = AdKind::RewardVideo;
  ++showSerial_;
  ++showCount_[AdKind::RewardVideo];
  shownCode_[AdKind::RewardVideo] = loadedCode_[AdKind::RewardVideo];
  rewardShow_ = listener;
  lastRewardListener_ = listener;
  PostJob(0, [listener] { listener->OnAdShow(); });
}

// Same steps as for the rewarded video, but the listener is called through the frame-thread queue.
void StandInAdService::ShowInterstitial(std::shared_ptr<IInterstitialAdInteractionCallback> listener) {
  if (!listener) return;
  if (!IsInterstitialReady()) {
    ToFrameThread([listener] { listener->OnAdShowFailed(kNothingToShow, "no interstitial is ready"); });
    return;
  }
  interstitialReady_ = false;
  showing_ = AdKind::Interstitial;
  ++showSerial_;
  ++showCount_[AdKind::Interstitial];
  shownCode_[AdKind::Interstitial] = loadedCode_[AdKind::Interstitial];
  interstitialShow_ = listener;
  ToFrameThread([listener] { listener->OnAdShow(); });
}

bool StandInAdService::FinishShow(Finish how, int32_t code, const std::string& message, std::string& err) {
  if (!showing_) return err = "no ad is showing", false;
  const AdKind kind = *showing_;
  // Cleared before the end is reported, so a new show may begin before the old listener has heard.
  // OnAdShow was posted earlier and therefore still arrives first.
  showing_.reset();
  if (kind == AdKind::RewardVideo) {
    auto l = std::move(rewardShow_);
    rewardShow_.reset();
    // The native service reports these from its own thread, one after another.
    PostJob(0, [l, how, code, message] {
      switch (how) {
        case Finish::Complete:
          l->OnVideoComplete();
          l->OnRewardVerify(true);
          break;
        case Finish::Close:
          l->OnSkippedVideo();
          l->OnAdClose();
          break;
        case Finish::Both:
          l->OnVideoComplete();
          l->OnRewardVerify(true);
          l->OnAdClose();
          break;
        case Finish::Error:
          l->OnVideoError(code, message);
          break;
      }
    });
    return true;
  }
  auto l = std::move(interstitialShow_);
  interstitialShow_.reset();
  // An interstitial has just two endings: Complete, Close and Both all arrive as OnAdDismiss.
  if (how == Finish::Error)
    ToFrameThread([l, code, message] { l->OnAdShowFailed(code, message); });
  else
    ToFrameThread([l] { l->OnAdDismiss(); });
  return true;
}

// The entry outlives the show, so this still answers after the ad has ended. Before the first show
// of that kind the result is empty.
ShownAdInfo StandInAdService::GetShownAdInfo(AdKind kind) {
  auto it = shownCode_.find(kind);
  if (it == shownCode_.end()) return {};
  return {"StandIn", "1.50", "standin-" + it->second};
}

void StandInAdService::Toast(const std::string& text) {
  if (toastSink_) toastSink_(text);
}

nlohmann::json StandInAdService::Status() const {
  nlohmann::json j;
  j["mode"] = mode_ == Mode::Window ? "window" : "scripted";
  auto count = [](const std::map<AdKind, int32_t>& m, AdKind k) {
    auto it = m.find(k);
    return it == m.end() ? 0 : it->second;
  };
  nlohmann::json loads, shows, units;
  for (AdKind k : {AdKind::RewardVideo, AdKind::Interstitial, AdKind::Banner}) {
    loads[KindName(k)] = count(loadCount_, k);
    shows[KindName(k)] = count(showCount_, k);
    if (auto it = lastUnit_.find(k); it != lastUnit_.end()) units[KindName(k)] = UnitJson(it->second);
  }
  j["loadRequests"] = loads;
  j["shows"] = shows;
  // With no loads yet, units was never assigned a key and is still null; readers get an empty
  // object instead.
  j["lastUnit"] = units.is_null() ? nlohmann::json::object() : units;
  nlohmann::json pending = nlohmann::json::array();
  for (const Request& r : requests_) pending.push_back({{"kind", KindName(r.kind)}, {"answered", r.answered}});
  j["pendingLoads"] = pending;
  j["queuedAnswers"] = answers_.size();
  // The raw flag, so it can be true while an ad is showing and IsRewardVideoReady says false.
  j["rewardVideoReady"] = rewardReady_;
  j["interstitialReady"] = interstitialReady_;
  j["showing"] = showing_ ? nlohmann::json(KindName(*showing_)) : nlohmann::json(nullptr);
  j["lastShowExtra"] = lastShowExtra_;
  return j;
}

}  // namespace platform::ads
