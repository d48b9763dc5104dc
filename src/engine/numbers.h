#pragma once
#include <cmath>
#include <cstdint>
#include <limits>

namespace engine {

// Money and counts are 32-bit; an addition that would pass the range stops at its edge
// instead of wrapping round to a wrong balance.
inline int32_t SatAdd(int32_t a, int64_t b) {
  int64_t r = static_cast<int64_t>(a) + b;
  if (r > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (r < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(r);
}

inline int32_t SatMul(int32_t a, int32_t b) {
  int64_t r = static_cast<int64_t>(a) * b;
  if (r > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (r < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(r);
}

// A float cut toward zero to a whole number, as a cast would; beyond the 32-bit range it stops at
// the edge instead of being undefined, and a NaN reads as 0.
inline int32_t SatTrunc(float f) {
  if (std::isnan(f)) return 0;
  if (f >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
  if (f < -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(f);
}

}  // namespace engine
