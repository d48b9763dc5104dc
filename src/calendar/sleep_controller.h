#pragma once
#include <cstdint>
#include <string>

#include "engine/component.h"

class PlayerAttribute;

namespace calendar {

// What the player state looked like at one moment, for the "while you were away" summary.
struct AwaySnapshot {
  int64_t money = 0;
  int64_t sales = 0;  // all completed sales, summed over every meal
  int64_t day = 0;
};

AwaySnapshot TakeSnapshot(const PlayerAttribute& pa);
// "离开期间：赚了X元，卖出Y份，过了Z天" from the states before and after a catch-up.
std::string AwaySummaryText(const AwaySnapshot& before, const AwaySnapshot& after);
// A replay is worth a summary when it covered a minute or more, or brought money or sales; a
// few seconds behind another window that earned nothing is not news.
bool AwaySummaryWorthShowing(int64_t replayedSeconds, const AwaySnapshot& before, const AwaySnapshot& after);
inline constexpr int64_t kAwaySummaryMinSeconds = 60;

}  // namespace calendar

// Idle mode: when the game returns from the background, the time it was away (at most 20
// minutes) is replayed at 100 times normal speed, so every timer catches up together. Also
// keeps the screen awake, and offers debug keys that set the time scale.
class SleepController : public engine::Component {
  ENGINE_COMPONENT(SleepController)
 public:
  static constexpr int64_t kMaxCatchUpSeconds = 1200;
  static constexpr float kCatchUpScale = 100;

  engine::Node* Guaji = nullptr;  // indicator shown while a catch-up runs
  // The summary shown when a catch-up ends; it only reads the player state.
  engine::Node* AwaySummary = nullptr;
  engine::Node* AwaySummaryText = nullptr;

  void OnCreate() override;
  void Update(float dt) override;
  void OnPause(bool paused) override;
  // Replays the time between two wall-clock moments (whole UTC seconds) as a return from the
  // background does: at most kMaxCatchUpSeconds, at kCatchUpScale, summed up at the end.
  void ReplayAbsence(int64_t left, int64_t back);
  void RealTimeScale();
  void HideAwaySummary();

  static void Reflect(engine::TypeBuilder<SleepController>& t);

 private:
  int64_t time1 = 0;  // wall-clock seconds of the last pause; 0 until the first
  int64_t time2 = 0;  // wall-clock seconds of the last resume
  bool awayPending_ = false;
  double awayStart_ = 0;  // game time at which the pending summary's replay began
  calendar::AwaySnapshot before_;
};
