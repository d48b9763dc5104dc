// One frame of the stall board drawn by the software renderer at 540 x 960: five slots selling
// five pictured meals, the stock strip with its pictures, the status bar, and pop-ups in flight
// (sale figures rising from the stalls, floating tips). The target is a median under 4 ms.
// Then the frames the window draws only in part: the stall board, the wheel's spin and the
// catch-up at 540 x 960 and 1080 x 1920 (targets 4 and 8 ms), with the count of drawings that
// covered the whole screen.
#include <benchmark/benchmark.h>

#include <chrono>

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
  int64_t frames = 0, area = 0, whole = 0;
  for (auto _ : state) {
    state.PauseTiming();
    g.Frame(1.0f / 60.0f);
    if (++frames % 60 == 0) PopUpsInFlight(g);
    state.ResumeTiming();
    int64_t drawn = 0;
    for (const SDL_Rect& r : off.DrawChanges(g.engine().scene().root())) drawn += int64_t{r.w} * r.h;
    area += drawn;
    whole += drawn >= 540 * 960;
    benchmark::ClobberMemory();
  }
  state.counters["px_per_frame"] = frames ? static_cast<double>(area) / frames : 0;
  // Sales, stock changes, bars and tips in flight: none of them needs the whole screen.
  state.counters["whole_redraws"] = static_cast<double>(whole);
  state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_StallBoardChangedRegions)
    ->Name("BM_StallBoardChangedRegions/540x960")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// ---- the wheel's spin and the catch-up, drawn as the window draws them ---------------------------

// Frames drawn the window's way (only what changed) at `scale` times the design size; each
// iteration steps the game one frame (untimed) and times the drawing. Counts the drawings that
// covered the whole screen.
template <class Setup, class Again>
void ChangedFrames(benchmark::State& state, float scale, Setup setup, Again again) {
  testing_support::Game g;
  desktop::Offscreen off;
  std::string why;
  if (!setup(g, why) ||
      !off.Open("", why, static_cast<int>(desktop::kLogicalW), static_cast<int>(desktop::kLogicalH), scale)) {
    state.SkipWithError(why.c_str());
    return;
  }
  off.Draw(g.engine().scene().root());
  int64_t frames = 0, whole = 0;
  const int64_t screen = static_cast<int64_t>(desktop::kLogicalW) * static_cast<int64_t>(desktop::kLogicalH);
  for (auto _ : state) {
    state.PauseTiming();
    g.Frame(1.0f / 60.0f);
    again(g);
    ++frames;
    state.ResumeTiming();
    int64_t area = 0;
    for (const SDL_Rect& r : off.DrawChanges(g.engine().scene().root())) area += int64_t{r.w} * r.h;
    whole += area >= screen;
    benchmark::ClobberMemory();
  }
  state.counters["whole_redraws"] = static_cast<double>(whole);
  state.counters["frames"] = static_cast<double>(frames);
  // Regions started from a kept copy of what lies under their first change, and panels drawn
  // over the screen as it was.
  state.counters["from_backdrop"] = static_cast<double>(off.scene().backdropsReused());
  state.counters["overlays"] = static_cast<double>(off.scene().overlaysDrawn());
}

bool Commands(testing_support::Game& g, std::initializer_list<std::string> lines, std::string& why) {
  for (const std::string& c : lines)
    if (!g.Cmd(c).value("ok", false)) return why = "failed: " + c, false;
  return true;
}

// The lucky wheel spinning its five seconds, started again as soon as it stops.
void BM_WheelSpin(benchmark::State& state, float scale) {
  auto spin = [](testing_support::Game& g) {
    return g.Cmd("set PlayerAttribute.currntTurnTableTime 0").value("ok", false) &&
           g.Cmd("set PlayerAttribute.money 98800").value("ok", false) &&
           g.Cmd("call Turntable Play").value("ok", false);
  };
  int64_t frame = 0;
  ChangedFrames(
      state, scale,
      [&](testing_support::Game& g, std::string& why) {
        if (!Commands(g,
                      {"call Menu NewGame", "set PlayerAttribute.day 6", "call Date Refresh",
                       "call ModuleViewManager EnterSquare", "call Square EnterTurnTable"},
                      why))
          return false;
        g.Advance(0.3f);
        return spin(g) || (why = "the wheel did not start", false);
      },
      [&](testing_support::Game& g) {
        // Five seconds of turning and the rest after it; then the next spin.
        if (++frame % 420 == 0) spin(g);
      });
}
BENCHMARK_CAPTURE(BM_WheelSpin, 540x960, 1.0f)
    ->Name("BM_WheelSpin/540x960")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_WheelSpin, 1080x1920, 2.0f)
    ->Name("BM_WheelSpin/1080x1920")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Coming back to the stall board after twenty minutes away: the catch-up at a hundred times,
