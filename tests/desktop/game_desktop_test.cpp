// The desktop front end with the real game: a click on a navigation button through the
// window's event handling, the synthesised music and its switch, the trip to the background
// and the catch-up after it, and the save when the window closes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "ads/zentavo_sdk_manager.h"

#include "engine/sdl/audio.h"
#include "engine/sdl/desktop.h"
#include "engine/sdl/transform.h"
#include "pointer.h"
#include "scene/main_scene.h"
#include "support/game_fixture.h"

namespace {

engine::AudioSource* Source(engine::Engine& eng, const std::string& clip) {
  for (auto* s : eng.scene().FindAll<engine::AudioSource>())
    if (s->clip == clip) return s;
  return nullptr;
}

using testing_support::ClickThroughWindow;
void Click(engine::Engine& eng, desktop::WindowState& state, engine::Node* target) {
  ClickThroughWindow(eng, state, target);
}

void Window(engine::Engine& eng, desktop::WindowState& state, Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  desktop::HandleEvent(eng, e, state);
}

TEST(GameOnTheDesktop, ClickingANavigationButtonOpensItsViewWithAClickSound) {
  testing_support::Game g;
  g.Ok("call Menu NewGame");
  g.Frame();
  engine::Node* marketView = g.engine().scene().FindWithTag("Market");
  ASSERT_NE(marketView, nullptr);
  ASSERT_EQ(marketView->scale.x, 0) << "the market starts hidden";
  // The navigation button is the one drawn on top at the place of the market's caption.
  engine::Node* caption = nullptr;
  g.engine().scene().ForEachNode([&](engine::Node* n) {
    if (auto* l = n->Get<engine::Label>();
        !caption && l && l->text == "市场" && n->IsDrawn() && n->WorldPosition().y > 400)
      caption = n;
  });
  ASSERT_NE(caption, nullptr) << "no navigation caption 市场";
  engine::AudioSource* click = Source(g.engine(), "click");
  ASSERT_NE(click, nullptr);
  const int clicksBefore = click->playCount;
  desktop::WindowState state;
  Click(g.engine(), state, caption);
  g.Advance(0.5f);
  EXPECT_EQ(marketView->scale.x, 1) << "the market view did not open";
  EXPECT_GT(click->playCount, clicksBefore) << "no click sound";
}

TEST(GameOnTheDesktop, TheMusicPlaysOnceAndItsSwitchSilencesIt) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  testing_support::Game g;
  std::string why;
  auto audio = desktop::MixerAudio::Open(why);
  ASSERT_TRUE(audio) << why;
  desktop::MixerAudio* mixer = audio.get();
  mixer->WaitForMusic();
  g.engine().SetAudioBackend(std::move(audio));
  auto sync = [&] { g.engine().audio().Sync(g.engine().scene().FindAll<engine::AudioSource>()); };
  g.Frame();
  sync();
  engine::AudioSource* music = Source(g.engine(), "music");
  ASSERT_NE(music, nullptr);
  const int ch = mixer->ChannelOf(music);
  ASSERT_GE(ch, 0) << "the background music is not playing";
  EXPECT_EQ(Mix_Volume(ch, -1), MIX_MAX_VOLUME);
  g.Ok("call Setting CloseMusic");
  g.Advance(0.1f);
  sync();
  EXPECT_EQ(Mix_Volume(ch, -1), 0) << "the music switch did not silence the music";
  g.Ok("call Setting OpenMusic");
  g.Advance(0.1f);
  sync();
  EXPECT_EQ(Mix_Volume(ch, -1), MIX_MAX_VOLUME);
  EXPECT_EQ(Mix_Playing(-1), 1) << "one piece of music, not several";
  g.engine().SetAudioBackend(nullptr);
}

TEST(GameOnTheDesktop, ComingBackFromTheBackgroundCatchesUpAtAHundredTimes) {
  testing_support::Game g;
  g.Ok("call Menu NewGame");
  g.Ok("clock 1700000000");
  g.Frame();
  desktop::WindowState state;
  Window(g.engine(), state, SDL_WINDOWEVENT_MINIMIZED);
  ASSERT_TRUE(g.engine().inBackground());
  g.Ok("clock 1700000060");  // a minute away
  Window(g.engine(), state, SDL_WINDOWEVENT_RESTORED);
  EXPECT_TRUE(state.resumed);
  g.Frame();
  EXPECT_EQ(g.Ok("time")["timeScale"].get<float>(), 100.0f);
  g.Advance(0.7f);  // 60 s of game time at 100x
  EXPECT_EQ(g.Ok("time")["timeScale"].get<float>(), 1.0f);
}

// A console script run before the window opens (a demo, a bug report's steps) speaks for the
// ad network while it runs; once the player has the window, nobody would answer it, and every
// ad button would only say the video failed to load.
TEST(GameOnTheDesktop, AfterAConsoleScriptTheWindowsAdsLoadByThemselves) {
  testing_support::Game g;
  g.Ok("call Menu NewGame");
  g.Frame();
  ASSERT_EQ(g.Ok("ads status")["mode"], "scripted");
  ASSERT_FALSE(ZentavoSdkManager::RewardVideoAdLoadSuccess());

  scene::HandAdsBackToWindow(g.engine());
  EXPECT_EQ(g.Ok("ads status")["mode"], "window");
  // The stand-in fills a load after a second of real time.
  for (int i = 0; i < 100 && !ZentavoSdkManager::RewardVideoAdLoadSuccess(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    g.Frame();
  }
  EXPECT_TRUE(ZentavoSdkManager::RewardVideoAdLoadSuccess()) << "the waiting video load never filled";
}

}  // namespace
