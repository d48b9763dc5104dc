#pragma once
// Reaching into the live Main scene where the console shows too little: component pointers,
// the floating tips in flight, colours of labels.
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/ui.h"
#include "support/game_fixture.h"
#include "ui/tips.h"

namespace economy_test {

template <class T>
T* Nth(testing_support::Game& g, size_t index = 0) {
  auto all = g.engine().scene().FindAll<T>();
  return index < all.size() ? all[index] : nullptr;
}

// Texts of every floating tip now in flight, oldest first.
inline std::vector<std::string> TipTexts(testing_support::Game& g) {
  std::vector<std::string> out;
  for (Tips* t : g.engine().scene().FindAll<Tips>())
    for (auto& text : t->LiveTexts()) out.push_back(text);
  return out;
}

inline engine::Color LabelColour(engine::Node* node) {
  auto* label = node ? node->Get<engine::Label>() : nullptr;
  return label ? label->color : engine::Color{1, 2, 3, 4};
}

inline std::string LabelText(engine::Node* node) {
  auto* label = node ? node->Get<engine::Label>() : nullptr;
  return label ? label->text : "<no label>";
}

constexpr engine::Color kRed{255, 0, 0, 255};
constexpr engine::Color kBlack{0, 0, 0, 255};
constexpr engine::Color kGreen{54, 133, 10, 255};

}  // namespace economy_test
