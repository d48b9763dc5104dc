#include "engine/sdl/audio.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace desktop {

namespace {

constexpr double kTau = 6.283185307179586;

double NoteHz(int semitonesFromA4) {
  return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

// (1 - u)^1.6 for u in [0, 1], from a table: the decay of every note of the music, which a
// pow() per sample would make most of the start-up's sound work.
double Decay(double u) {
  constexpr int kSteps = 4096;
  static const std::vector<double> table = [] {
    std::vector<double> t(kSteps + 2);
    for (int i = 0; i <= kSteps + 1; ++i)
      t[static_cast<size_t>(i)] = std::pow(std::max(0.0, 1.0 - static_cast<double>(i) / kSteps), 1.6);
    return t;
  }();
  const double x = std::clamp(u, 0.0, 1.0) * kSteps;
  const auto i = static_cast<size_t>(x);
  return table[i] + (table[i + 1] - table[i]) * (x - static_cast<double>(i));
}

// Soft attack, gentle decay to zero by the end, so notes never click at their edges.
double Envelope(double t, double length) {
  const double attack = 0.012;
  if (t < attack) return t / attack;
  const double rest = std::max(length - attack, 1e-6);
  return Decay((t - attack) / rest);
}

double Triangle(double phase) {
  const double x = phase - std::floor(phase);
  return 4.0 * std::fabs(x - 0.5) - 1.0;
}

// One note of the music, made a stretch at a time: its oscillators carry on from one stretch to
// the next, so the samples are the same as if the note were made whole.
class Voice {
 public:
  Voice(int rate, double startSec, double lengthSec, double hz, double gain, bool soft)
      : rate_(rate),
        first_(static_cast<size_t>(startSec * rate)),
        count_(static_cast<size_t>(lengthSec * rate)),
        length_(lengthSec),
        hz_(hz),
        gain_(gain),
        soft_(soft) {
    // The sines turn by a fixed angle a sample: a rotation instead of a sin() per sample.
    const double step = kTau * hz / rate;
    c1_ = std::cos(step);
    s1_ = std::sin(step);
    c2_ = std::cos(2 * step);
    s2_ = std::sin(2 * step);
    Restart();
  }
  void Restart() {
    i_ = 0;
    sinOne_ = 0, cosOne_ = 1, sinTwo_ = 0, cosTwo_ = 1;
  }
  // Adds the note's samples that fall in [from, from + n) of a mix `total` samples long to
  // `mix` (which holds that stretch); stretches come in order.
  void AddTo(float* mix, size_t from, size_t n, size_t total) {
    for (; i_ < count_ && first_ + i_ < total && first_ + i_ < from + n; ++i_) {
      const double t = static_cast<double>(i_) / rate_;
      const double phase = hz_ * t;
      const double wave = soft_ ? sinOne_ : 0.7 * Triangle(phase) + 0.3 * sinTwo_;
      mix[first_ + i_ - from] += static_cast<float>(gain_ * Envelope(t, length_) * wave);
      const double nextOne = sinOne_ * c1_ + cosOne_ * s1_, nextTwo = sinTwo_ * c2_ + cosTwo_ * s2_;
      cosOne_ = cosOne_ * c1_ - sinOne_ * s1_;
      cosTwo_ = cosTwo_ * c2_ - sinTwo_ * s2_;
      sinOne_ = nextOne;
      sinTwo_ = nextTwo;
    }
  }
  size_t first() const { return first_; }
  size_t end() const { return first_ + count_; }

 private:
  int rate_;
  size_t first_, count_;
  double length_, hz_, gain_;
  bool soft_;
  double c1_ = 1, s1_ = 0, c2_ = 1, s2_ = 0;
  size_t i_ = 0;
  double sinOne_ = 0, cosOne_ = 1, sinTwo_ = 0, cosTwo_ = 1;
};

// The voices mixed and scaled to `peak` of the 16-bit range. The mix is made twice a stretch at
// a time, once for its loudest sample and once for the samples: a mix of the whole loop would be
// twice the size of the samples and live beside them, in the first seconds of the game.
std::vector<int16_t> MixToPcm(std::vector<Voice>& voices, size_t total, double peak) {
  constexpr size_t kStretch = 4096;
  std::vector<float> mix(kStretch);
  std::vector<int16_t> out;
  double top = 1e-9, k = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (Voice& v : voices) v.Restart();
    if (pass == 1) {
      k = peak * 32767.0 / top;
      out.resize(total);
    }
    for (size_t from = 0; from < total; from += kStretch) {
      const size_t n = std::min(kStretch, total - from);
      std::fill(mix.begin(), mix.end(), 0.0f);
      // In the order they were written: each sample sums its notes in the same order as ever.
      for (Voice& v : voices)
        if (v.first() < from + n && v.end() > from) v.AddTo(mix.data(), from, n, total);
      for (size_t i = 0; i < n; ++i) {
        if (pass == 0)
          top = std::max(top, static_cast<double>(std::fabs(mix[i])));
        else
          out[from + i] = static_cast<int16_t>(std::lround(mix[i] * k));
      }
    }
  }
  return out;
}

std::vector<int16_t> ToPcm(const std::vector<float>& mix, double peak) {
  double top = 1e-9;
  for (float v : mix) top = std::max(top, static_cast<double>(std::fabs(v)));
  const double k = peak * 32767.0 / top;
  std::vector<int16_t> out(mix.size());
  for (size_t i = 0; i < mix.size(); ++i) out[i] = static_cast<int16_t>(std::lround(mix[i] * k));
  return out;
}

}  // namespace

