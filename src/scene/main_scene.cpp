/*
 * Builds the game's main scene in code and ties the game to the engine and its console.
 * RegisterGame installs the quit hook, the state watcher and the scene's factory; the factory
 * loads the settings and calls BuildMainScene, which lays out an empty skeleton and lets the
 * subsystem builders fill it in turn. One MainScene value passes through them as a shared table of
 * pointers, so a builder can rely only on what earlier ones have set. RegisterConsole makes the
 * singletons reachable by name and adds the commands.
 */
#include "scene/main_scene.h"

#include <filesystem>
#include <optional>

#include "data/tables.h"
#include "persistence/save_on_quit.h"
#include "scene/style.h"
#include "state/player_attribute.h"
#include "state/statistics.h"
#include "ui/pictures.h"
#include "ui/sound_effect.h"
#include "ui/statistics.h"

namespace scene {

namespace {
using style::kNavBarH;
using style::kTopBarH;

// Sets the layout pointers that the builders use as parents. Later siblings are drawn over earlier
// ones, so moving a line that adds a child of the canvas changes what covers what.
void BuildSkeleton(MainScene& m) {
  engine::Node* root = m.scene->root();
  // The loader comes first in the tree, so the tables are filled before any other component
  // is created.
  root->AddChild("LoadData")->Add<LoadData>();
  root->AddChild("LoadPictures")->Add<LoadPictures>();
  // Before the canvas, so that the statistics written in a frame go out with that frame's save.
  auto* keeper = root->AddChild("StatisticsKeeper")->Add<ui::StatisticsKeeper>();

  m.canvas = style::Box(root, "Canvas", {0, 0, 0}, {style::kScreenW, style::kScreenH});
  m.canvas->tag = "Canvas";
  // The keeper had to be added before the canvas existed, so it gets the pointer only now.
  keeper->Canvas = m.canvas;
  // First under the canvas: every button's sound looks for it by its tag as the button is made,
  // and a search that meets it after a handful of nodes does not walk every view's rows (a
  // warehouse of many materials makes three sell buttons a row).
  m.clickSound = style::Box(m.canvas, "Click", {0, 0, 0}, {0, 0});
  m.clickSound->tag = ui::kClickTag;
  m.clickSound->Add<engine::AudioSource>()->clip = "click";
  style::Panel(m.canvas, "Background", {0, 0, 0}, {style::kScreenW, style::kScreenH}, style::kBackground, 0);

  const float viewH = style::kViewH;
  // Measured from the centre with y downwards: the height is 960 - 130 - 100 = 730 and the centre
  // is -480 + 130 + 365 = 15. The views thus reach from -350, the top bar's lower edge, to 380,
  // the nav bar's upper edge.
  const float viewY = -style::kScreenH / 2 + kTopBarH + viewH / 2;
  m.viewArea = style::Box(m.canvas, "Views", {0, viewY, 0}, {style::kScreenW, viewH});
  auto view = [&](const char* name, const char* tag, bool shown) {
    engine::Node* v = style::Box(m.viewArea, name, {0, 0, 0}, {style::kScreenW, viewH});
    v->tag = tag;
    // A view that starts hidden is scaled to zero and not deactivated.
    if (!shown) v->scale = {0, 0, 0};
    return v;
  };
  m.sellView = view("SellView", "", true);
  m.warehouseView = view("WarehouseView", "Warehouseview", false);
  m.marketView = view("MarketView", "Market", false);
  m.createView = view("CreateView", "CreateView", false);
  m.squareView = view("SquareView", "", false);
  m.collectionView = view("CollectionView", "Collection", false);

  m.topBar = style::Panel(m.canvas, "TopBar", {0, -style::kScreenH / 2 + kTopBarH / 2, 0}, {style::kScreenW, kTopBarH},
                          style::kHeader, 0);
  m.navBar = style::Panel(m.canvas, "NavBar", {0, style::kScreenH / 2 - kNavBarH / 2, 0}, {style::kScreenW, kNavBarH},
                          style::kBrown, 0);
  m.popupLayer = style::Box(m.canvas, "Popups", {0, 0, 0}, {style::kScreenW, style::kScreenH});
  m.menuLayer = style::Box(m.canvas, "MenuLayer", {0, 0, 0}, {style::kScreenW, style::kScreenH});
  m.tipsLayer = style::Box(m.canvas, "TipsLayer", {0, 0, 0}, {style::kScreenW, style::kScreenH});
  m.toastLayer = style::Box(m.canvas, "ToastLayer", {0, 0, 0}, {style::kScreenW, style::kScreenH});
}
}  // namespace

bool BuildMainScene(engine::Scene& scene, engine::Settings& settings, std::string& err) {
  // This table lives only for the build, so components that need each other later must keep their
  // own copies of the pointers.
  MainScene m;
  m.scene = &scene;
  m.settings = &settings;
  BuildSkeleton(m);
  BuildStall(m);
  BuildEconomy(m);
  BuildCalendar(m);
  BuildShell(m);
  BuildAds(m);
  BuildControls(m);
  // Checked once, after the last builder, so that err lists every recorded problem, one to a line.
  // On failure the nodes already added to the scene are not removed here.
  if (!settings.ok()) {
    err.clear();
    for (const auto& e : settings.errors()) err += (err.empty() ? "" : "\n") + e;
    return false;
  }
  return true;
}

void RegisterGame(engine::Engine& engine) {
  engine.SetQuitHook(persistence::SaveOnQuit);
  // The screens that show the player's money, stock, meals or day sleep until these move.
  engine.WatchState([seen = std::optional<PlayerAttribute::Look>()]() mutable {
    const PlayerAttribute::Look now = PlayerAttribute::getInstance()->Seen();
    // An empty optional equals no value, so the first call reports a change; later calls do so
    // only when the look differs from the last one stored.
    if (seen == now) return false;
    seen = now;
    return true;
  });
  engine.RegisterScene("Main", [&engine](engine::Scene& scene, std::string& err) {
    // Destroyed when this lambda returns, so builders must read their numbers during the build and
    // not keep m.settings.
    engine::Settings settings;
    std::string path = (std::filesystem::path(engine.config().assetsDir) / "settings.json").string();
    if (!settings.Load(path, err)) return false;
    return BuildMainScene(scene, settings, err);
  });
}

// Each singleton is passed as a getter and not as a pointer, so this function itself fetches none
// of them.
void RegisterConsole(engine::Console& console, engine::Engine& engine) {
  console.AddSingleton("PlayerAttribute", engine::TypeOf<PlayerAttribute>(),
                       [] { return PlayerAttribute::getInstance(); });
  console.AddSingleton("LoadMealData", engine::TypeOf<LoadMealData>(), [] { return LoadMealData::getInstance(); });
  console.AddSingleton("LoadMaterialData", engine::TypeOf<LoadMaterialData>(),
                       [] { return LoadMaterialData::getInstance(); });
  console.AddSingleton("LoadBuffData", engine::TypeOf<LoadBuffData>(), [] { return LoadBuffData::getInstance(); });
  console.AddSingleton("LoadEventlData", engine::TypeOf<LoadEventlData>(),
                       [] { return LoadEventlData::getInstance(); });
  console.AddSingleton("LoadCrazyData", engine::TypeOf<LoadCrazyData>(), [] { return LoadCrazyData::getInstance(); });
  console.AddSingleton("GameStatistics", engine::TypeOf<GameStatistics>(),
                       [] { return GameStatistics::getInstance(); });
  console.AddSingleton("PictureTable", engine::TypeOf<PictureTable>(), [] { return PictureTable::getInstance(); });
  console.AddCommand("state", engine::Console::Arguments::Refused,
                     [](const std::string&, engine::Json& value, std::string&) {
                       value = engine::TypeOf<PlayerAttribute>().Dump(PlayerAttribute::getInstance());
                       return true;
                     });
  AddStallConsoleCommands(console, engine);
  AddAdsConsoleCommands(console, engine);
}

}  // namespace scene
