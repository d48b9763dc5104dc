#pragma once
#include "engine/component.h"

// The settings panel: background music and sound effects, each a switch stored in the
// preference store ("Music", "SoundEffect": 1 on, 0 off) and applied every frame.
class Setting : public engine::Component {
  ENGINE_COMPONENT(Setting)
 public:
  engine::Node* SettingPanel = nullptr;
  engine::Node* Canvas = nullptr;  // its audio source plays the music
  engine::Node* Click = nullptr;   // its audio source plays the click
  engine::Node* MusicClose = nullptr;
  engine::Node* MusicOpen = nullptr;
  engine::Node* SoundEffectClose = nullptr;
  engine::Node* SoundEffectOpen = nullptr;

  void Update(float dt) override;

  void EnterSettingPanel();
  void ExitSettingPanel();
  void CloseMusic();
  void OpenMusic();
  void CloseSoundEffect();
  void OpenSoundEffect();
  void RefreshSetting();

  static void Reflect(engine::TypeBuilder<Setting>& t);
};
