#pragma once
#include <string>

#include "engine/component.h"

// The click sound of a clickable object: a click plays the audio source of the object tagged
// `sound` from the start. Whether it is heard is the settings' business (they set that
// source's volume), so the sound switch silences every click at once.
class SoundEffect : public engine::Component {
  ENGINE_COMPONENT(SoundEffect)
 public:
  std::string sound;  // tag of the object whose audio source plays

  void OnCreate() override;
  void OnClick() override;

  static void Reflect(engine::TypeBuilder<SoundEffect>& t);

 private:
  engine::Node* Sound = nullptr;
};

namespace ui {

// The tag of the object that carries the click sound's audio source.
inline constexpr const char* kClickTag = "Click";

// Gives a clickable object the click sound. Every builder can call this on its buttons; the
// object tagged `tag` only has to exist when the scene starts.
SoundEffect* AddClickSound(engine::Node* clickable, const std::string& tag = kClickTag);

}  // namespace ui
