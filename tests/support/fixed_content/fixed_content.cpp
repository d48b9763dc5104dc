// Every game of this test program plays the fixed test content: its cases are worked out on
// those prices, cycles and thresholds, not on the tuned ones the game ships.
#include "support/game_fixture.h"

namespace {
const bool kFixedContent = testing_support::UseFixedAssets();
}  // namespace
