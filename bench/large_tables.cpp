// Every view over tables far larger than the shipped ones: 1000 meals and 200 materials, all
// owned and all in stock. Each case times one opening or refresh of a view together with the
// creation and start steps of the rows it makes (what the next frame would otherwise pay), or
// one whole frame with the view open. The target for each is a median of at most 1 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/tables.h"
#include "economy/market.h"
#include "economy/warehouse.h"
#include "economy/warehouse_major.h"
#include "engine/engine.h"
#include "stall/sell.h"
#include "state/player_attribute.h"
#include "support/game_fixture.h"
#include "ui/collection.h"
#include "ui/module_view_manager.h"

namespace {

constexpr int kMeals = 1000, kMaterials = 200;

// The shipped tables with their records repeated under new ids up to `count` records: the
// header lines stay, each repeat gets the next id and a numbered name.
std::string Grow(const std::string& table, int count) {
  std::istringstream in(table);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::ostringstream out;
  for (size_t i = 0; i < 3 && i < lines.size(); ++i) out << lines[i] << "\n";
  const size_t records = lines.size() - 3;
  for (int id = 1; id <= count; ++id) {
    const std::string& from = lines[3 + static_cast<size_t>(id - 1) % records];
    const size_t idEnd = from.find(','), nameEnd = from.find(',', idEnd + 1);
    std::string name = from.substr(idEnd + 1, nameEnd - idEnd - 1);
    if (id > static_cast<int>(records)) name += std::to_string(id);
    out << id << "," << name << from.substr(nameEnd) << "\n";
  }
  return out.str();
}

// A copy of the shipped assets with the grown meal and material tables, made once: the tables
// are read once per process.
const std::string& LargeAssets() {
  static const std::string dir = [] {
    namespace fs = std::filesystem;
    const fs::path to = fs::temp_directory_path() / ("snack-large-tables-" + std::to_string(getpid()));
    fs::remove_all(to);
    fs::copy(testing_support::DefaultAssetsDir(), to, fs::copy_options::recursive);
    for (auto [file, count] : {std::pair{"Meal.csv", kMeals}, std::pair{"Material.csv", kMaterials}}) {
      const std::string grown = Grow(testing_support::ReadFile((to / "Data" / file).string()), count);
      std::ofstream(to / "Data" / file) << grown;
    }
    return to.string();
  }();
  return dir;
}

// A game under way that owns every meal and has every material in stock.
struct LargeGame {
  testing_support::Game g{{.assetsDir = LargeAssets()}};
  bool ok = false;
  std::string why;

