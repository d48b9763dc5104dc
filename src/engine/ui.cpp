#include "engine/ui.h"

#include "engine/engine.h"
#include "engine/numbers.h"

namespace engine {

void Button::Update(float) {
  // Real time: a catch-up at a hundred times speed must not shorten the guard to nothing.
  if (age < holdOff) age += engine().time().unscaledDeltaTime;
}

bool Button::Click(std::string* err) {
  if (!Armed()) return true;  // just appeared: the click was meant for what was there before
  Node* n = node();
  for (size_t i = 0; i < n->components().size(); ++i) n->components()[i]->OnClick();
  if (!target) return true;  // a decorative button
  if (target->removed() || !target->node() || target->node()->IsDestroyed()) {
    if (err) *err = "button target is gone";
    return false;
  }
  const OpInfo* info = target->Type().Op(op);
  if (!info) {
    if (err) *err = "no operation " + op + " on " + target->Type().name;
    return false;
  }
  Json result;
  std::string why;
  if (!info->invoke(target, args, result, why)) {
    if (err) *err = why;
    return false;
  }
  return true;
}

Label* LabelOf(Node* node) {
  if (!node) return nullptr;
  if (auto* label = node->Get<Label>()) return label;
  for (size_t i = 0; i < node->childCount(); ++i)
    if (auto* label = LabelOf(node->child(i))) return label;
  return nullptr;
}

void SetText(Node* node, const std::string& text) {
  if (auto* label = LabelOf(node)) label->text = text;
}

void Show(Node* node, bool shown) {
  if (node) node->SetActive(shown);
}

void AudioSource::Play() {
  playCount = SatAdd(playCount, 1);
  engine().audio().Play(*this);
}

}  // namespace engine
