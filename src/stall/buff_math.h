#pragma once
// Small pieces of the buff arithmetic, kept apart so they can be checked on their own.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace stall {

// Buff results come back to whole money by cutting toward zero, as a cast would. A result
// beyond the 32-bit range (a huge price scaled up) stops at the edge instead of being
// undefined, and a NaN reads as 0.
inline int32_t Trunc(float f) {
  if (std::isnan(f)) return 0;
  if (f >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
  if (f < -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(f);
}

// Whether a meal's category list ("1|3|5") names category `category` as one of its elements.
inline bool TypeListHas(const std::string& typeList, int32_t category) {
  const std::string want = std::to_string(category);
  size_t start = 0;
  while (start <= typeList.size()) {
    size_t bar = typeList.find('|', start);
    size_t end = bar == std::string::npos ? typeList.size() : bar;
    if (typeList.compare(start, end - start, want) == 0) return true;
    if (bar == std::string::npos) return false;
    start = bar + 1;
  }
  return false;
}

}  // namespace stall
