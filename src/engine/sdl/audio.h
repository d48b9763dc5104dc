#pragma once
// The game's sounds, synthesised at start-up (no sound files to ship): a cheerful pentatonic
// loop for the background music and a short blip for clicks, played through SDL_mixer. The
// music is made on a thread of its own while the first frames are drawn.
#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/ui.h"

namespace desktop {

// Mono 16-bit samples at `rate` per second.
std::vector<int16_t> SynthesiseClick(int rate);
std::vector<int16_t> SynthesiseMusicLoop(int rate);
// A RIFF/WAVE file image of mono 16-bit samples, so SDL_mixer converts it to the device's format.
std::vector<uint8_t> WaveFile(const std::vector<int16_t>& samples, int rate);

// Plays clips "music" and "click" by the AudioSource's clip name; any other clip is silent.
class MixerAudio : public engine::AudioBackend {
 public:
  // Opens the audio device; null (and the game stays silent) when there is none.
  static std::unique_ptr<MixerAudio> Open(std::string& why);
  ~MixerAudio() override;

  void Play(const engine::AudioSource& source) override;
  void Sync(const std::vector<engine::AudioSource*>& sources) override;

  // The mixer channel playing the source, or -1.
  int ChannelOf(const engine::AudioSource* source) const;
  // Waits until the music is made and ready to play.
  void WaitForMusic();

 private:
  // Samples as the device plays them, or a wave file for SDL_mixer to convert.
  struct DeviceSamples {
    std::vector<int16_t> samples;  // the device's own layout
    std::vector<uint8_t> bytes;    // the wave file
    bool wave = false;
  };
  MixerAudio() = default;
  static int Volume(float v);
  static DeviceSamples SamplesForDevice(std::vector<int16_t> mono, int rate, Uint16 format, int channels);
  static Mix_Chunk* LoadChunk(DeviceSamples samples, std::vector<DeviceSamples>& owned);
  // Takes the music in once it is made (waiting for it when `wait`).
  void TakeMusic(bool wait);

  std::map<std::string, Mix_Chunk*> clips_;
  std::vector<DeviceSamples> owned_;  // the samples the chunks play from
  std::thread music_;
  std::atomic<bool> musicReady_{false};
  DeviceSamples musicSamples_;                   // the thread's, until it is joined
  const engine::AudioSource* wanted_ = nullptr;  // asked for the music before it was made
  const engine::AudioSource* pendingStart_ = nullptr;
  uint64_t wantedSerial_ = 0;
  // Sources whose sound is still on a channel: their volume follows the source every frame.
  struct Playing {
    const engine::AudioSource* source;
    uint64_t serial;
    int volume;  // as last given to the mixer
  };
  std::map<int, Playing> channels_;
};

}  // namespace desktop
