#pragma once
// Reaching the components of a test game's live scene by type and position.
#include "support/game_fixture.h"

namespace testing_support {

// The `index`-th live component of type T in tree order, or null.
template <class T>
T* Nth(Game& g, size_t index = 0) {
  auto all = g.engine().scene().FindAll<T>();
  return index < all.size() ? all[index] : nullptr;
}

}  // namespace testing_support
