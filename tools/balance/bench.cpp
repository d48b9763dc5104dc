#include "balance/bench.h"

#include <algorithm>

#include "calendar/event.h"
#include "data/lists.h"
#include "data/tables.h"
#include "scene/main_scene.h"
#include "square/crazy_thursday.h"
#include "stall/meal.h"
#include "stall/sell.h"

namespace balance {

namespace {
// Boards with a meal that buffs two owned meals drawn at random are priced as the mean of this
// many draws, each from the same reseeded stream, so the search compares like with like.
constexpr int kRandomDraws = 6;
constexpr int kMaxPasses = 4;
}  // namespace

BoardBench::BoardBench(const std::string& assetsDir, uint64_t seed, std::string& err) : seed_(seed) {
  engine::EngineConfig cfg;
  cfg.assetsDir = assetsDir;
  cfg.seed = seed;
  engine_ = std::make_unique<engine::Engine>(cfg);
  if (!engine_->OpenPrefs(err)) return;
  scene::RegisterGame(*engine_);
  if (!engine_->LoadSceneNow("Main", err)) return;
  engine::Scene& s = engine_->scene();
  auto slots = s.FindAll<Meal>();
  auto boards = s.FindAll<Sell>();
  auto events = s.FindAll<Event>();
  auto festivals = s.FindAll<CrazyThursday>();
  if (slots.size() < kSlots || boards.empty() || events.empty() || festivals.empty()) {
    err = "the bench scene lacks a stall board, its five slots, the event or the festival";
    return;
  }
  for (size_t i = 0; i < kSlots; ++i) {
    slots_[i] = slots[i];
    slots_[i]->isLock = false;
    slots_[i]->isUnlocking = false;
  }
  event_ = events[0];
  festival_ = festivals[0];
  sell_ = boards[0];
}

BoardBench::~BoardBench() = default;

bool BoardBench::HasRandomTargets(const Board& board) const {
  const LoadMealData* meals = LoadMealData::getInstance();
  for (int32_t id : board) {
    if (id == 0) continue;
    if (const auto* rec = meals->Find(id))
      for (const std::string& t : data::Split(rec->buffTarget, '|'))
        if (data::ToInt(t) == 9002) return true;
  }
  return false;
}

void BoardBench::EvaluateOnce(const Board& board, const MaterialCost& cost, int32_t festival, BoardValue& out) {
  // A slot that sells nothing keeps an owned meal's id (as a locked or emptied slot does in the
  // game) and is marked empty, so its own effects stay out of the evaluation.
  int32_t filler = 0;
  for (int32_t id : board)
    if (id != 0) filler = id;
  for (size_t i = 0; i < kSlots; ++i) {
    slots_[i]->id = board[i] != 0 ? board[i] : filler;
    slots_[i]->isEmpty = board[i] == 0;
  }
  event_->eventId = 0;
  festival_->buffID = festival;
  festival_->isPlaying = festival != 0;
  sell_->RefreshAllMealAttribute();
  out.rate = out.revenue = 0;
  for (size_t i = 0; i < kSlots; ++i) {
    out.slots[i] = {slots_[i]->price, slots_[i]->cycle};
    if (board[i] == 0 || slots_[i]->cycle <= 0) continue;
    out.revenue += static_cast<double>(slots_[i]->price) / slots_[i]->cycle;
    out.rate += (static_cast<double>(slots_[i]->price) - cost(board[i])) / slots_[i]->cycle;
  }
}

BoardValue BoardBench::Evaluate(const Board& board, const MaterialCost& cost, int32_t festival) {
  BoardValue v;
  bool any = false;
  for (int32_t id : board) any |= id != 0;
  if (!any || !sell_) return v;
  if (!HasRandomTargets(board)) {
    EvaluateOnce(board, cost, festival, v);
    return v;
  }
  double rate = 0, revenue = 0;
  for (int k = 0; k < kRandomDraws; ++k) {
    engine_->random().Seed(seed_ * 7919u + static_cast<uint64_t>(k));
    EvaluateOnce(board, cost, festival, v);
    rate += v.rate;
    revenue += v.revenue;
  }
  v.rate = rate / kRandomDraws;
  v.revenue = revenue / kRandomDraws;
  return v;
}

Board BoardBench::Best(const std::array<bool, kSlots>& open, const std::vector<int32_t>& candidates, const Board& start,
                       const MaterialCost& cost, bool distinct, int32_t festival) {
  Board empty{};
  if (candidates.empty()) return empty;
  auto used = [&](const Board& b, size_t skip, int32_t id) {
    for (size_t j = 0; j < kSlots; ++j)
      if (j != skip && b[j] == id) return true;
    return false;
  };
  auto allowed = [&](int32_t id) { return std::find(candidates.begin(), candidates.end(), id) != candidates.end(); };

  // Coordinate ascent: each open slot in turn takes the meal that raises the whole board most.
  auto climb = [&](Board b) {
    double best = Evaluate(b, cost, festival).rate;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
      bool improved = false;
      for (size_t i = 0; i < kSlots; ++i) {
        if (!open[i]) continue;
        const int32_t keep = b[i];
        int32_t chosen = keep;
        for (int32_t c : candidates) {
          if (c == keep || (distinct && used(b, i, c))) continue;
          b[i] = c;
          const double r = Evaluate(b, cost, festival).rate;
          if (r > best + 1e-9) {
            best = r;
            chosen = c;
            improved = true;
          }
        }
        b[i] = chosen;
      }
      if (!improved) break;
    }
    return std::make_pair(b, best);
  };

  // Start 1: the given board, with meals the player can no longer sell taken off.
  Board a = start;
  for (size_t i = 0; i < kSlots; ++i)
    if (!open[i] || !allowed(a[i]) || (distinct && used(a, i, a[i]))) a[i] = 0;
  // Start 2: the slots filled one after another, each with its best meal given the ones before.
  Board g{};
  for (size_t i = 0; i < kSlots; ++i) {
    if (!open[i]) continue;
    double best = -1e18;
    int32_t chosen = 0;
    for (int32_t c : candidates) {
      if (distinct && used(g, i, c)) continue;
      g[i] = c;
      const double r = Evaluate(g, cost, festival).rate;
      if (r > best) {
        best = r;
        chosen = c;
      }
    }
    g[i] = chosen;
  }
  auto [b1, r1] = climb(a);
  auto [b2, r2] = climb(g);
  return r2 > r1 + 1e-9 ? b2 : b1;
}

}  // namespace balance
