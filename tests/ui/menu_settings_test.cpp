// The main menu's two ways into a game, its panels, the settings switches and the click sound.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/prefs.h"
#include "persistence/save_and_reload.h"
#include "shell_helpers.h"
#include "ui/feedback.h"
#include "ui/menu.h"
#include "ui/setting.h"
#include "ui/sound_effect.h"

namespace {

using shell_test::Click;
using shell_test::FindNode;
using shell_test::One;
using testing_support::Game;
using testing_support::GameOptions;
using testing_support::TempDir;

// Puts a running Game through its menu, settings and click sound. A test acts by text command
// (Ok), button press (Click) or direct call, lets frames pass with Frame or Advance, then reads
// component fields, label texts or the store. Order counts: a switch changes the store at once,
// while volumes and pictures follow in a frame and panels need time to reach full scale.
// Persistence is tested by ending one Game in an inner block and starting another on the same
// TempDir. The audio sources are looked up by scene tag on each call, so no pointer outlives its
// game.
engine::AudioSource* MusicSource(Game& g) {
  return g.engine().scene().FindWithTag("Canvas")->Get<engine::AudioSource>();
}
engine::AudioSource* ClickSource(Game& g) {
  return g.engine().scene().FindWithTag("Click")->Get<engine::AudioSource>();
}

// What is on disk, read by a second store on the same file.
bool StoredOnDisk(const std::string& dataDir, const std::string& key) {
  // A store of its own sees only what the file holds, so a key changed merely in the running
  // game's memory cannot pass for one on disk. A failed open fails the test but does not return,
  // so the answer after it means nothing by itself.
  engine::Prefs disk;
  std::string err;
  EXPECT_TRUE(disk.OpenReadOnly((std::filesystem::path(dataDir) / "prefs.sqlite3").string(), err)) << err;
  return disk.HasKey(key);
}

// ---- settings -------------------------------------------------------------------------------

TEST(Settings, FirstLaunchTurnsBothSwitchesOnAndPlaysTheMusic) {
  Game g;
  // Read before any frame: the defaults are written by the first frame, so a frame run earlier
  // would make this check fail.
  EXPECT_FALSE(g.Ok("prefs").contains("Music"));
  g.Frame();
  EXPECT_EQ(g.Ok("prefs")["Music"], 1);
  EXPECT_EQ(g.Ok("prefs")["SoundEffect"], 1);
  EXPECT_EQ(MusicSource(g)->volume, 1.0f);
  EXPECT_EQ(ClickSource(g)->volume, 1.0f);
  EXPECT_EQ(MusicSource(g)->clip, "music");
  EXPECT_TRUE(MusicSource(g)->loop);
  EXPECT_EQ(MusicSource(g)->playCount, 1) << "the music starts with the scene";
  // Each switch has two pictures of which one is active: Open while it is on, Close while it is
  // off.
  EXPECT_TRUE(One<Setting>(g)->MusicOpen->activeSelf());
  EXPECT_FALSE(One<Setting>(g)->MusicClose->activeSelf());
  EXPECT_TRUE(One<Setting>(g)->SoundEffectOpen->activeSelf());
  EXPECT_FALSE(One<Setting>(g)->SoundEffectClose->activeSelf());
}

TEST(Settings, ASwitchStoresAtOnceAndTakesEffectOnTheNextFrame) {
  struct Case {
    const char* off;
    const char* on;
    const char* key;
    // A function and not a pointer, because each case builds a new Game and a source found in an
    // earlier one would be gone.
    engine::AudioSource* (*source)(Game&);
    // Pointers to members let one loop check the pictures of both switches.
    engine::Node* Setting::*openPicture;
    engine::Node* Setting::*closePicture;
  };
  const Case cases[] = {
      {"CloseMusic", "OpenMusic", "Music", MusicSource, &Setting::MusicOpen, &Setting::MusicClose},
      {"CloseSoundEffect", "OpenSoundEffect", "SoundEffect", ClickSource, &Setting::SoundEffectOpen,
       &Setting::SoundEffectClose},
  };
  for (const Case& c : cases) {
    Game g;
    g.Frame();
    Setting* s = One<Setting>(g);
    g.Ok(std::string("call Setting ") + c.off);
    // Store and volume are both read before the next frame. That is what separates the immediate
    // write from the delayed refresh.
    EXPECT_EQ(g.Ok("prefs")[c.key], 0) << c.off;
    EXPECT_EQ(c.source(g)->volume, 1.0f) << c.off << ": the volume follows only at the next refresh";
    EXPECT_TRUE((s->*c.openPicture)->activeSelf());
    g.Frame();
    EXPECT_EQ(c.source(g)->volume, 0.0f) << c.off;
    EXPECT_FALSE((s->*c.openPicture)->activeSelf()) << c.off;
    EXPECT_TRUE((s->*c.closePicture)->activeSelf()) << c.off;
    g.Ok(std::string("call Setting ") + c.on);
    g.Frame();
    EXPECT_EQ(c.source(g)->volume, 1.0f) << c.on;
    EXPECT_TRUE((s->*c.openPicture)->activeSelf()) << c.on;
    EXPECT_FALSE((s->*c.closePicture)->activeSelf()) << c.on;
  }
}

TEST(Settings, TheSwitchButtonsTurnTheSwitchAndTheChoiceSurvivesARestart) {
  // Declared before both games and so destroyed after them; the second launch finds the first
  // one's files.
  TempDir dir;
  {
    Game g(GameOptions{.dataDir = dir.path()});
    g.Frame();
    Click(g, "Menu/Buttons/Settings");
    // The panel takes 0.2 seconds to open, so 0.25 has it at full size before its buttons are
    // pressed.
    g.Advance(0.25f, 0.05f);
    Click(g, "SettingPanel/Card/CloseMusicButton");  // the "on" picture turns the music off
    g.Frame();
    EXPECT_EQ(MusicSource(g)->volume, 0.0f);
    // The test runs no frame after this press, so the choice must be stored by the press itself
    // and not by a later refresh.
    Click(g, "SettingPanel/Card/CloseSoundEffectButton");
  }
  Game again(GameOptions{.dataDir = dir.path()});
  // The first frame writes defaults only where nothing is stored: the two zeros must survive it
  // and reach the volumes.
  again.Frame();
  EXPECT_EQ(again.Ok("prefs")["Music"], 0);
  EXPECT_EQ(again.Ok("prefs")["SoundEffect"], 0);
  EXPECT_EQ(MusicSource(again)->volume, 0.0f);
  EXPECT_EQ(ClickSource(again)->volume, 0.0f);
  EXPECT_TRUE(One<Setting>(again)->MusicClose->activeSelf());
}

TEST(Settings, PanelOpensAndClosesOverAFifthOfASecond) {
  Game g;
  engine::Node* panel = One<Setting>(g)->SettingPanel;
  EXPECT_EQ(panel->scale.x, 0.0f);
  Click(g, "Menu/Buttons/Settings");
  // Half of the 0.2 seconds has passed, so the scale must lie strictly between its ends. The next
  // 0.15 seconds bring the total to 0.25, past the end, where the scale is exactly 1 and can be
  // compared without tolerance.
  g.Advance(0.1f, 0.05f);
  EXPECT_GT(panel->scale.x, 0.0f);
  EXPECT_LT(panel->scale.x, 1.0f);
  g.Advance(0.15f, 0.05f);
  EXPECT_EQ(panel->scale.x, 1.0f);
  Click(g, "SettingPanel/Card/Close");
  g.Advance(0.25f, 0.05f);
  EXPECT_EQ(panel->scale.x, 0.0f);
  EXPECT_TRUE(panel->activeSelf()) << "panels are closed by scale, never deactivated";
}

TEST(Settings, VolumesStepWithinZeroToAHundredAndAnOffSwitchMutesWithoutForgettingThem) {
  TempDir dir;
  {
    Game g(GameOptions{.dataDir = dir.path()});
    g.Ok("call Menu NewGame");
    g.Ok("call Setting EnterSettingPanel");
    g.Advance(0.25f, 0.05f);
    // Each press takes off ten: 100, 90, 80, 70.
    for (int i = 0; i < 3; ++i) Click(g, "SettingPanel/Card/MusicVolumeQuieter");
    g.Frame();
    EXPECT_EQ(g.Ok("call Setting MusicVolume"), 70);
    // 0.7 has no exact binary form, hence the float comparison; the muted and full volumes, 0 and
    // 1, are exact.
    EXPECT_FLOAT_EQ(MusicSource(g)->volume, 0.7f);
    EXPECT_EQ(g.Text("Setting.MusicVolumeText"), "70");
    EXPECT_FLOAT_EQ(One<Setting>(g)->MusicVolumeBar->child(0)->Get<engine::Image>()->fillAmount, 0.7f);
    // The sound effects still stand at 100, so one more step would give 110 and has to be held at
    // the limit.
    Click(g, "SettingPanel/Card/SoundVolumeLouder");
    EXPECT_EQ(g.Ok("call Setting SoundEffectVolume"), 100) << "no louder than a hundred";
    // The setter keeps the range too, not only the buttons: -40 becomes 0.
    g.Ok("call Setting SetSoundEffectVolume -40");
    EXPECT_EQ(g.Ok("call Setting SoundEffectVolume"), 0);
    // 55 is neither a limit nor the music's 70, so after the restart it cannot be mistaken for a
    // default or for the other volume.
    g.Ok("call Setting SetSoundEffectVolume 55");

    // The switch and the volume are kept apart: off brings the source to 0 while 70 stays stored,
    // and on again gives 0.7, not the full 1.
    Click(g, "SettingPanel/Card/CloseMusicButton");
    g.Frame();
    EXPECT_EQ(MusicSource(g)->volume, 0.0f) << "off means mute";
    Click(g, "SettingPanel/Card/OpenMusicButton");
    g.Frame();
    EXPECT_FLOAT_EQ(MusicSource(g)->volume, 0.7f) << "back on at the volume it had";
    // Saved with the music switched back on. Saved while off, the next launch would play at 0 and
    // could not show whether the 70 was kept.
    g.Ok("call SaveAndReload SaveData");
  }
  Game again(GameOptions{.dataDir = dir.path()});
  again.Frame();
  EXPECT_FLOAT_EQ(MusicSource(again)->volume, 0.7f);
  EXPECT_FLOAT_EQ(ClickSource(again)->volume, 0.55f);
}

// Closed, the panel does nothing until the store changes or it opens: what changed meanwhile
// still reaches the music at once, and the panel's own lines when it opens.
TEST(Settings, WhatChangesWhileThePanelIsClosedReachesTheMusicAndThePanelWhenItOpens) {
  Game g;
  g.Ok("call Menu NewGame");
  g.Advance(0.5f);
  // The premise of the test: with the panel already open, the checks below would not show that the
  // music follows without it.
  ASSERT_FALSE(g.Shown("Setting.SettingPanel"));
  g.Ok("call Setting SetMusicVolume 40");
  g.Frame();
  EXPECT_FLOAT_EQ(MusicSource(g)->volume, 0.4f) << "the music follows the store with the panel closed";
  // This goes round Setting's own methods, so the change can be noticed only by watching the
  // store.
  g.Ok("prefs-set Music 0");
  g.Frame();
  EXPECT_EQ(MusicSource(g)->volume, 0.0f) << "a switch written straight into the store";
  Click(g, "TopBar/Settings");
  g.Advance(0.6f);
  // The line shows the stored 40 although the switch is off and the source plays at 0.
  EXPECT_EQ(g.Text("Setting.MusicVolumeText"), "40");
  EXPECT_TRUE(g.Shown("Setting.MusicClose"));
  EXPECT_TRUE(g.Shown("Setting.LeaveButton")) << "opened in a game";
}

TEST(Settings, ShowTheSaveLocationAndTheKeysAndOfferTheMenuOnlyInAGame) {
  Game g;
  g.Ok("call Setting EnterSettingPanel");
  g.Advance(0.25f, 0.05f);
  EXPECT_EQ(g.Text("Setting.SaveFolderText"), g.dataDir() + "/prefs.sqlite3");
  EXPECT_FALSE(g.Shown("Setting.LeaveButton")) << "at the menu there is no game to leave";
  EXPECT_EQ(g.Text("Setting.FullscreenButton"), "无窗口") << "the console has no window to fill the screen";
  // Only the key's name is looked for, so the rest of the help text may change freely.
  EXPECT_NE(engine::LabelOf(FindNode(g, "SettingPanel/Card/Keys"))->text.find("F11"), std::string::npos);
  g.Ok("call Menu NewGame");
  // The panel is not opened again after the game starts: the leave button has to appear on a
  // refresh of the panel as it stands.
  g.Frame();
  EXPECT_TRUE(g.Shown("Setting.LeaveButton"));
}

TEST(Settings, TheFolderButtonAsksTheDesktopAndSaysWhenItCannot) {
  Game g;
  std::string asked;
  // Takes the place of the desktop call and records the folder. It refers to the local string, so
  // it must not be called once that string is gone; the assignment further down replaces it.
  g.engine().openFolder = [&](const std::string& folder, std::string&) {
    asked = folder;
    return true;
  };
  g.Ok("call Setting OpenSaveFolder");
  EXPECT_EQ(asked, g.dataDir());
  g.engine().openFolder = [](const std::string&, std::string& err) {
    err = "no file manager";
    return false;
  };
  g.Ok("call Setting OpenSaveFolder");
  g.Frame();
  bool told = false;
  // The message may be in any of the scene's Notices, so a match once found is kept while the
  // others are looked at.
  for (auto* n : g.engine().scene().FindAll<ui::Notices>()) told = told || n->current == "无法打开存档文件夹";
  EXPECT_TRUE(told);
}

// ---- leaving --------------------------------------------------------------------------------

TEST(Menu, QuitAsksTheProgramToEndAndTheSettingsLeaveSavesFirst) {
  Game g;
  Click(g, "Menu/Buttons/Quit");
  EXPECT_TRUE(g.engine().quitRequested());

  // A second game, because the first has already been asked to end.
  Game game;
  game.Ok("call Menu NewGame");
  game.Ok("set PlayerAttribute.money 2468");
  game.Ok("call Setting EnterSettingPanel");
  game.Advance(0.25f, 0.05f);
  Click(game, "SettingPanel/Card/Leave");
  game.Advance(0.2f);
  // Leaving brings back the menu, where the save cycle is off. The save must therefore be made
  // before the state is given up, and 2468, unlike a new game's 100, proves whose money was
  // written.
  EXPECT_FALSE(game.Get("SaveAndReload.saveCycle").get<bool>()) << "the menu is back";
  EXPECT_NE(game.engine().prefs().GetString("data").find("\"money\": 2468"), std::string::npos);
}

TEST(About, ShowsTheVersionTheSaveAndTheFontsLicences) {
  // The version, the data folder and the font files are all arguments, so the wording can be
  // checked without a game. The two fonts between them must bring in both licences.
  const std::string text = ui::AboutText(SNACK_VERSION, "/home/p/.local/share/snackstall",
                                         {"/usr/share/fonts/wqy-microhei.ttc", "/usr/share/NotoColorEmoji.ttf"});
  EXPECT_NE(text.find(std::string("版本 ") + SNACK_VERSION), std::string::npos);
  EXPECT_NE(text.find("/home/p/.local/share/snackstall/prefs.sqlite3"), std::string::npos);
  EXPECT_NE(text.find("Apache License 2.0"), std::string::npos);
  EXPECT_NE(text.find("SIL Open Font License 1.1"), std::string::npos);
  EXPECT_NE(ui::AboutText("1", "", {"/x/Other.ttf"}).find("Other.ttf"), std::string::npos)
      << "another face is named with its own terms";

  Game g;
  Click(g, "Menu/Buttons/About");
  EXPECT_NE(g.Text("Menu.AboutText").find(g.dataDir()), std::string::npos);
}

// ---- click sound ------------------------------------------------------------------------------

TEST(ClickSound, EveryShellButtonPlaysTheClickAndTheSwitchOnlySilencesIt) {
  Game g;
  g.Frame();
  // Counts the buttons really examined; without it, a scene in which no button matched would pass.
  size_t checked = 0;
  g.engine().scene().ForEachComponent([&](engine::Component* c) {
    auto* b = dynamic_cast<engine::Button*>(c);
    if (!b || !b->target) return;
    const std::string type = b->target->Type().name;
    // Only buttons that act on these five types are held to the rule; those with another target,
    // or none, are passed over.
    if (type != "Menu" && type != "Setting" && type != "ModuleViewManager" && type != "Collection" &&
        type != "Achievement")
      return;
    ++checked;
    auto* effect = b->node()->Get<SoundEffect>();
    // Inside the lambda a failed ASSERT returns from this one call only: the null pointer is not
    // used and the walk goes on with the next component.
    ASSERT_NE(effect, nullptr) << b->node()->Path() << " has no click sound";
    EXPECT_EQ(effect->sound, "Click") << b->node()->Path();
  });
  EXPECT_GT(checked, 20u);

  engine::AudioSource* click = ClickSource(g);
  const int32_t before = click->playCount;
  Click(g, "NavBar/Market");
  EXPECT_EQ(click->playCount, before + 1);
  // Switching off sets the volume to 0 in the next frame but does not stop playback, so the count
  // goes on to before + 2.
  g.Ok("call Setting CloseSoundEffect");
  g.Frame();
  Click(g, "NavBar/Sell");
  EXPECT_EQ(click->playCount, before + 2) << "the click is still played, only at no volume";
  EXPECT_EQ(click->volume, 0.0f);
}

TEST(ClickSound, TheHelperGivesAnyObjectTheClick) {
  Game g;
  engine::Node* n = g.engine().scene().root()->AddChild("SomeButton");
  n->Add<engine::Button>();
  SoundEffect* effect = ui::AddClickSound(n);
  EXPECT_EQ(ui::AddClickSound(n), effect) << "a second call adds no second sound";
  g.Frame();
  // Taken directly before the press, so the press alone can raise it. A sound attached twice would
  // give before + 2.
  const int32_t before = ClickSource(g)->playCount;
  n->Get<engine::Button>()->Click();
  EXPECT_EQ(ClickSource(g)->playCount, before + 1);
}

// ---- menu -----------------------------------------------------------------------------------

class MenuTest : public ::testing::Test {
 protected:
  // Must stay the first member: members are initialised in order of declaration, and the two
  // pointers below are looked up in this game. They belong to its scene. The framework builds a
  // new fixture, and so a new game, for each test.
  Game g;
  Menu* menu = One<Menu>(g);
  SaveAndReload* save = One<SaveAndReload>(g);
};

TEST_F(MenuTest, CoversTheGameAtStartAndNothingIsSaved) {
  EXPECT_EQ(menu->node()->scale.x, 1.0f);
  EXPECT_TRUE(menu->node()->IsDrawn());
  EXPECT_EQ(menu->Canvas, g.engine().scene().FindWithTag("Canvas"));
  EXPECT_FALSE(save->saveCycle);
  // Ten seconds is well past the four after which a running game first saves, so a save cycle
  // active behind the menu would have left its data here.
  g.Advance(10, 0.25f);
  EXPECT_FALSE(g.Ok("prefs").contains("data"));
}

TEST_F(MenuTest, NewGameOnFirstLaunchStartsAtOnce) {
  // Differs from the starting 100, so the check below can tell a reset state from one left alone.
  g.Ok("set PlayerAttribute.money 5");
  Click(g, "Menu/Buttons/NewGame");
  EXPECT_EQ(menu->node()->scale.x, 0.0f) << "the menu vanishes at once, without a tween";
  EXPECT_EQ(menu->NewGamePanel->scale.x, 0.0f);
  EXPECT_TRUE(save->saveCycle);
  EXPECT_EQ(g.State()["money"], 100) << "the player state is a new game's";
  // InitAttribute emptied the price map; the fresh market drawn after it recorded every offer.
  EXPECT_EQ(g.State()["currentPrice"].size(), static_cast<size_t>(g.Get("Market.showMaterialCount").get<int>()));
  g.Frame();
  // One second is longer than the 0.3 a panel needs to open, so a confirmation that came late
  // would be seen.
  g.Advance(1, 0.25f);
  EXPECT_EQ(menu->NewGamePanel->scale.x, 0.0f) << "no confirmation was asked";
}

TEST_F(MenuTest, NewGameAfterALongStayOnTheMenuStartsAtTheBeginningOfMonday) {
  g.Ok("set Event.eventPro 0");
  // The day clock runs behind the menu: two and a half days pass before the player chooses.
  g.Advance(300, 0.25f);
  // A day lasts 120 seconds: 300 seconds are two whole days and 60 seconds of the third. These
  // asserts make sure there is something for the new game to undo.
  ASSERT_EQ(g.State()["day"], 3);
  ASSERT_EQ(g.Text("Date.Day"), "第3天");
  Click(g, "Menu/Buttons/NewGame");
  g.Frame();
  EXPECT_EQ(g.State()["day"], 1);
  EXPECT_EQ(g.Text("Date.Day"), "第1天");
  EXPECT_EQ(g.Text("Date.Week"), "星期一");
  // Had only the day number been reset, the clock would still stand near 60 seconds.
  EXPECT_LT(g.Get("Date.time").get<float>(), 0.1f) << "day 1 is a whole day, not what was left of the menu's";
  // 119 seconds stay just short of the day's 120, and 1.5 more cross it. A clock not set back
  // would have changed the day about halfway.
  g.Advance(119, 0.25f);
  EXPECT_EQ(g.State()["day"], 1);
  g.Advance(1.5f, 0.25f);
  EXPECT_EQ(g.State()["day"], 2);
  EXPECT_EQ(g.Text("Date.Day"), "第2天");
}

TEST_F(MenuTest, NewGameOverASavedGameAsksAndOnlyTheConfirmationDeletesIt) {
  // An empty object is enough, since the menu only has to find the key and this save is never
  // loaded.
  g.Ok("prefs-set data \"{}\"");
  g.Ok("prefs-set data.backup \"{}\"");
  Click(g, "Menu/Buttons/NewGame");
  // Longer than the 0.3 seconds of the opening, so the scale has reached exactly 1.
  g.Advance(0.35f, 0.05f);
  EXPECT_EQ(menu->NewGamePanel->scale.x, 1.0f);
  EXPECT_EQ(menu->node()->scale.x, 1.0f);
  EXPECT_FALSE(save->saveCycle);
  EXPECT_TRUE(g.Ok("prefs").contains("data"));

  Click(g, "NewGamePanel/Card/Cancel");
  g.Advance(0.35f, 0.05f);
  EXPECT_EQ(menu->NewGamePanel->scale.x, 0.0f);
  EXPECT_TRUE(g.Ok("prefs").contains("data"));

  Click(g, "Menu/Buttons/NewGame");
  g.Advance(0.35f, 0.05f);
  Click(g, "NewGamePanel/Card/Confirm");
  // Deleted at once, from memory and from the disk, before any new save exists.
  EXPECT_FALSE(g.Ok("prefs").contains("data"));
  // Asked while the game is still running, so the deletion cannot have waited for its end.
  EXPECT_FALSE(StoredOnDisk(g.dataDir(), "data"));
  EXPECT_FALSE(StoredOnDisk(g.dataDir(), "data.backup")) << "the replaced game's backup goes with it";
  EXPECT_EQ(menu->NewGamePanel->scale.x, 0.0f) << "closed at once";
  EXPECT_EQ(menu->node()->scale.x, 0.0f);
  EXPECT_TRUE(save->saveCycle);
}

TEST_F(MenuTest, ContinueWithoutASavedGameOnlyShowsTheNotice) {
  // Unlike a new game's 100: if the press started a game after all, the money would show it.
  g.Ok("set PlayerAttribute.money 777");
  Click(g, "Menu/Buttons/ContinueGame");
  g.Advance(0.35f, 0.05f);
  EXPECT_EQ(menu->ContinueGamePanel->scale.x, 1.0f);
  EXPECT_EQ(menu->node()->scale.x, 1.0f);
  EXPECT_FALSE(save->saveCycle);
  EXPECT_EQ(g.State()["money"], 777);
  Click(g, "ContinueGamePanel/Card/Close");
  g.Advance(0.35f, 0.05f);
  EXPECT_EQ(menu->ContinueGamePanel->scale.x, 0.0f);
}

TEST_F(MenuTest, AboutPanelTellsWhatTheGameIs) {
  Click(g, "Menu/Buttons/About");
  // Half of the 0.3 seconds; the later 0.2 makes 0.35 in all, past the end.
  g.Advance(0.15f, 0.05f);
  EXPECT_GT(menu->AboutPanel->scale.x, 0.0f);
  EXPECT_LT(menu->AboutPanel->scale.x, 1.0f) << "opens over 0.3 s";
  g.Advance(0.2f, 0.05f);
  EXPECT_EQ(menu->AboutPanel->scale.x, 1.0f);
  engine::Node* text = FindNode(g, "AboutPanel/Card/Text");
  ASSERT_NE(text, nullptr);
  EXPECT_NE(text->Get<engine::Label>()->text.find("小吃摊"), std::string::npos);
  Click(g, "AboutPanel/Card/Close");
  g.Advance(0.35f, 0.05f);
  EXPECT_EQ(menu->AboutPanel->scale.x, 0.0f);
}

TEST(MenuLifecycle, QuittingInsideTheFirstSavePeriodLeavesNothingToContinue) {
  // One length on each side of the four-second mark: 3 seconds leave no save, 4.5 leave one.
  for (float played : {3.0f, 4.5f}) {
    TempDir dir;
    {
      Game g(GameOptions{.dataDir = dir.path()});
      // An older save that the new game must delete. If it stayed, the three-second case would
      // find it and continue the wrong game.
      g.Ok("prefs-set data \"{}\"");
      g.Ok("call Menu NewGame");
      g.Advance(played, 0.25f);  // the first save falls due after 4 seconds
    }
    Game g(GameOptions{.dataDir = dir.path()});
    const bool saved = played > 4;
    EXPECT_EQ(g.Ok("prefs").contains("data"), saved) << played;
    g.Ok("call Menu EnterContinueGamePanel");
    g.Advance(0.35f, 0.05f);
    // With a save the same call continues the game and its panel stays closed; without one the
    // panel opens as the notice and the save cycle stays off.
    EXPECT_EQ(One<Menu>(g)->ContinueGamePanel->scale.x, saved ? 0.0f : 1.0f) << played;
    EXPECT_EQ(One<SaveAndReload>(g)->saveCycle, saved) << played;
  }
}

}  // namespace
