#pragma once
// Reaching the components of a test game's live scene by type and position, and what their
// labels show where the console shows too little.
#include <string>

#include "engine/ui.h"
#include "support/game_fixture.h"

namespace testing_support {

// The `index`-th live component of type T in tree order, or null.
template <class T>
T* Nth(Game& g, size_t index = 0) {
  auto all = g.engine().scene().FindAll<T>();
  return index < all.size() ? all[index] : nullptr;
}

// The first live component of type T; the test fails when there is none.
template <class T>
T* One(Game& g) {
  auto all = g.engine().scene().FindAll<T>();
  EXPECT_FALSE(all.empty()) << "no " << T::kTypeName << " in the scene";
  return all.empty() ? nullptr : all.front();
}

// The colour and the text of the label on `node` (a colour no screen uses, or "<no label>",
// when it has none).
inline engine::Color LabelColour(engine::Node* node) {
  auto* label = node ? node->Get<engine::Label>() : nullptr;
  return label ? label->color : engine::Color{1, 2, 3, 4};
}
inline std::string LabelText(engine::Node* node) {
  auto* label = node ? node->Get<engine::Label>() : nullptr;
  return label ? label->text : "<no label>";
}

}  // namespace testing_support
