// The player's keys and the mouse wheel on the real game, through the window's event handling:
// Escape closing panels from the top down and then offering the menu, Space pausing the game's
// time, F1-F6 changing views, the page keys and the wheel turning the catalogue, F11 and
// Alt+Enter turning fullscreen over. Keys only press what a click could reach.
#include <gtest/gtest.h>

#include "engine/prefs.h"
#include "engine/sdl/desktop.h"
#include "pointer.h"
#include "scene/main_scene.h"
#include "stall/sell.h"
#include "state/player_attribute.h"
#include "support/game_fixture.h"
#include "ui/achievement.h"
#include "ui/collection.h"
#include "ui/menu.h"
#include "ui/module_view_manager.h"
#include "ui/setting.h"

namespace {

using testing_support::Game;
using testing_support::GameOptions;

class PlayerKeys : public ::testing::Test {
 protected:
  // A player's game: the developer keys are off.
  PlayerKeys() : g(Options()) {}
  static GameOptions Options() {
    GameOptions o;
    o.debugKeys = false;
    return o;
  }
  void Key(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    desktop::HandleEvent(g.engine(), e, state);
    g.Frame();
  }
  void Wheel(int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    desktop::HandleEvent(g.engine(), e, state);
    g.Frame();
  }
  template <class T>
  T* One() {
    return testing_support::FirstOf<T>(g);
  }
  // A panel that opens by scale counts as open once it has grown to full size.
  static bool Open(const engine::Node* panel) { return panel && panel->scale.x == 1 && panel->IsDrawn(); }
  bool SettingsOpen() { return Open(One<Setting>()->SettingPanel); }
  bool AchievementsOpen() { return Open(One<Achievement>()->AchievementPanel); }
  bool LeaveAsked() { return Open(One<Menu>()->LeavePanel); }
  bool InGame() { return One<Menu>()->InGame(); }
  // A click through the window on the middle of `target`.
  void Click(engine::Node* target) {
    testing_support::ClickThroughWindow(g.engine(), state, target);
    g.Frame();
  }
  void NewGame() {
    g.Ok("call Menu NewGame");
    g.Advance(0.5f);
  }

