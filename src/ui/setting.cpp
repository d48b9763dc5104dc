#include "ui/setting.h"

#include "engine/engine.h"
#include "engine/ui.h"

namespace {
constexpr const char* kMusicKey = "Music";
constexpr const char* kSoundKey = "SoundEffect";
constexpr float kPanelSeconds = 0.2f;
}  // namespace

void Setting::Update(float) {
  RefreshSetting();
}

void Setting::EnterSettingPanel() {
  if (SettingPanel) engine().tweens().Scale(SettingPanel, {1, 1, 1}, kPanelSeconds);
}

void Setting::ExitSettingPanel() {
  if (SettingPanel) engine().tweens().Scale(SettingPanel, {0, 0, 0}, kPanelSeconds);
}

// The switches only store their value; volume and pictures follow at the next refresh, and the
// store reaches the disk with the next save of the game.
void Setting::CloseMusic() {
  engine().prefs().SetInt(kMusicKey, 0);
}
void Setting::OpenMusic() {
  engine().prefs().SetInt(kMusicKey, 1);
}
void Setting::CloseSoundEffect() {
  engine().prefs().SetInt(kSoundKey, 0);
}
void Setting::OpenSoundEffect() {
  engine().prefs().SetInt(kSoundKey, 1);
}

void Setting::RefreshSetting() {
  auto& prefs = engine().prefs();
  if (!prefs.HasKey(kMusicKey)) prefs.SetInt(kMusicKey, 1);
  if (!prefs.HasKey(kSoundKey)) prefs.SetInt(kSoundKey, 1);
  const int32_t music = prefs.GetInt(kMusicKey);
  const int32_t sound = prefs.GetInt(kSoundKey);
  if (Canvas)
    if (auto* source = Canvas->Get<engine::AudioSource>()) source->volume = static_cast<float>(music);
  if (Click)
    if (auto* source = Click->Get<engine::AudioSource>()) source->volume = static_cast<float>(sound);
  engine::Show(MusicClose, music == 0);
  engine::Show(MusicOpen, music == 1);
  engine::Show(SoundEffectClose, sound == 0);
  engine::Show(SoundEffectOpen, sound == 1);
}

void Setting::Reflect(engine::TypeBuilder<Setting>& t) {
  t.field("SettingPanel", &Setting::SettingPanel)
      .field("Canvas", &Setting::Canvas)
      .field("Click", &Setting::Click)
      .field("MusicClose", &Setting::MusicClose)
      .field("MusicOpen", &Setting::MusicOpen)
      .field("SoundEffectClose", &Setting::SoundEffectClose)
      .field("SoundEffectOpen", &Setting::SoundEffectOpen)
      .op("EnterSettingPanel", &Setting::EnterSettingPanel)
      .op("ExitSettingPanel", &Setting::ExitSettingPanel)
      .op("CloseMusic", &Setting::CloseMusic)
      .op("OpenMusic", &Setting::OpenMusic)
      .op("CloseSoundEffect", &Setting::CloseSoundEffect)
      .op("OpenSoundEffect", &Setting::OpenSoundEffect)
      .op("RefreshSetting", &Setting::RefreshSetting);
}
