#include "engine/sdl/audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace desktop {

namespace {

constexpr double kTau = 6.283185307179586;

double NoteHz(int semitonesFromA4) {
  return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

// (1 - u)^1.6 for u in [0, 1] by steps of 1/kDecaySteps, read with a straight line between
// steps: the decay of every note of the music, which a pow() per sample would make most of the
// start-up's sound work.
constexpr int kDecaySteps = 4096;
const std::vector<double>& DecayTable() {
  static const std::vector<double> table = [] {
    std::vector<double> t(kDecaySteps + 2);
    for (int i = 0; i <= kDecaySteps + 1; ++i)
      t[static_cast<size_t>(i)] = std::pow(std::max(0.0, 1.0 - static_cast<double>(i) / kDecaySteps), 1.6);
    return t;
  }();
  return table;
}

// One note added into `mix`: a soft attack, then a gentle decay to zero by its end, so notes
// never click at their edges. A soft note is a sine; the others a triangle with a sine an
// octave up. Every sample is a few multiplications and adds: the sine turns by a fixed angle a
// sample (a rotation instead of a sin() per sample), the triangle's phase steps on by a constant
// and the decay is read from its table.
template <bool kSoft>
void AddNoteAs(float* out, size_t count, int rate, double lengthSec, double hz, double gain) {
  const double dt = 1.0 / rate;
  const double attack = 0.012, toSteps = kDecaySteps / std::max(lengthSec - attack, 1e-6);
  const double step = kTau * hz / rate * (kSoft ? 1 : 2);
  const double cs = std::cos(step), sn = std::sin(step);
  double sine = 0, cosine = 1;
  const double* decay = DecayTable().data();
  const double phaseStep = hz * dt;
  double phase = 0;  // of the triangle, in turns, kept within [0, 1)
  for (size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) * dt;
    double env;
    if (t < attack) {
      env = t / attack;
    } else {
      const double x = std::min((t - attack) * toSteps, static_cast<double>(kDecaySteps));
      const auto k = static_cast<size_t>(x);
      env = decay[k] + (decay[k + 1] - decay[k]) * (x - static_cast<double>(k));
    }
    double wave = sine;
    if constexpr (!kSoft) {
      wave = 0.7 * (4.0 * std::fabs(phase - 0.5) - 1.0) + 0.3 * sine;
      phase += phaseStep;
      if (phase >= 1) phase -= 1;
    }
    out[i] += static_cast<float>(gain * env * wave);
    const double next = sine * cs + cosine * sn;
    cosine = cosine * cs - sine * sn;
    sine = next;
  }
}

void AddNote(std::vector<float>& mix, int rate, double startSec, double lengthSec, double hz, double gain, bool soft) {
  const auto first = static_cast<size_t>(startSec * rate);
  if (first >= mix.size()) return;
  const size_t count = std::min(static_cast<size_t>(lengthSec * rate), mix.size() - first);
  if (soft)
    AddNoteAs<true>(mix.data() + first, count, rate, lengthSec, hz, gain);
  else
    AddNoteAs<false>(mix.data() + first, count, rate, lengthSec, hz, gain);
}

std::vector<int16_t> ToPcm(const std::vector<float>& mix, double peak) {
  double top = 1e-9;
  for (float v : mix) top = std::max(top, static_cast<double>(std::fabs(v)));
  const double k = peak * 32767.0 / top;
  std::vector<int16_t> out(mix.size());
  // Rounded half away from zero, as lround() would, without a library call a sample.
  for (size_t i = 0; i < mix.size(); ++i) {
    const double v = mix[i] * k;
    out[i] = static_cast<int16_t>(v < 0 ? v - 0.5 : v + 0.5);
  }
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
  std::vector<float> mix(static_cast<size_t>(length * rate));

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
    if (n.pitch != 99 && at < length) AddNote(mix, rate, at, n.beats * beat * 0.95, NoteHz(n.pitch), 0.32, false);
    at += n.beats * beat;
  }
  // Bass: root and fifth, one note a beat, following G - E minor - C - D.
  const int roots[bars] = {-26, -26, -29, -29, -33, -33, -31, -31};  // G2 G2 E2 E2 C2 C2 D2 D2
  for (int bar = 0; bar < bars; ++bar)
    for (int b = 0; b < 4; ++b)
      AddNote(mix, rate, (bar * 4 + b) * beat, beat * 0.9, NoteHz(roots[bar] + (b % 2 ? 7 : 0) + 12), 0.28, true);
  // Off-beat ticks: short high sines.
  for (int k = 0; k < bars * 4; ++k) AddNote(mix, rate, (k + 0.5) * beat, 0.03, 2637.0, 0.05, true);
  return ToPcm(mix, 0.5);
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
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    why = std::string("no audio device: ") + Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  Mix_AllocateChannels(16);
  std::unique_ptr<MixerAudio> audio(new MixerAudio());
  int rate = 44100, channels = 2;
  Uint16 format = AUDIO_S16SYS;
  if (Mix_QuerySpec(&rate, &format, &channels) == 0) rate = 44100, format = AUDIO_S16SYS, channels = 2;
  audio->clips_["click"] = LoadChunk(SamplesForDevice(SynthesiseClick(rate), rate, format, channels), audio->owned_);
  // The music takes a good part of a second of a core to make: it is made beside the first
  // frames, and a loop asked for before it is ready starts once it is.
  audio->music_ = std::thread([a = audio.get(), rate, format, channels] {
    a->musicSamples_ = SamplesForDevice(SynthesiseMusicLoop(rate), rate, format, channels);
    a->musicReady_ = true;
  });
  return audio;
}

MixerAudio::DeviceSamples MixerAudio::SamplesForDevice(const std::vector<int16_t>& mono, int rate, Uint16 format,
                                                       int channels) {
  DeviceSamples out;
  if (format != AUDIO_S16SYS || channels < 1) {
    out.wave = true;  // a device of another kind: SDL_mixer converts a wave file
    out.bytes = WaveFile(mono, rate);
    return out;
  }
  out.bytes.resize(mono.size() * static_cast<size_t>(channels) * sizeof(int16_t));
  auto* to = reinterpret_cast<int16_t*>(out.bytes.data());
  for (int16_t sample : mono)
    for (int c = 0; c < channels; ++c) *to++ = sample;
  return out;
}

Mix_Chunk* MixerAudio::LoadChunk(DeviceSamples samples, std::vector<std::vector<uint8_t>>& owned) {
  if (samples.wave) {
    SDL_RWops* rw = SDL_RWFromConstMem(samples.bytes.data(), static_cast<int>(samples.bytes.size()));
    return rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
  }
  // Already in the device's own layout: the chunk plays straight from these bytes.
  Mix_Chunk* chunk = Mix_QuickLoad_RAW(samples.bytes.data(), static_cast<Uint32>(samples.bytes.size()));
  if (chunk) owned.push_back(std::move(samples.bytes));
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
  Mix_Volume(ch, Volume(source.volume));
  channels_[ch] = {&source, source.serial()};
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
    Mix_Volume(ch, Volume((*live)->volume));
    ++it;
  }
}

int MixerAudio::ChannelOf(const engine::AudioSource* source) const {
  for (const auto& [ch, p] : channels_)
    if (p.source == source && Mix_Playing(ch)) return ch;
  return -1;
}

}  // namespace desktop
