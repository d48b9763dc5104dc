#pragma once
// The Main scene, authored in code. The skeleton (canvas, the six views, the bars and layers)
// is made first; then each subsystem's builder fills its views, in the order below, and may
// wire fields of components made by the builders before it.
#include <string>

#include "engine/console.h"
#include "engine/engine.h"
#include "engine/resources.h"

class Sell;
class Warehouse;
class Tips;
class Market;
class WarehouseMajor;
class Create;
class Event;
class CrazyThursday;
class Date;
class Turntable;
class SaveAndReload;
class Collection;
class Menu;
class Setting;
class ZentavoSdkManager;

namespace scene {

struct MainScene {
  engine::Scene* scene = nullptr;
  engine::Settings* settings = nullptr;

  // Layout nodes of the skeleton.
  engine::Node* canvas = nullptr;      // tag "Canvas", 540 x 960
  engine::Node* clickSound = nullptr;  // tag "Click": the sound every button makes
  engine::Node* viewArea = nullptr;    // holds the six views, between the top bar and the nav bar
  engine::Node* sellView = nullptr;
  engine::Node* warehouseView = nullptr;  // tag "Warehouseview"
  engine::Node* marketView = nullptr;     // tag "Market"
  engine::Node* createView = nullptr;     // tag "CreateView"
  engine::Node* squareView = nullptr;
  engine::Node* collectionView = nullptr;  // tag "Collection"
  engine::Node* topBar = nullptr;          // money, cook points, day, event icon
  engine::Node* navBar = nullptr;          // the six navigation buttons
  engine::Node* popupLayer = nullptr;      // panels over the views and bars
  engine::Node* menuLayer = nullptr;       // the main menu, over everything but tips and toasts
  engine::Node* tipsLayer = nullptr;       // floating tips
  engine::Node* toastLayer = nullptr;      // toasts, topmost

  // Components other builders wire to (set by the builder that makes them).
  Sell* sell = nullptr;
  engine::Node* sellContent = nullptr;  // the five stall slots
  Warehouse* stockList = nullptr;
  Tips* tips = nullptr;
  Market* market = nullptr;
  engine::Node* marketContent = nullptr;
  WarehouseMajor* warehouseMajor = nullptr;
  Create* create = nullptr;
  Event* event = nullptr;
  CrazyThursday* crazyThursday = nullptr;
  Date* date = nullptr;
  Turntable* turntable = nullptr;
  SaveAndReload* saveAndReload = nullptr;
  Collection* collection = nullptr;
  Menu* menu = nullptr;
  Setting* setting = nullptr;
  engine::Node* catalogueHeader = nullptr;  // the catalogue's title band, with its buttons
  ZentavoSdkManager* ads = nullptr;
  // Empty spots the economy screens leave for their rewarded-video buttons.
  engine::Node* marketAdSlot = nullptr;     // beside the market's redraw bar
  engine::Node* warehouseAdSlot = nullptr;  // beside the expand button
  engine::Node* createAdSlot = nullptr;     // under the research button
};

// Builds the whole Main scene into `scene` with tuning numbers from `settings`.
bool BuildMainScene(engine::Scene& scene, engine::Settings& settings, std::string& err);

// The subsystem builders, called in this order.
void BuildStall(MainScene& m);     // stall board, slots, picker, stock list, tips
void BuildEconomy(MainScene& m);   // market, warehouse screen and expansion, research
void BuildCalendar(MainScene& m);  // day clock, events, idle mode, square, wheel, festival
void BuildShell(MainScene& m);     // status labels, navigation, catalogue, achievements, menu, settings, saving
void BuildAds(MainScene& m);       // ad manager, ad buttons, toasts
void BuildControls(MainScene& m);  // pause, settings and statistics buttons, the statistics page, the keys
// The saved game's banner, notice and 存档管理 panel (a row in the settings opens it).
void BuildSaves(MainScene& m, Setting* setting);

// Registers the Main scene with the engine (assets' settings.json is read at each build).
void RegisterGame(engine::Engine& engine);
// Makes the game's singletons and extra commands reachable from the console.
void RegisterConsole(engine::Console& console, engine::Engine& engine);

// Extra console commands of the subsystems that have them (tips, toasts, ads).
void AddStallConsoleCommands(engine::Console& console, engine::Engine& engine);
void AddAdsConsoleCommands(engine::Console& console, engine::Engine& engine);

// The player takes over from a console script (the window opens after it): nobody is left to
// answer the ad network, so loads fill and shown videos play by themselves again.
void HandAdsBackToWindow(engine::Engine& engine);

}  // namespace scene
