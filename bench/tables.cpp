// Loading the five shipped tables from their resource texts into fresh table objects, as the
// loader does once at start-up.
#include <benchmark/benchmark.h>

#include "data/tables.h"
#include "engine/resources.h"

namespace {

// The five texts are read once, before the loop, so an iteration pays for the LoadDb calls and for
// building and destroying the table objects, not for fetching the resources.
void BM_LoadShippedTables(benchmark::State& state) {
  engine::Resources res;
  res.assetsDir = SNACK_SOURCE_ASSETS;
  const auto meal = res.LoadText("Data/Meal"), material = res.LoadText("Data/Material"),
             buff = res.LoadText("Data/Buff"), event = res.LoadText("Data/Event"), crazy = res.LoadText("Data/Crazy");
  if (!meal || !material || !buff || !event || !crazy) {
    state.SkipWithError("shipped tables not found");
    return;
  }
  size_t records = 0;
  for (auto _ : state) {
    engine::Log log;
    data::DataError error;
    LoadMealData meals;
    LoadMaterialData materials;
    LoadBuffData buffs;
    LoadEventlData events;
    LoadCrazyData festivals;
    // The chain stops at the first table that fails, so no later load touches the error reported
    // below.
    bool ok = meals.LoadDb(meal, log, error) && materials.LoadDb(material, log, error) &&
              buffs.LoadDb(buff, log, error) && events.LoadDb(event, log, error) && festivals.LoadDb(crazy, log, error);
    if (!ok) {
      state.SkipWithError(error.Describe().c_str());
      // SkipWithError does not leave the loop by itself, so the return has to.
      return;
    }
    // Assigned, not added up, so the counter shows one load's records however many iterations run.
    records = meals.dbDictionary.size() + materials.dbDictionary.size() + buffs.dbDictionary.size() +
              events.dbDictionary.size() + festivals.dbDictionary.size();
    benchmark::DoNotOptimize(records);
  }
  state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_LoadShippedTables)->Unit(benchmark::kMicrosecond);

}  // namespace
