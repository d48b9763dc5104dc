#pragma once
// Reaching into the live Main scene where the console shows too little (label colours, node
// sizes), and short ways to stock the warehouse and run exact frames.
#include <string>
#include <vector>

#include "economy/warehouse.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "stall/meal.h"
#include "stall/sell.h"
#include "state/player_attribute.h"
#include "support/game_fixture.h"
#include "support/scene_lookup.h"

namespace stall_test {

using testing_support::LabelColour;
using testing_support::Nth;

inline Meal* Slot(testing_support::Game& g, size_t index) {
  return Nth<Meal>(g, index);
}

// Texts of the stock list's lines, in order.
inline std::vector<std::string> StockLines(testing_support::Game& g) {
  std::vector<std::string> out;
  engine::Node* list = g.engine().scene().FindWithTag("Warehouse");
  auto* stock = list ? list->Get<Warehouse>() : nullptr;
  if (!stock || !stock->Content) return {"<no stock list>"};
  for (size_t i = 0; i < stock->Content->childCount(); ++i) {
    auto* label = stock->Content->child(i)->Get<engine::Label>();
    out.push_back(label ? label->text : "<no label>");
  }
  return out;
}

inline std::vector<std::string> LiveTips(testing_support::Game& g) {
  return g.Ok("tips").get<std::vector<std::string>>();
}

inline int32_t Money() {
  return PlayerAttribute::getInstance()->money;
}
inline int32_t Stock(int32_t material) {
  const int32_t* n = PlayerAttribute::getInstance()->warehouse.find(material);
  return n ? *n : 0;
}
inline int32_t SalesOf(int32_t meal) {
  const int32_t* n = PlayerAttribute::getInstance()->mealsCount.find(meal);
  return n ? *n : 0;
}
inline int32_t LevelOf(int32_t meal) {
  const int32_t* n = PlayerAttribute::getInstance()->meals.find(meal);
  return n ? *n : -1;
}

// Materials of meal 5 (鸡蛋灌饼: 面粉 1, 鸡蛋 5, 葱花 7, one each), the meal of the first slot.
inline void StockEggPancake(int32_t cycles) {
  for (int32_t m : {1, 5, 7}) PlayerAttribute::getInstance()->AddMaterial(m, cycles);
}

// `n` frames of exactly `dt` game seconds each (dt a power of two, so the sums are exact).
inline void Frames(testing_support::Game& g, int n, float dt = 0.25f) {
  for (int i = 0; i < n; ++i) g.Frame(dt);
}

}  // namespace stall_test
