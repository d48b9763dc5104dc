// The synthesised sounds and the mixer backend: audible, clean at the edges, looping music
// that plays once, and volumes that follow the settings switches.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/engine.h"
#include "engine/sdl/audio.h"

namespace {

// Synthesised sounds are checked as raw 16-bit samples, with Peak giving the loudest absolute
// value in a range cut off at the buffer's end. Playback is checked through MixerAudio on SDL's
// dummy driver, asking SDL_mixer directly what is playing and how loud. Sources are told apart by
// their pointers: Play starts one, and Sync, given the sources still in the scene, applies changed
// volumes and stops music whose source is absent. The music loop may not be ready when Open
// returns, so tests that need it at once call WaitForMusic first.
int Peak(const std::vector<int16_t>& s, size_t from, size_t to) {
  int p = 0;
  for (size_t i = from; i < to && i < s.size(); ++i) p = std::max(p, std::abs(static_cast<int>(s[i])));
  return p;
}

TEST(Synth, ClickIsShortLoudAndEndsInSilence) {
  const int rate = 22050;
  auto click = desktop::SynthesiseClick(rate);
  // At 22050 samples a second the bounds are 220 and 2205 samples, about 10 and 100 ms. The
  // unsigned divisors keep the comparison with size() free of mixed signs.
  EXPECT_GT(click.size(), rate / 100u);
  EXPECT_LT(click.size(), rate / 10u) << "a click longer than 100 ms drags behind fast taps";
  EXPECT_GT(Peak(click, 0, click.size()), 15000);
  EXPECT_LT(std::abs(click.front()), 2000);
  // The last 20 samples are a little under 1 ms.
  EXPECT_LT(Peak(click, click.size() - 20, click.size()), 800) << "an abrupt end pops";
}

TEST(Synth, MusicLoopIsAudibleUnclippedAndJoinsWithoutAPop) {
  const int rate = 22050;
  auto music = desktop::SynthesiseMusicLoop(rate);
  EXPECT_GT(music.size(), static_cast<size_t>(rate) * 8) << "a loop under 8 s repeats tiresomely";
  // Strictly below full scale, so a single sample at the limit counts as clipping.
  EXPECT_LT(Peak(music, 0, music.size()), 32767);
  // Sound in every second of the loop: no dead stretch.
  for (size_t s = 0; s + rate <= music.size(); s += rate)
    EXPECT_GT(Peak(music, s, s + rate), 3000) << "second " << s / rate;
  // The loop's end meets its start near zero.
  EXPECT_LT(std::abs(music.front()), 500);
  EXPECT_LT(std::abs(music.back()), 500);
  // A melody, not one tone: count zero-crossing rates of a few stretches.
  std::set<int> rates;
  // Quarter-second windows are taken every half second. A steady tone changes sign twice per
  // cycle, so 440 Hz gives about 220 crossings and lands in bucket 22; dividing by 10 keeps small
  // counting differences from looking like new notes. At least four buckets must appear.
  for (size_t s = 0; s + rate / 4 <= music.size(); s += rate / 2) {
    int crossings = 0;
    for (size_t i = s + 1; i < s + rate / 4; ++i) crossings += (music[i - 1] < 0) != (music[i] < 0);
    rates.insert(crossings / 10);
  }
  EXPECT_GT(rates.size(), 3u);
}

TEST(Synth, WaveFileHeaderDescribesTheSamples) {
  std::vector<int16_t> s = {0, 1000, -1000, 32767};
  auto w = desktop::WaveFile(s, 22050);
  // The header takes 44 bytes and the four samples two bytes each.
  ASSERT_EQ(w.size(), 44u + 8);
  EXPECT_EQ(std::string(w.begin(), w.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(w.begin() + 8, w.begin() + 12), "WAVE");
  // Multi-byte fields are stored low byte first, so they are put together by hand, whatever the
  // host's byte order.
  EXPECT_EQ(w[24] | (w[25] << 8) | (w[26] << 16) | (w[27] << 24), 22050);
  EXPECT_EQ(w[40] | (w[41] << 8), 8);
  EXPECT_EQ(static_cast<int16_t>(w[46] | (w[47] << 8)), 1000);
}

class Mixer : public ::testing::Test {
 protected:
  void SetUp() override {
    // The final 0 keeps a driver already set in the environment. It must be set before Open, which
    // starts the audio device.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    audio = desktop::MixerAudio::Open(why);
    ASSERT_TRUE(audio) << why;
    audio->WaitForMusic();
    engine::Node* root = eng.scene().root();
    music = root->AddChild("Music")->Add<engine::AudioSource>();
    music->clip = "music";
    music->loop = true;
    click = root->AddChild("Click")->Add<engine::AudioSource>();
    click->clip = "click";
  }
  // Members are destroyed in reverse order, which would take the engine and its sources before the
  // mixer. Resetting here closes the mixer while they still exist.
  void TearDown() override { audio.reset(); }

  std::string why;
  std::unique_ptr<desktop::MixerAudio> audio;
  engine::Engine eng;
  engine::AudioSource* music = nullptr;
  engine::AudioSource* click = nullptr;
};

TEST_F(Mixer, PlaysKnownClipsAndIgnoresOthers) {
  audio->Play(*click);
  EXPECT_GE(audio->ChannelOf(click), 0);
  engine::AudioSource* other = eng.scene().root()->AddChild("Other")->Add<engine::AudioSource>();
  other->clip = "fanfare";
  audio->Play(*other);
  EXPECT_EQ(audio->ChannelOf(other), -1);
}

TEST_F(Mixer, LoopingMusicPlaysOnceAndFollowsItsVolume) {
  audio->Play(*music);
  const int ch = audio->ChannelOf(music);
  ASSERT_GE(ch, 0);
  audio->Play(*music);
  // Channel -1 makes SDL_mixer count all playing channels.
  EXPECT_EQ(Mix_Playing(-1), 1) << "asking twice must not stack a second copy";
  music->volume = 0;  // the music switch turned off
  // A changed volume reaches the channel through Sync. In the checks below, -1 as the volume only
  // queries it.
  audio->Sync({music, click});
  EXPECT_EQ(Mix_Volume(ch, -1), 0);
  music->volume = 1;
  audio->Sync({music, click});
  EXPECT_EQ(Mix_Volume(ch, -1), MIX_MAX_VOLUME);
}

TEST_F(Mixer, ClicksStartAtTheirSourcesVolume) {
  click->volume = 0;  // the sound-effect switch off
  // No Sync follows, so Play itself has to set the volume. A silent source still gets a channel.
  audio->Play(*click);
  const int ch = audio->ChannelOf(click);
  ASSERT_GE(ch, 0);
  EXPECT_EQ(Mix_Volume(ch, -1), 0);
}

TEST_F(Mixer, ASecondClickStartsTheClickOver) {
  audio->Play(*click);
  ASSERT_GE(audio->ChannelOf(click), 0);
  audio->Play(*click);
  audio->Play(*click);
  EXPECT_EQ(Mix_Playing(-1), 1) << "one source plays one click at a time";
  EXPECT_GE(audio->ChannelOf(click), 0);
}

TEST_F(Mixer, MusicStopsWhenItsSourceLeavesTheScene) {
  audio->Play(*music);
  const int ch = audio->ChannelOf(music);
  ASSERT_GE(ch, 0);
  // The list stands for the whole scene, so leaving music out means its source is gone.
  audio->Sync({click});  // the scene was rebuilt without this source
  EXPECT_EQ(Mix_Playing(ch), 0);
}

// The music is made beside the first frames: a loop asked for before it is ready starts once
// it is, once, and not at all when its source left the scene meanwhile.
TEST(MixerMusicBeingMade, StartsWhenReadyForTheSourceStillInTheScene) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // Each round opens its own mixer, so the loop is made anew and Play can come before it is ready.
  for (bool sourceStays : {true, false}) {
    std::string why;
    auto audio = desktop::MixerAudio::Open(why);
    ASSERT_TRUE(audio) << why;
    engine::Engine eng;
    engine::Node* node = eng.scene().root()->AddChild("Music");
    auto* music = node->Add<engine::AudioSource>();
    music->clip = "music";
    music->loop = true;
    audio->Play(*music);
    audio->Play(*music);
    audio->WaitForMusic();
    std::vector<engine::AudioSource*> sources;
    if (sourceStays) sources.push_back(music);
    audio->Sync(sources);
    // The second Sync must not start the waiting music again.
    audio->Sync(sources);
    if (sourceStays) {
      EXPECT_GE(audio->ChannelOf(music), 0) << "the music asked for early never started";
      EXPECT_EQ(Mix_Playing(-1), 1) << "one piece of music, not several";
    } else {
      EXPECT_EQ(Mix_Playing(-1), 0) << "music started for a source that left the scene";
    }
  }
}

TEST(MixerWithoutDevice, FailsSoftlySoTheGameStaysSilent) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  std::string why;
  auto audio = desktop::MixerAudio::Open(why);
  // Put back before the checks: other tests set the variable without overwriting, so they would
  // otherwise inherit the unusable driver.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_FALSE(audio);
  EXPECT_FALSE(why.empty());
}

}  // namespace
