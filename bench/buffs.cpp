// The buff driver over five busy slots with everything at once: a running event, a joined
// festival set of three, and every meal handing out two buffs of its own (one of them to two
// random owned meals). The target is a median of at most 20 microseconds per evaluation.
#include <benchmark/benchmark.h>

#include "calendar/event.h"
#include "data/tables.h"
#include "engine/engine.h"
#include "square/crazy_thursday.h"
#include "stall/meal.h"
#include "stall/sell.h"
#include "state/player_attribute.h"
#include "support/game_fixture.h"

namespace {

engine::Node* LabelNode(engine::Node* parent, const char* name) {
  engine::Node* n = parent->AddChild(name);
  n->Add<engine::Label>();
  return n;
}

void BM_RefreshAllMealAttribute(benchmark::State& state) {
  engine::EngineConfig cfg;
  cfg.assetsDir = SNACK_SOURCE_ASSETS;
  engine::Engine engine(cfg);
  engine::Scene& scene = engine.scene();
  scene.root()->AddChild("LoadData")->Add<LoadData>();

  testing_support::ResetPlayerState();
  auto* pa = PlayerAttribute::getInstance();
  // Meals with two effects each: 2 (self, left neighbour), 29 and 31 (self, the others),
  // 30 (both neighbours), 32 (self, two random owned meals).
  const int32_t ids[5] = {2, 29, 30, 31, 32};
  for (int32_t id : ids) pa->meals[id] = 1;

  engine::Node* board = scene.root()->AddChild("Board");
  auto* sell = board->Add<Sell>();
  engine::Node* slots = board->AddChild("SellContent");
  sell->Meals = slots;
  for (int i = 0; i < 5; ++i) {
    engine::Node* n = slots->AddChild("Slot" + std::to_string(i));
    auto* meal = n->Add<Meal>();
    meal->id = ids[i];
    meal->order = i;
    meal->levelCount = {20, 100, 400};
    meal->Name = LabelNode(n, "Name");
    meal->Price = LabelNode(n, "Price");
    meal->Material = LabelNode(n, "Material");
    meal->LockText = LabelNode(n, "LockText");
  }
  engine::Node* sources = scene.root()->AddChild("BuffSources");
  sources->SetActive(false);
  sources->Add<Event>()->eventId = 1;  // every slot: price -10%
  auto* festival = sources->Add<CrazyThursday>();
  festival->buffID = 1;  // every slot, chicken meals, the first slot
  festival->isPlaying = true;
  sell->Event = sources;
  sell->CrazyThursday = sources;
  scene.Begin();
  for (int i = 0; i < 5; ++i) slots->child(static_cast<size_t>(i))->Get<Meal>()->isEmpty = false;

  if (LoadMealData::getInstance()->dbDictionary.empty()) {
    state.SkipWithError("the meal table did not load");
    return;
  }
  sell->RefreshAllMealAttribute();
  size_t handedOut = 0;
  for (int i = 0; i < 5; ++i) handedOut += slots->child(static_cast<size_t>(i))->Get<Meal>()->buffs.size();
  if (handedOut < 5 + 5 + 1 + 5) {
    state.SkipWithError("the buff load is not complete");
    return;
  }
  for (const auto& line : engine.log().lines())
    if (line.error) {
      state.SkipWithError(("the evaluation logged: " + line.text).c_str());
      return;
    }

  for (auto _ : state) {
    sell->RefreshAllMealAttribute();
    benchmark::DoNotOptimize(slots->child(0)->Get<Meal>()->price);
  }
  state.counters["buffs"] = static_cast<double>(handedOut);
}
BENCHMARK(BM_RefreshAllMealAttribute)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
