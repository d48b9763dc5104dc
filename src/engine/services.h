#pragma once
// Small engine services: frame time, key input, log, random numbers and the wall clock.
#include <cstdint>
#include <deque>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Time {
  static constexpr float kMaxFrame = 1.0f / 3.0f;  // a stalled frame counts as a third of a second
  float deltaTime = 0;                             // scaled: what every game timer adds
  float unscaledDeltaTime = 0;                     // real, after the cap
  float timeScale = 1;
  // The player's pause: game time stands still (no timer, no scheduled call moves) whatever the
  // time scale, while tweens run on real time so panels still open and close.
  bool paused = false;
  double time = 0;      // scaled seconds since start
  double realTime = 0;  // real seconds since start, each frame after the cap
  int64_t frameCount = 0;
};

// Two kinds of keys. The developer keys are named by one upper-case character ('A'..'Z',
// '0'..'9') and only go down when debug keys are switched on. The player's keys are named by a
// word (kPlayerKeys: "Escape", "Space", "PageUp", ...; the mouse wheel's turns count as the keys
// "WheelUp" and "WheelDown") and always go down. A key pressed between two frames "goes down"
// in the next frame and only in that frame.
inline constexpr const char* kPlayerKeys[] = {"Escape", "Space", "PageUp", "PageDown", "WheelUp", "WheelDown",
                                              "F1",     "F2",    "F3",     "F4",       "F5",      "F6",
                                              "F7",     "F8",    "F9",     "F10",      "F11",     "F12"};
// The player key's name as written in kPlayerKeys, found whatever its case; empty if none.
std::string PlayerKeyName(std::string_view written);

class Input {
 public:
  bool debugKeysEnabled = false;
  void Press(char key) { pending_.insert(key); }
  void Press(std::string_view playerKey) { pendingNamed_.emplace(playerKey); }
  bool GetKeyDown(char key) const { return debugKeysEnabled && down_.count(key) != 0; }
  bool GetKeyDown(std::string_view playerKey) const { return downNamed_.find(playerKey) != downNamed_.end(); }
  // A key of either kind goes down in this frame.
  bool AnyDown() const { return !down_.empty() || !downNamed_.empty(); }
  void BeginFrame() {
    down_.swap(pending_);
    pending_.clear();
    downNamed_.swap(pendingNamed_);
    pendingNamed_.clear();
  }
  void EndFrame() {
    down_.clear();
    downNamed_.clear();
  }

 private:
  std::set<char> pending_, down_;
  std::set<std::string, std::less<>> pendingNamed_, downNamed_;
};

struct LogLine {
  bool error = false;
  std::string text;
};

class Log {
 public:
  bool echoToStderr = false;
  void Info(std::string text);
  void Error(std::string text);
  const std::deque<LogLine>& lines() const { return lines_; }
  void Clear() { lines_.clear(); }

 private:
  void Push(bool error, std::string text);
  std::deque<LogLine> lines_;
  static constexpr size_t kKeep = 500;
};

class Random {
 public:
  explicit Random(uint64_t seed = 1) : gen_(seed) {}
  void Seed(uint64_t seed) { gen_.seed(seed); }
  // Uniform integer with lo <= r < hi (hi excluded); lo when the range is empty.
  int32_t Range(int32_t lo, int32_t hi);
  // Uniform float in [0, 1).
  float Value();

 private:
  std::mt19937_64 gen_;
};

// `unixSeconds` as local time in strftime's `format` ("%Y%m%d-%H%M%S"), for names and texts.
std::string LocalTime(int64_t unixSeconds, const char* format);

// Wall clock in whole UTC seconds since 1970; a test or the console can pin it.
class WallClock {
 public:
  int64_t NowUnixSeconds() const;
  void Set(int64_t unixSeconds) {
    pinned_ = true;
    now_ = unixSeconds;
  }
  void Unpin() { pinned_ = false; }

 private:
  bool pinned_ = false;
  int64_t now_ = 0;
};

}  // namespace engine
