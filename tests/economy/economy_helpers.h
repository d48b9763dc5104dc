#pragma once
// Reaching into the live Main scene where the console shows too little: component pointers,
// the floating tips in flight, colours of labels.
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/ui.h"
#include "support/game_fixture.h"
#include "support/scene_lookup.h"
#include "ui/tips.h"

namespace economy_test {

using testing_support::LabelColour;
using testing_support::LabelText;
using testing_support::Nth;

// Texts of every floating tip now in flight, oldest first.
inline std::vector<std::string> TipTexts(testing_support::Game& g) {
  std::vector<std::string> out;
  for (Tips* t : g.engine().scene().FindAll<Tips>())
    for (auto& text : t->LiveTexts()) out.push_back(text);
  return out;
}

constexpr engine::Color kRed{255, 0, 0, 255};
constexpr engine::Color kBlack{0, 0, 0, 255};
constexpr engine::Color kGreen{54, 133, 10, 255};

}  // namespace economy_test
