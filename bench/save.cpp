// Saving and restoring a well-advanced game: all 33 meals owned, a full warehouse, every slot
// in use. SaveData is timed as the frame pays it: the document, its check and the hand-over of
// the changes to the store's writer thread (the disk's part runs there); its slowest call is
// reported too, since no save may cost a frame more than 1 ms. ReloadData is timed with its
// parse, checks and the restore into the scene. Target: a median of at most 2 ms for each.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>

#include "data/tables.h"
#include "persistence/save_and_reload.h"
#include "state/player_attribute.h"
#include "support/game_fixture.h"

namespace {

double ThreadCpuMicroseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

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
  double worst = 0, worstCpu = 0;
  for (auto _ : state) {
    ++pa->money;  // every save writes a new document and rotates the backup, as in play
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ThreadCpuMicroseconds();
    save->SaveData();
    worstCpu = std::max(worstCpu, ThreadCpuMicroseconds() - cpuStart);
    worst =
        std::max(worst, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  // The frame a save lands in pays its slowest one, not the median: on the clock, and in the
  // game thread's own processor time (a shared machine's other work taken out).
  state.counters["worst_us"] = worst;
  state.counters["worst_cpu_us"] = worstCpu;
  g.engine().WaitForStore();  // outside the timing: the loop is over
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