  Game g;
  desktop::WindowState state;
};

TEST_F(PlayerKeys, EscapeClosesTheTopmostPanelFirstThenOffersTheMenuAndLeavesWithASave) {
  NewGame();
  g.Ok("call ModuleViewManager EnterCollection");
  g.Ok("call Achievement EnterAchievementPanel");
  g.Ok("call Setting EnterSettingPanel");
  g.Advance(0.5f);
  ASSERT_TRUE(AchievementsOpen());
  ASSERT_TRUE(SettingsOpen());

  Key(SDLK_ESCAPE);
  g.Advance(0.5f);
  EXPECT_FALSE(SettingsOpen()) << "the settings are on top: they close first";
  EXPECT_TRUE(AchievementsOpen());

  Key(SDLK_ESCAPE);
  g.Advance(0.5f);
  EXPECT_FALSE(AchievementsOpen());
  EXPECT_FALSE(LeaveAsked());

  // Nothing open: Escape asks whether to go back to the menu, and asks only.
  Key(SDLK_ESCAPE);
  g.Advance(0.5f);
  EXPECT_TRUE(LeaveAsked());
  EXPECT_TRUE(InGame());
  Key(SDLK_ESCAPE);
  g.Advance(0.5f);
  EXPECT_FALSE(LeaveAsked()) << "Escape on the question is its cancel";
  EXPECT_TRUE(InGame());

  // Confirmed, the game is saved and the menu is back on a scene built anew.
  g.Ok("set PlayerAttribute.money 4321");
  Key(SDLK_ESCAPE);
  g.Advance(0.5f);
  engine::Node* confirm = nullptr;
  g.engine().scene().ForEachNode([&](engine::Node* n) {
    if (n->name == "Confirm" && n->parent() && n->parent()->parent() == One<Menu>()->LeavePanel) confirm = n;
  });
  ASSERT_NE(confirm, nullptr);
  Click(confirm);
  g.Advance(0.5f);
  EXPECT_FALSE(InGame());
  EXPECT_EQ(One<Menu>()->node()->scale.x, 1) << "the menu shows again";
  EXPECT_FALSE(g.Get("SaveAndReload.saveCycle").get<bool>());
  g.Ok("set PlayerAttribute.money 1");
  g.Ok("call Menu ContinueGame");
  EXPECT_EQ(g.Get("PlayerAttribute.money"), 4321) << "continuing finds the game as it was left";

  // At the menu, with nothing open, Escape does nothing.
  g.Ok("call Menu ReturnToMainMenu");
  g.Advance(0.5f);
  Key(SDLK_ESCAPE);
  g.Advance(0.5f);
  EXPECT_FALSE(LeaveAsked());
}

TEST_F(PlayerKeys, EscapeClosesThePickerAndTheCatalogueDetailWhichAreNotScaledPanels) {
  NewGame();
  g.Ok("call Sell AddMeal");
  ASSERT_TRUE(g.Shown("Sell.SelectMeal"));
  Key(SDLK_ESCAPE);
  EXPECT_FALSE(g.Shown("Sell.SelectMeal"));

  g.Ok("call ModuleViewManager EnterCollection");
  g.Advance(0.5f);
  g.Ok("call Collection ViewDetail " + std::to_string(g.Get("PlayerAttribute.meals")[0][0].get<int>()));
  ASSERT_TRUE(g.Shown("Collection.Detail"));
  Key(SDLK_ESCAPE);
  EXPECT_FALSE(g.Shown("Collection.Detail"));
  EXPECT_FALSE(LeaveAsked()) << "one press closes one thing";
}

TEST_F(PlayerKeys, SpaceStopsTheGamesTimeAndItGoesOnFromWhereItStood) {
  NewGame();
  g.Advance(3);
  Key(SDLK_SPACE);
  EXPECT_TRUE(g.Ok("call Pause IsPaused").get<bool>());
  const float before = g.Get("Date.time").get<float>();
  EXPECT_GT(before, 2.9f);
  g.Advance(30);
  EXPECT_EQ(g.Get("Date.time").get<float>(), before) << "no game time passes while paused";
  EXPECT_EQ(g.Text("Pause.Caption"), "继续");
  EXPECT_TRUE(g.Shown("Pause.Banner"));
  // Panels still open and close while paused.
  g.Ok("call Setting EnterSettingPanel");
  g.Advance(0.5f);
  EXPECT_TRUE(SettingsOpen());
  Key(SDLK_ESCAPE);

  Key(SDLK_SPACE);
  EXPECT_FALSE(g.Ok("call Pause IsPaused").get<bool>());
  g.Advance(2);
  EXPECT_NEAR(g.Get("Date.time").get<float>(), before + 2, 0.1f);
  EXPECT_EQ(g.Text("Pause.Caption"), "暂停");
}

TEST_F(PlayerKeys, SpaceAtTheMenuPausesNothing) {
  Key(SDLK_SPACE);
  EXPECT_FALSE(g.Ok("call Pause IsPaused").get<bool>());
}

TEST_F(PlayerKeys, FunctionKeysOpenTheSixViewsButNotPastAnOpenPanel) {
  NewGame();
  struct Case {
    SDL_Keycode key;
    engine::Node* ModuleViewManager::*view;
    const char* name;
  };
  const Case cases[] = {
      {SDLK_F2, &ModuleViewManager::WarehouseView, "warehouse"},  {SDLK_F3, &ModuleViewManager::MarketView, "market"},
      {SDLK_F4, &ModuleViewManager::CreateView, "research"},      {SDLK_F5, &ModuleViewManager::SquareView, "square"},
      {SDLK_F6, &ModuleViewManager::CollectionView, "catalogue"}, {SDLK_F1, &ModuleViewManager::SellView, "stall"}};
  for (const Case& c : cases) {
    Key(c.key);
    g.Advance(0.1f);
    EXPECT_EQ((One<ModuleViewManager>()->*c.view)->scale.x, 1) << c.name;
  }
  g.Ok("call Setting EnterSettingPanel");
  g.Advance(0.5f);
  Key(SDLK_F3);
  g.Advance(0.1f);
  EXPECT_EQ(One<ModuleViewManager>()->MarketView->scale.x, 0) << "the settings cover the navigation bar";
}

TEST_F(PlayerKeys, LettersStayDeveloperKeysAndDoNothingForAPlayer) {
  NewGame();
  const auto money = g.Get("PlayerAttribute.money");
  Key(SDLK_a);  // a developer's "add money"
  EXPECT_EQ(g.Get("PlayerAttribute.money"), money);
}

TEST_F(PlayerKeys, PageKeysAndTheWheelTurnTheCataloguesPages) {
  NewGame();
  g.Ok("call ModuleViewManager EnterCollection");
  g.Advance(0.5f);
  const int pages = g.Get("Collection.pageCount").get<int>();
  ASSERT_GE(pages, 3);
  EXPECT_EQ(g.Text("Collection.PageText"), "1/" + std::to_string(pages));
  Key(SDLK_PAGEDOWN);
  EXPECT_EQ(g.Text("Collection.PageText"), "2/" + std::to_string(pages));
  Key(SDLK_PAGEUP);
  Key(SDLK_PAGEUP);
  EXPECT_EQ(g.Get("Collection.currentPage"), 1) << "no page before the first";

  Wheel(-1);  // towards the player: forward
  EXPECT_EQ(g.Get("Collection.currentPage"), 2);
  Wheel(-1);  // a touchpad's stream of turns within the hold-off counts once
  EXPECT_EQ(g.Get("Collection.currentPage"), 2);
  g.Advance(0.3f);
  Wheel(1);
  EXPECT_EQ(g.Get("Collection.currentPage"), 1);
}

TEST_F(PlayerKeys, PageKeysTurnThePickerWhenItCoversTheCatalogue) {
  NewGame();
  g.Ok("set PlayerAttribute.meals [[1,0],[2,0],[3,0],[4,0],[5,0],[6,0],[7,0],[8,0]]");
  g.Ok("call ModuleViewManager EnterCollection");
  g.Advance(0.5f);
  ASSERT_EQ(g.Get("Collection.currentPage"), 1);
  g.Ok("call Sell AddMeal");
  ASSERT_EQ(g.Get("Sell.pageCount"), 2);
  EXPECT_EQ(g.Text("Sell.PageText"), "1/2");
  Key(SDLK_PAGEDOWN);
  EXPECT_EQ(g.Get("Sell.currentPage"), 2);
  EXPECT_EQ(g.Text("Sell.PageText"), "2/2");
  EXPECT_EQ(g.Get("Collection.currentPage"), 1) << "the catalogue behind stays where it was";
}

TEST_F(PlayerKeys, F11AndAltEnterTurnFullscreenOverAndTheChoiceIsOnDisk) {
  Key(SDLK_F11);
  EXPECT_EQ(g.engine().prefs().GetInt(engine::kFullscreenKey), 1);
  Key(SDLK_RETURN, KMOD_LALT);
  EXPECT_EQ(g.engine().prefs().GetInt(engine::kFullscreenKey), 0);
  Key(SDLK_RETURN);  // Enter alone is no window key
  EXPECT_EQ(g.engine().prefs().GetInt(engine::kFullscreenKey), 0);
  Key(SDLK_KP_ENTER, KMOD_RALT);

  engine::Prefs disk;
  std::string err;
  ASSERT_TRUE(disk.OpenReadOnly(g.dataDir() + "/prefs.sqlite3", err)) << err;
  EXPECT_EQ(disk.GetInt(engine::kFullscreenKey), 1) << "remembered for the next start without a save";
}

}  // namespace