std::vector<int16_t> SynthesiseClick(int rate) {
  // 45 ms: a falling wooden "tock", quick enough to sit under a fast series of taps.
  const double length = 0.045;
  std::vector<float> mix(static_cast<size_t>(length * rate));
  double phase = 0;
  for (size_t i = 0; i < mix.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double hz = 1500.0 - 900.0 * (t / length);
    phase += hz / rate;
    const double env = std::min(1.0, t / 0.002) * std::exp(-t * 90.0) * (1.0 - t / length);
    mix[i] = static_cast<float>(env * (std::sin(kTau * phase) + 0.25 * std::sin(kTau * 2.01 * phase)));
  }
  return ToPcm(mix, 0.7);
}

std::vector<int16_t> SynthesiseMusicLoop(int rate) {
  // Eight bars at 112 beats a minute in G major pentatonic (G A B D E): a bouncy melody on a
  // triangle voice over a soft sine bass, with a light tick on the off-beats.
  const double beat = 60.0 / 112.0;
  const int bars = 8;
  const double length = bars * 4 * beat;
  const auto total = static_cast<size_t>(length * rate);
  std::vector<Voice> voices;

  // Melody: (semitones from A4, beats); 99 is a rest. Two phrases, question and answer.
  struct N {
    int pitch;
    double beats;
  };
  const int G4 = -2, A4 = 0, B4 = 2, D5 = 5, E5 = 7, G5 = 10, E4 = -5, D4 = -7;
  const N melody[] = {
      {G4, 1},   {B4, 0.5}, {D5, 0.5}, {E5, 1},   {D5, 1},   {B4, 0.5}, {D5, 0.5}, {E5, 0.5}, {G5, 0.5}, {E5, 1},
      {D5, 1},   {B4, 1},   {A4, 0.5}, {B4, 0.5}, {D5, 1},   {B4, 1},   {A4, 1},   {G4, 1},   {99, 1},   {G4, 0.5},
      {A4, 0.5}, {B4, 1},   {D5, 1},   {E5, 0.5}, {D5, 0.5}, {B4, 1},   {D5, 1},   {G5, 1},   {E5, 0.5}, {D5, 0.5},
      {B4, 1},   {A4, 1},   {B4, 0.5}, {A4, 0.5}, {G4, 1},   {E4, 1},   {D4, 1},   {G4, 2},   {99, 1},
  };
  double at = 0;
  for (const N& n : melody) {
    if (n.pitch != 99 && at < length)
      voices.emplace_back(rate, at, n.beats * beat * 0.95, NoteHz(n.pitch), 0.32, false);
    at += n.beats * beat;
  }
  // Bass: root and fifth, one note a beat, following G - E minor - C - D.
  const int roots[bars] = {-26, -26, -29, -29, -33, -33, -31, -31};  // G2 G2 E2 E2 C2 C2 D2 D2
  for (int bar = 0; bar < bars; ++bar)
    for (int b = 0; b < 4; ++b)
      voices.emplace_back(rate, (bar * 4 + b) * beat, beat * 0.9, NoteHz(roots[bar] + (b % 2 ? 7 : 0) + 12), 0.28,
                          true);
  // Off-beat ticks: short high sines.
  for (int k = 0; k < bars * 4; ++k) voices.emplace_back(rate, (k + 0.5) * beat, 0.03, 2637.0, 0.05, true);
  return MixToPcm(voices, total, 0.5);
}

