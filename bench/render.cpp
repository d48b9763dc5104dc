// One frame of the stall board drawn by the software renderer at 540 x 960: five slots selling
// five pictured meals, the stock strip with its pictures, the status bar, and pop-ups in flight
// (sale figures rising from the stalls, floating tips). The target is a median under 4 ms.
#include <benchmark/benchmark.h>

#include "engine/sdl/offscreen.h"
#include "stall/meal.h"
#include "support/game_fixture.h"
#include "ui/feedback.h"

namespace {

// The stall board as a player sees it a few minutes into a game.
bool SetUpStall(testing_support::Game& g, std::string& why) {
  const char* setup[] = {
      "call Menu NewGame",
      "set PlayerAttribute.capacityMax 100000",
      "set PlayerAttribute.meals [[5,0],[15,0],[20,0],[1,0],[6,0]]",
      "set PlayerAttribute.mealsCount [[5,0],[15,0],[20,0],[1,0],[6,0]]",
  };
  for (const char* c : setup)
    if (!g.Cmd(c).value("ok", false)) return why = std::string("failed: ") + c, false;
  // Every material the five meals use, and a few more: a stock strip of nine pictured lines.
  for (int material : {1, 3, 5, 7, 8, 17, 2, 4, 6})
    if (!g.Cmd("call PlayerAttribute AddMaterial " + std::to_string(material) + " 5000").value("ok", false))
      return why = "cannot stock material " + std::to_string(material), false;
  const int ids[5] = {5, 15, 20, 1, 6};
  for (int i = 0; i < 5; ++i) {
    const std::string m = "Meal[" + std::to_string(i) + "].";
    for (const std::string& c : {"set " + m + "isLock false", "set " + m + "isUnlocking false",
                                 "set " + m + "isEmpty false", "set " + m + "id " + std::to_string(ids[i])})
      if (!g.Cmd(c).value("ok", false)) return why = "failed: " + c, false;
  }
  if (!g.Cmd("call Sell RefreshAllMealAttribute").value("ok", false)) return why = "no buff driver", false;
  if (!g.Cmd("call Warehouse Refresh").value("ok", false)) return why = "no stock list", false;
  g.Advance(1.0f);
  return true;
}

// Pop-ups over the board: three floating tips and a sale figure rising from every stall.
void PopUpsInFlight(testing_support::Game& g) {
  g.Cmd("call Tips ShowTips \"资金不足\"");
  for (Meal* slot : g.engine().scene().FindAll<Meal>())
    if (auto* figures = slot->SaleFigures ? slot->SaleFigures->Get<ui::RisingFigures>() : nullptr) figures->Add(16);
  g.Frame(0.2f);
  g.Cmd("call Tips ShowTips \"炒面的品质提升为<color=#666600>熟练</color>\"");
  g.Frame(0.2f);
  g.Cmd("call Tips ShowTips \"解锁成功\"");
  g.Frame(0.1f);
}

// The board set up, the offscreen target open and tips in flight; false (the benchmark skipped
// with the reason) when any of it fails.
bool Prepare(testing_support::Game& g, desktop::Offscreen& off, benchmark::State& state) {
  std::string why;
  if (!SetUpStall(g, why) || !off.Open("", why)) {
    state.SkipWithError(why.c_str());
    return false;
  }
  PopUpsInFlight(g);
  return true;
}

void BM_StallBoardFrame(benchmark::State& state) {
  testing_support::Game g;
  desktop::Offscreen off;
  if (!Prepare(g, off, state)) return;
  int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The game moves on between drawings: bars fill, tips glide, and now and then new tips start.
    g.Frame(1.0f / 60.0f);
    if (++frames % 60 == 0) PopUpsInFlight(g);
    state.ResumeTiming();
    off.Draw(g.engine().scene().root());
    benchmark::ClobberMemory();
  }
  state.counters["nodes"] = off.scene().stats().nodes;
  state.counters["triangles"] = off.scene().stats().triangles;
  state.counters["labels"] = off.scene().stats().labels;
  state.counters["pictures"] = off.scene().stats().pictures;
  if (!off.picturesNote().empty()) state.SetLabel("text only: " + off.picturesNote());
}
BENCHMARK(BM_StallBoardFrame)
    ->Name("BM_StallBoardFrame/540x960")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// The same board as the window draws it frame after frame: only what changed since the last
// frame (bars creeping on, tips gliding, now and then a whole redraw when a sale changes the
// stock list).
void BM_StallBoardChangedRegions(benchmark::State& state) {
  testing_support::Game g;
  desktop::Offscreen off;
  if (!Prepare(g, off, state)) return;
  off.Draw(g.engine().scene().root());
  int64_t frames = 0, area = 0;
  for (auto _ : state) {
    state.PauseTiming();
    g.Frame(1.0f / 60.0f);
    if (++frames % 60 == 0) PopUpsInFlight(g);
    state.ResumeTiming();
    for (const SDL_Rect& r : off.DrawChanges(g.engine().scene().root())) area += int64_t{r.w} * r.h;
    benchmark::ClobberMemory();
  }
  state.counters["px_per_frame"] = frames ? static_cast<double>(area) / frames : 0;
}
BENCHMARK(BM_StallBoardChangedRegions)
    ->Name("BM_StallBoardChangedRegions/540x960")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace
