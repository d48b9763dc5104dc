#pragma once
// The balance player's calculator: a second copy of the Main scene that never runs a frame.
// Its stall board is used to price hypothetical boards with the game's own buff evaluation, so
// the player knows what a board earns before it puts the meals on the real one.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"

class Meal;
class Sell;
class Event;
class CrazyThursday;

namespace balance {

constexpr size_t kSlots = 5;
using Board = std::array<int32_t, kSlots>;  // meal id per slot, 0 = the slot sells nothing

struct SlotValue {
  int32_t price = 0;
  float cycle = 0;
};

// What a board earns: money per second after the materials, and each slot's price and cycle.
struct BoardValue {
  double rate = 0;
  double revenue = 0;  // money per second before the materials
  std::array<SlotValue, kSlots> slots{};
};

// Cost of one sale's materials of a meal, in money.
using MaterialCost = std::function<double(int32_t mealId)>;

class BoardBench {
 public:
  // Builds the bench scene from `assetsDir`. The tables and the player state are the process's
  // own singletons, shared with the game being played: a board is priced at the levels the
  // player's meals have now.
  BoardBench(const std::string& assetsDir, uint64_t seed, std::string& err);
  ~BoardBench();
  bool ok() const { return sell_ != nullptr; }

  // Prices `board` with the festival set `festival` joined (0: none) and no event running.
  BoardValue Evaluate(const Board& board, const MaterialCost& cost, int32_t festival = 0);

  // The best board over the `open` slots with meals from `candidates` (each one may fill
  // several slots when `distinct` is false), starting the search from `start`. Coordinate
  // ascent from several starting boards; deterministic.
  Board Best(const std::array<bool, kSlots>& open, const std::vector<int32_t>& candidates, const Board& start,
             const MaterialCost& cost, bool distinct = false, int32_t festival = 0);

  void Reseed(uint64_t seed) { engine_->random().Seed(seed); }

 private:
  void EvaluateOnce(const Board& board, const MaterialCost& cost, int32_t festival, BoardValue& out);
  bool HasRandomTargets(const Board& board) const;

  std::unique_ptr<engine::Engine> engine_;
  std::array<Meal*, kSlots> slots_{};
  Sell* sell_ = nullptr;
  Event* event_ = nullptr;
  CrazyThursday* festival_ = nullptr;
  uint64_t seed_ = 1;
};

}  // namespace balance