std::vector<uint8_t> WaveFile(const std::vector<int16_t>& samples, int rate) {
  std::vector<uint8_t> out;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  // Byte by byte: GCC 12's optimiser takes a four-byte range insert here for an overflow.
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
  };
  const auto bytes = static_cast<uint32_t>(samples.size() * 2);
  tag("RIFF");
  u32(36 + bytes);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate * 2));
  u16(2);
  u16(16);
  tag("data");
  u32(bytes);
  for (int16_t s : samples) u16(static_cast<uint16_t>(s));
  return out;
}

std::unique_ptr<MixerAudio> MixerAudio::Open(std::string& why) {
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = std::string("no audio: ") + SDL_GetError();
    return nullptr;
  }
  // Mono: every sound of the game is, and SDL spreads it over the device's speakers as it plays,
  // where a stereo mixer would keep each clip twice over (the music loop is 17 seconds long).
  // 2048 samples a mix: 46 ms at 44.1 kHz, short enough for a click to follow its tap, and the
  // mixer's thread wakes half as often as with 1024 (its wakes are most of what sound costs).
  if (Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 1, 2048, nullptr, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) != 0) {
    why = std::string("no audio device: ") + Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  Mix_AllocateChannels(16);
  std::unique_ptr<MixerAudio> audio(new MixerAudio());
  int rate = 44100, channels = 1;
  Uint16 format = AUDIO_S16SYS;
  if (Mix_QuerySpec(&rate, &format, &channels) == 0) rate = 44100, format = AUDIO_S16SYS, channels = 1;
  audio->clips_["click"] = LoadChunk(SamplesForDevice(SynthesiseClick(rate), rate, format, channels), audio->owned_);
  // The music takes a good part of a second of a core to make: it is made beside the first
  // frames, and a loop asked for before it is ready starts once it is.
  audio->music_ = std::thread([a = audio.get(), rate, format, channels] {
    a->musicSamples_ = SamplesForDevice(SynthesiseMusicLoop(rate), rate, format, channels);
    a->musicReady_ = true;
  });
  return audio;
}

MixerAudio::DeviceSamples MixerAudio::SamplesForDevice(std::vector<int16_t> mono, int rate, Uint16 format,
                                                       int channels) {
  DeviceSamples out;
  if (format != AUDIO_S16SYS || channels < 1) {
    out.wave = true;  // a device of another kind: SDL_mixer converts a wave file
    out.bytes = WaveFile(mono, rate);
    return out;
  }
  if (channels == 1) {
    out.samples = std::move(mono);  // the device's own layout already
    return out;
  }
  out.samples.resize(mono.size() * static_cast<size_t>(channels));
  int16_t* to = out.samples.data();
  for (int16_t sample : mono)
    for (int c = 0; c < channels; ++c) *to++ = sample;
  return out;
}