  LargeGame() {
    if (!g.Cmd("call Menu NewGame").value("ok", false)) {
      why = "no new game";
      return;
    }
    auto* pa = PlayerAttribute::getInstance();
    if (LoadMealData::getInstance()->dbDictionary.size() != kMeals ||
        LoadMaterialData::getInstance()->dbDictionary.size() != kMaterials) {
      why = "the grown tables were not loaded";
      return;
    }
    pa->capacityMax = 10000000;
    for (auto [id, meal] : LoadMealData::getInstance()->dbDictionary) {
      pa->meals[id] = id % 4;
      pa->mealsCount[id] = id;
    }
    for (auto [id, material] : LoadMaterialData::getInstance()->dbDictionary) {
      pa->AddMaterial(id, 5000);
      pa->RecordCurrentPrice(id, material.price);
    }
    g.Advance(0.5f);
    ok = true;
  }
  template <class T>
  T* First() {
    return testing_support::FirstOf<T>(g);
  }
  void Starts() { g.engine().scene().RunPendingStarts(); }
};

// Runs `step` (one opening or refresh, with the start steps of the rows it made) per iteration.
template <class Step>
void Time(benchmark::State& state, LargeGame& game, Step step) {
  if (!game.ok) {
    state.SkipWithError(game.why.c_str());
    return;
  }
  for (auto _ : state) {
    step();
    game.Starts();
    state.PauseTiming();
    game.g.engine().scene().FreeDestroyed();
    state.ResumeTiming();
  }
}

void BM_LargeTables_StockStripRefresh(benchmark::State& state) {
  LargeGame game;
  auto* strip = game.First<Warehouse>();
  Time(state, game, [&] { strip->Refresh(); });
}

void BM_LargeTables_WarehouseOpen(benchmark::State& state) {
  LargeGame game;
  auto* views = game.First<ModuleViewManager>();
  Time(state, game, [&] {
    views->EnterWarehouse();
    views->EnterSell();
  });
}

void BM_LargeTables_WarehouseRefresh(benchmark::State& state) {
  LargeGame game;
  game.First<ModuleViewManager>()->EnterWarehouse();
  auto* warehouse = game.First<WarehouseMajor>();
  Time(state, game, [&] { warehouse->Refresh(); });
}

// Refreshes that follow a change of the stock: a material in the middle of the list sold out
// and bought again (its row moves to the end), every time another.
template <class View>
void AfterStockChange(benchmark::State& state, LargeGame& game, View* view) {
  auto* pa = PlayerAttribute::getInstance();
  int32_t next = 1;
  Time(state, game, [&] {
    state.PauseTiming();
    const int32_t id = next;
    next = next % kMaterials + 1;
    pa->SpendMaterial(id, 5000);
    pa->AddMaterial(id, 5000);
    state.ResumeTiming();
    view->Refresh();
  });
}

void BM_LargeTables_StockStripAfterASale(benchmark::State& state) {
  LargeGame game;
  AfterStockChange(state, game, game.First<Warehouse>());
}

void BM_LargeTables_WarehouseAfterASale(benchmark::State& state) {
  LargeGame game;
  game.First<ModuleViewManager>()->EnterWarehouse();
  AfterStockChange(state, game, game.First<WarehouseMajor>());
}

// The warehouse view's rows all made anew: the first opening after the game was loaded.
void BM_LargeTables_WarehouseFirstOpen(benchmark::State& state) {
  LargeGame game;
  auto* views = game.First<ModuleViewManager>();
  auto* warehouse = game.First<WarehouseMajor>();
  Time(state, game, [&] {
    state.PauseTiming();
    game.g.engine().scene().DestroyChildren(warehouse->Content);
    game.g.engine().scene().FreeDestroyed();
    state.ResumeTiming();
    views->EnterWarehouse();
  });
}

void BM_LargeTables_MarketRefresh(benchmark::State& state) {
  LargeGame game;
  game.First<ModuleViewManager>()->EnterMarket();
  auto* market = game.First<Market>();
  Time(state, game, [&] { market->Refresh(); });
}

void BM_LargeTables_PickerOpen(benchmark::State& state) {
  LargeGame game;
  auto* board = game.First<Sell>();
  Time(state, game, [&] {
    board->AddMeal();
    board->ExitSelectMeal();
  });
}

void BM_LargeTables_CatalogueOpen(benchmark::State& state) {
  LargeGame game;
  auto* views = game.First<ModuleViewManager>();
  Time(state, game, [&] { views->EnterCollection(); });
}

void BM_LargeTables_CataloguePage(benchmark::State& state) {
  LargeGame game;
  game.First<ModuleViewManager>()->EnterCollection();
  auto* catalogue = game.First<Collection>();
  int page = 0;
  Time(state, game, [&] {
    if (++page % 20 == 0)
      catalogue->Refresh();  // back to the first page now and then
    else
      catalogue->NextPage();
  });
}

// A whole frame of each view left open: every row's own per-frame refresh included.
void FrameWith(benchmark::State& state, const char* view) {
  LargeGame game;
  if (!game.ok) {
    state.SkipWithError(game.why.c_str());
    return;
  }
  auto* views = game.First<ModuleViewManager>();
  const std::string v = view;
  if (v == "Warehouse") views->EnterWarehouse();
  if (v == "Market") views->EnterMarket();
  if (v == "Collection") views->EnterCollection();
  if (v == "Picker") game.First<Sell>()->AddMeal();
  game.g.engine().Frame(1.0f / 60);
  for (auto _ : state) game.g.engine().Frame(1.0f / 60);
}
void BM_LargeTables_FrameStallBoard(benchmark::State& state) {
  FrameWith(state, "Sell");
}
void BM_LargeTables_FrameWarehouse(benchmark::State& state) {
  FrameWith(state, "Warehouse");
}
void BM_LargeTables_FrameMarket(benchmark::State& state) {
  FrameWith(state, "Market");
}
void BM_LargeTables_FramePicker(benchmark::State& state) {
  FrameWith(state, "Picker");
}
void BM_LargeTables_FrameCatalogue(benchmark::State& state) {
  FrameWith(state, "Collection");
}

#define LARGE_TABLES(fn) BENCHMARK(fn)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true)
LARGE_TABLES(BM_LargeTables_StockStripRefresh);
LARGE_TABLES(BM_LargeTables_WarehouseOpen);
LARGE_TABLES(BM_LargeTables_WarehouseRefresh);
LARGE_TABLES(BM_LargeTables_StockStripAfterASale);
LARGE_TABLES(BM_LargeTables_WarehouseAfterASale);
LARGE_TABLES(BM_LargeTables_WarehouseFirstOpen);
LARGE_TABLES(BM_LargeTables_MarketRefresh);
LARGE_TABLES(BM_LargeTables_PickerOpen);
LARGE_TABLES(BM_LargeTables_CatalogueOpen);
LARGE_TABLES(BM_LargeTables_CataloguePage);
LARGE_TABLES(BM_LargeTables_FrameStallBoard);
LARGE_TABLES(BM_LargeTables_FrameWarehouse);
LARGE_TABLES(BM_LargeTables_FrameMarket);
LARGE_TABLES(BM_LargeTables_FramePicker);
LARGE_TABLES(BM_LargeTables_FrameCatalogue);

}  // namespace
