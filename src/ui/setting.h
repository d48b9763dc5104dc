#pragma once
#include <cstdint>
#include <string>

#include "engine/component.h"

// The settings panel, reachable from the menu and from the status bar on every view:
// - background music and sound effects, each a switch ("Music", "SoundEffect": 1 on, 0 off) and
//   a volume from 0 to 100 ("MusicVolume", "SoundEffectVolume", 100 when never set); a switch
//   turned off mutes its sound whatever the volume, and the volume is kept for when it is back;
// - fullscreen, where the front end has a window (the same preference as F11 and Alt+Enter);
// - the list of keys;
// - where the save lives, with a button that shows its folder on the desktop;
// - the way back to the main menu while a game is under way.
// Everything is stored in the preference store and applied every frame.
class Setting : public engine::Component {
  ENGINE_COMPONENT(Setting)
 public:
  static constexpr const char* kMusicVolumeKey = "MusicVolume";
  static constexpr const char* kSoundVolumeKey = "SoundEffectVolume";
  static constexpr int32_t kVolumeStep = 10;

  engine::Node* SettingPanel = nullptr;
  engine::Node* Canvas = nullptr;  // its audio source plays the music
  engine::Node* Click = nullptr;   // its audio source plays the click
  engine::Node* MusicClose = nullptr;
  engine::Node* MusicOpen = nullptr;
  engine::Node* SoundEffectClose = nullptr;
  engine::Node* SoundEffectOpen = nullptr;
  engine::Node* MusicVolumeBar = nullptr;  // a bar whose fill shows the volume
  engine::Node* MusicVolumeText = nullptr;
  engine::Node* SoundVolumeBar = nullptr;
  engine::Node* SoundVolumeText = nullptr;
  engine::Node* FullscreenButton = nullptr;  // its caption says the state
  engine::Node* SaveFolderText = nullptr;
  engine::Node* OpenFolderButton = nullptr;
  engine::Node* LeaveButton = nullptr;  // 返回主菜单: shown only in a game
  engine::Node* Menu = nullptr;         // carries the main menu

  void Update(float dt) override;

  void EnterSettingPanel();
  void ExitSettingPanel();
  void CloseMusic();
  void OpenMusic();
  void CloseSoundEffect();
  void OpenSoundEffect();
  // The volumes, clamped to 0..100; the step buttons move them by kVolumeStep.
  void SetMusicVolume(int32_t volume);
  void SetSoundEffectVolume(int32_t volume);
  void MusicLouder();
  void MusicQuieter();
  void SoundEffectLouder();
  void SoundEffectQuieter();
  int32_t MusicVolume();
  int32_t SoundEffectVolume();
  // Turns fullscreen over (remembered at once, for the next start too).
  void ToggleFullscreen();
  // Shows the save's folder in the desktop's file manager; says why on a tip when it cannot.
  void OpenSaveFolder();
  // Saves the game under way and brings the main menu back.
  void ReturnToMainMenu();
  void RefreshSetting();

  static void Reflect(engine::TypeBuilder<Setting>& t);

 private:
  void StepVolume(const char* key, int32_t by);
  engine::Node* notices_ = nullptr;
  // The switches and volumes as read from the store at its change count `readAt_`.
  int32_t music_ = 1, sound_ = 1, musicVolume_ = 100, soundVolume_ = 100;
  uint64_t readAt_ = 0;
  bool readPrefs_ = false;
};

namespace ui {
// The keys of the game as the settings panel and the README list them, one a line.
extern const char* const kKeyList;
// Where the game keeps its save: the store's file in `dataDir` (empty: in memory only).
std::string SaveLocationText(const std::string& dataDir);
}  // namespace ui