Mix_Chunk* MixerAudio::LoadChunk(DeviceSamples samples, std::vector<DeviceSamples>& owned) {
  if (samples.wave) {
    SDL_RWops* rw = SDL_RWFromConstMem(samples.bytes.data(), static_cast<int>(samples.bytes.size()));
    return rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
  }
  // Already in the device's own layout: the chunk plays straight from these samples.
  Mix_Chunk* chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(samples.samples.data()),
                                       static_cast<Uint32>(samples.samples.size() * sizeof(int16_t)));
  if (chunk) owned.push_back(std::move(samples));
  return chunk;
}

void MixerAudio::TakeMusic(bool wait) {
  if (!music_.joinable() || (!wait && !musicReady_)) return;
  music_.join();
  if (Mix_Chunk* chunk = LoadChunk(std::move(musicSamples_), owned_)) clips_["music"] = chunk;
  musicSamples_ = {};
  // The source that asked may have left the scene since: Sync looks for it there first.
  if (wanted_ && clips_.count("music")) pendingStart_ = std::exchange(wanted_, nullptr);
}

void MixerAudio::WaitForMusic() {
  TakeMusic(true);
}

MixerAudio::~MixerAudio() {
  if (music_.joinable()) music_.join();
  Mix_HaltChannel(-1);
  for (auto& [name, chunk] : clips_) Mix_FreeChunk(chunk);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int MixerAudio::Volume(float v) {
  return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

void MixerAudio::Play(const engine::AudioSource& source) {
  TakeMusic(false);
  auto it = clips_.find(source.clip);
  if (it == clips_.end()) {
    if (source.clip == "music" && music_.joinable()) {
      wanted_ = &source;  // still being made
      wantedSerial_ = source.serial();
    }
    return;
  }
  if (source.loop) {
    // A looping source plays once: asking again (a second OnStart, a settings toggle) must not
    // stack a second copy of the music.
    for (auto& [ch, p] : channels_)
      if (p.source == &source && p.serial == source.serial() && Mix_Playing(ch)) return;
  } else {
    // A source is one voice: playing it again starts it over, as a quick second click does,
    // instead of layering a second copy over the first.
    for (auto voice = channels_.begin(); voice != channels_.end();) {
      if (voice->second.source == &source && voice->second.serial == source.serial()) {
        Mix_HaltChannel(voice->first);
        voice = channels_.erase(voice);
      } else {
        ++voice;
      }
    }
  }
  const int ch = Mix_PlayChannel(-1, it->second, source.loop ? -1 : 0);
  if (ch < 0) return;
  const int volume = Volume(source.volume);
  Mix_Volume(ch, volume);
  channels_[ch] = {&source, source.serial(), volume};
}

void MixerAudio::Sync(const std::vector<engine::AudioSource*>& sources) {
  TakeMusic(false);
  if (const engine::AudioSource* start = std::exchange(pendingStart_, nullptr))
    if (std::find(sources.begin(), sources.end(), start) != sources.end() && start->serial() == wantedSerial_)
      Play(*start);
  for (auto it = channels_.begin(); it != channels_.end();) {
    const int ch = it->first;
    const auto live = std::find_if(sources.begin(), sources.end(), [&](const engine::AudioSource* s) {
      return s == it->second.source && s->serial() == it->second.serial;
    });
    if (live == sources.end()) {
      // The source left the scene (a reload): its looping music must stop with it.
      if (Mix_Playing(ch) && it->second.source) Mix_HaltChannel(ch);
      it = channels_.erase(it);
      continue;
    }
    if (!Mix_Playing(ch)) {
      it = channels_.erase(it);
      continue;
    }
    // Each call to the mixer takes the audio device's lock: the volume goes only when it moved.
    if (const int volume = Volume((*live)->volume); volume != it->second.volume) {
      Mix_Volume(ch, volume);
      it->second.volume = volume;
    }
    ++it;
  }
}

int MixerAudio::ChannelOf(const engine::AudioSource* source) const {
  for (const auto& [ch, p] : channels_)
    if (p.source == source && Mix_Playing(ch)) return ch;
  return -1;
}

}  // namespace desktop
