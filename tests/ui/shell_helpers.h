#pragma once
// Small helpers for the shell tests: reaching scene objects by their path and clicking the
// buttons a player would click.
#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "engine/ui.h"
#include "support/game_fixture.h"
#include "support/scene_lookup.h"

namespace shell_test {

// The live node whose path from the root ends with `suffix` ("Menu/Buttons/NewGame").
inline engine::Node* FindNode(testing_support::Game& g, const std::string& suffix) {
  engine::Node* found = nullptr;
  g.engine().scene().ForEachNode([&](engine::Node* n) {
    const std::string path = n->Path();
    if (!found && path.size() >= suffix.size() &&
        path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0 &&
        (path.size() == suffix.size() || path[path.size() - suffix.size() - 1] == '/'))
      found = n;
  });
  return found;
}

// Clicks the button at `suffix` as the player would; the test fails when it is not there,
// not drawn, or its binding does not resolve.
inline void Click(testing_support::Game& g, const std::string& suffix) {
  engine::Node* n = FindNode(g, suffix);
  ASSERT_NE(n, nullptr) << "no object " << suffix;
  EXPECT_TRUE(n->IsDrawn()) << suffix << " is not on screen";
  auto* button = n->Get<engine::Button>();
  ASSERT_NE(button, nullptr) << suffix << " is not a button";
  std::string err;
  EXPECT_TRUE(button->Click(&err)) << suffix << ": " << err;
}

using testing_support::One;

}  // namespace shell_test
