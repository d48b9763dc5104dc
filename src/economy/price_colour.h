#pragma once
#include <cstdint>

#include "engine/math.h"

namespace economy {

// One colour rule for every price the player compares against a material's usual price: a
// dear offer reads red, a bargain green, the usual price black.
inline engine::Color PriceColour(int32_t price, int32_t standardPrice) {
  if (price > standardPrice) return {255, 0, 0, 255};
  if (price < standardPrice) return {54, 133, 10, 255};
  return {0, 0, 0, 255};
}

}  // namespace economy