// five stalls selling, started again as soon as it ends.
void BM_CatchUp(benchmark::State& state, float scale) {
  int64_t clock = 1700000000;
  auto away = [&](testing_support::Game& g) {
    g.Cmd("clock " + std::to_string(clock));
    g.Cmd("pause");
    clock += 1200;
    g.Cmd("clock " + std::to_string(clock));
    g.Cmd("resume");
  };
  ChangedFrames(
      state, scale,
      [&](testing_support::Game& g, std::string& why) {
        if (!SetUpStall(g, why)) return false;
        away(g);
        return true;
      },
      [&](testing_support::Game& g) {
        if (g.engine().time().timeScale == 1.0f) away(g);
      });
}
BENCHMARK_CAPTURE(BM_CatchUp, 540x960, 1.0f)
    ->Name("BM_CatchUp/540x960")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_CatchUp, 1080x1920, 2.0f)
    ->Name("BM_CatchUp/1080x1920")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

// ---- an unchanged screen: the catalogue left open -------------------------------------------

namespace {

// The part of a frame the game pays while its screen stays as it is: the engine's step and the
// renderer's look for changes (which finds none), on the catalogue of a game a few minutes in.
// With `cold`, a sweep over a buffer larger than the caches stands in for the rest of the 60 Hz
// frame the window sleeps through, as other programs run meanwhile.
void BM_UnchangedScreen(benchmark::State& state, bool cold) {
  testing_support::Game g;
  desktop::Offscreen off;
  std::string why;
  if (!Commands(g,
                {"call Menu NewGame", "set PlayerAttribute.meals [[5,2],[15,1],[20,0],[1,3],[9,1],[27,0],[31,0]]",
                 "set PlayerAttribute.mealsCount [[5,130],[15,45],[20,7],[1,420],[9,22],[27,3],[31,0]]",
                 "call ModuleViewManager EnterCollection"},
                why) ||
      !off.Open("", why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  g.Advance(0.5f);
  off.Draw(g.engine().scene().root());
  state.counters["drawn_nodes"] = off.scene().stats().nodes;
  int64_t all = 0;
  g.engine().scene().ForEachNode([&](engine::Node*) { ++all; });
  state.counters["nodes"] = static_cast<double>(all);
  // Components the frame walk updates, on running nodes.
  int64_t updating = 0;
  g.engine().scene().ForEachComponent(
      [&](engine::Component* c) { updating += c->updates() && c->node()->activeInHierarchy(); });
  state.counters["updating"] = static_cast<double>(updating);
  // Of those, the ones awake at rest: the others wait for a key, a record or a call of their own.
  g.Frame(1.0f / 60.0f);
  int64_t awake = 0;
  g.engine().scene().ForEachComponent(
      [&](engine::Component* c) { awake += c->updates() && c->node()->activeInHierarchy() && !c->sleeping(); });
  state.counters["awake"] = static_cast<double>(awake);
  std::vector<uint8_t> sweep(cold ? 32u << 20 : 0);
  int64_t frames = 0, drawn = 0;
  std::chrono::duration<double, std::micro> stepping{}, looking{};
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      for (size_t i = 0; i < sweep.size(); i += 64) sweep[i] = static_cast<uint8_t>(sweep[i] + 1);
      benchmark::ClobberMemory();
      state.ResumeTiming();
    }
    const auto t0 = std::chrono::steady_clock::now();
    g.Frame(1.0f / 60.0f);
    const auto t1 = std::chrono::steady_clock::now();
    drawn += !off.DrawChanges(g.engine().scene().root()).empty();
    benchmark::ClobberMemory();
    stepping += t1 - t0;
    looking += std::chrono::steady_clock::now() - t1;
    ++frames;
  }
  // Frames that had something to draw: the day's bar creeping on a pixel now and then.
  state.counters["drawn_share"] = frames ? static_cast<double>(drawn) / static_cast<double>(frames) : 0;
  // The two halves: the engine's step and the drawing (mostly the look for changes), in µs.
  state.counters["step_us"] = frames ? stepping.count() / static_cast<double>(frames) : 0;
  state.counters["draw_us"] = frames ? looking.count() / static_cast<double>(frames) : 0;
  // Frames whose look for changes went by the kept copies alone.
  state.counters["still_share"] =
      frames ? static_cast<double>(off.scene().stillFrames()) / static_cast<double>(frames) : 0;
}
}  // namespace

BENCHMARK_CAPTURE(BM_UnchangedScreen, warm, false)
    ->Name("BM_UnchangedScreen/warm")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_UnchangedScreen, cold, true)
    ->Name("BM_UnchangedScreen/cold")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
