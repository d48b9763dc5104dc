/*
 * Looks up key names, keeps a bounded log, draws random numbers and reads or formats clock time.
 * Info and Error both pass through Push, which drops the oldest lines. Range and Value share one
 * generator, so call order affects results.
 */
#include "engine/services.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace engine {

std::string PlayerKeyName(std::string_view written) {
  auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  for (const char* name : kPlayerKeys) {
    const std::string_view n(name);
    // Sizes first: std::equal reads as many characters from written as n has.
    if (n.size() == written.size() &&
        std::equal(n.begin(), n.end(), written.begin(), [&](char a, char b) { return lower(a) == lower(b); }))
      return std::string(n);
  }
  return {};
}

void Log::Info(std::string text) {
  Push(false, std::move(text));
}
void Log::Error(std::string text) {
  Push(true, std::move(text));
}

void Log::Push(bool error, std::string text) {
  // Must print before text is moved into the deque.
  if (echoToStderr) std::fprintf(stderr, "%s%s\n", error ? "error: " : "", text.c_str());
  lines_.push_back({error, std::move(text)});
  while (lines_.size() > kKeep) lines_.pop_front();
}

int32_t Random::Range(int32_t lo, int32_t hi) {
  if (hi <= lo) return lo;
  // Both bounds are inclusive here, so Range(2, 5) draws 2, 3 or 4.
  std::uniform_int_distribution<int64_t> dist(lo, static_cast<int64_t>(hi) - 1);
  return static_cast<int32_t>(dist(gen_));
}

float Random::Value() {
  std::uniform_real_distribution<float> dist(0.0f, 1.0f);
  float v = dist(gen_);
  // Float rounding can yield exactly 1.0.
  return v >= 1.0f ? 0.0f : v;
}

std::string LocalTime(int64_t unixSeconds, const char* format) {
  const std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm local{};
  localtime_r(&t, &local);
  char text[64];
  // strftime returns 0 when the result overflows text, leaving its contents unspecified.
  return std::strftime(text, sizeof text, format, &local) ? std::string(text) : std::string();
}

int64_t WallClock::NowUnixSeconds() const {
  if (pinned_) return now_;
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace engine
