#include "ui/sound_effect.h"

#include "engine/engine.h"
#include "engine/ui.h"

void SoundEffect::OnCreate() {
  Sound = sound.empty() ? nullptr : engine().scene().FindWithTag(sound);
}

void SoundEffect::OnClick() {
  // A sound given its tag after it was created, or whose object was rebuilt, looks again.
  if (!Sound || !Sound->IsLive() || Sound->tag != sound)
    Sound = sound.empty() ? nullptr : engine().scene().FindWithTag(sound);
  if (!Sound) return;
  if (auto* source = Sound->Get<engine::AudioSource>()) source->Play();
}

void SoundEffect::Reflect(engine::TypeBuilder<SoundEffect>& t) {
  t.field("sound", &SoundEffect::sound);
}

namespace ui {

SoundEffect* AddClickSound(engine::Node* clickable, const std::string& tag) {
  if (!clickable) return nullptr;
  if (auto* existing = clickable->Get<SoundEffect>()) return existing;
  auto* effect = clickable->Add<SoundEffect>();
  effect->sound = tag;
  return effect;
}

}  // namespace ui
