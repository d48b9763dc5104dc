#pragma once
#include <cstdint>

#include <string>

#include "engine/math.h"
#include "engine/ui.h"

namespace economy {

// One colour rule for every price the player compares against a material's usual price: a
// dear offer reads red, a bargain green, the usual price black.
inline engine::Color PriceColour(int32_t price, int32_t standardPrice) {
  if (price > standardPrice) return {255, 0, 0, 255};
  if (price < standardPrice) return {54, 133, 10, 255};
  return {0, 0, 0, 255};
}

// Writes a material's name and a price into their labels, the price coloured by the rule above:
// the same for a market offer and for a stored material's sale price.
inline void ShowPricedMaterial(engine::Node* nameLabel, engine::Node* priceLabel, const std::string& name,
                               int32_t price, int32_t standardPrice) {
  engine::SetText(nameLabel, name);
  engine::SetText(priceLabel, std::to_string(price));
  if (auto* label = engine::LabelOf(priceLabel)) label->color = PriceColour(price, standardPrice);
}

}  // namespace economy
