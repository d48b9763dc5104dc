#pragma once
// Small pieces of the buff arithmetic, kept apart so they can be checked on their own.
#include <cstdint>
#include <string>

#include "engine/numbers.h"

namespace stall {

// Buff results come back to whole money by cutting toward zero, saturated at the 32-bit edges
// (a huge price scaled up) and with a NaN read as 0.
inline int32_t Trunc(float f) {
  return engine::SatTrunc(f);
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
