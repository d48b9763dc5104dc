// Saving and restoring a well-advanced game: all 33 meals owned, a full warehouse, every slot
// in use. SaveData is timed with the preference store's write to disk (one SQLite transaction);
// ReloadData with its parse, checks and the restore into the scene. Target: a median of at
// most 2 ms for each.
#include <benchmark/benchmark.h>

#include "data/tables.h"
#include "persistence/save_and_reload.h"
#include "state/player_attribute.h"
#include "support/game_fixture.h"

namespace {

SaveAndReload* StartLateGame(testing_support::Game& g) {
  g.Ok("call Menu EnterNewGamePanel");
  auto* pa = PlayerAttribute::getInstance();
  for (auto [id, meal] : LoadMealData::getInstance()->dbDictionary) {
    pa->meals[id] = id % 4;
    pa->mealsCount[id] = id * 1234;
  }
  for (auto [id, material] : LoadMaterialData::getInstance()->dbDictionary) {
    pa->AddMaterial(id, 40 + id);
    pa->RecordCurrentPrice(id, material.price);
  }
  pa->capacityMax = 5000;
  pa->money = 12345678;
  for (int i = 0; i < 5; ++i) {
    g.Ok("set Meal[" + std::to_string(i) + "].isLock false");
    g.Ok("set Meal[" + std::to_string(i) + "].isEmpty false");
  }
  g.Advance(2, 0.1f);
  return g.engine().scene().FindAll<SaveAndReload>().front();
}

void BM_SaveData(benchmark::State& state) {
  testing_support::Game g;
  SaveAndReload* save = StartLateGame(g);
  auto* pa = PlayerAttribute::getInstance();
  for (auto _ : state) {
    ++pa->money;  // every save writes a new document and rotates the backup, as in play
    save->SaveData();
  }
  state.counters["bytes"] = static_cast<double>(g.engine().prefs().GetString(SaveAndReload::kDataKey).size());
}
BENCHMARK(BM_SaveData)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_ReloadData(benchmark::State& state) {
  testing_support::Game g;
  SaveAndReload* save = StartLateGame(g);
  save->SaveData();
  for (auto _ : state) save->ReloadData();
}
BENCHMARK(BM_ReloadData)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace
