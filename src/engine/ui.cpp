#include "engine/ui.h"

#include "engine/engine.h"
#include "engine/numbers.h"
#include "engine/scene.h"

#include <cmath>

namespace engine {

void Button::OnStart() {
  // Real time: a catch-up at a hundred times speed must not shorten the guard to nothing.
  const Time& time = engine().time();
  appearedAt_ = time.realTime - time.unscaledDeltaTime;
}

double Button::age() const {
  return started() && !removed() ? engine().time().realTime - appearedAt_ : 0.0;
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

namespace {
void HitTest(Node* n, Vec3 point, Button*& hit) {
  if (!n->activeSelf() || n->scale.x == 0 || n->scale.y == 0) return;
  if (auto* b = n->Get<Button>(); b && !b->removed() && n->size.x > 0 && n->size.y > 0) {
    const Vec3 p = n->InverseTransformPoint(point);
    if (std::fabs(p.x) <= n->size.x / 2 && std::fabs(p.y) <= n->size.y / 2) hit = b;
  }
  for (size_t i = 0; i < n->childCount(); ++i) HitTest(n->child(i), point, hit);
}
}  // namespace

Button* ButtonAt(Node* root, Vec3 point) {
  Button* hit = nullptr;
  if (root) HitTest(root, point, hit);
  return hit;
}

bool ClickIfReachable(Node* node) {
  if (!node || !node->IsDrawn()) return false;
  Button* b = node->Get<Button>();
  if (!b || b->removed()) return false;
  if (ButtonAt(node->scene()->root(), node->WorldPosition()) != b) return false;
  std::string err;
  if (!b->Click(&err)) node->scene()->engine().log().Error("key on " + node->Path() + ": " + err);
  return true;
}

namespace {
Label* FindLabel(Node* node) {
  if (auto* label = node->Get<Label>()) return label;
  for (size_t i = 0; i < node->childCount(); ++i)
    if (auto* label = FindLabel(node->child(i))) return label;
  return nullptr;
}
}  // namespace

Label* LabelOf(Node* node) {
  if (!node) return nullptr;
  // Screens write the same few labels frame after frame: the answer for a node is kept while
  // its scene's components stay the same (its membership), which covers every label that
  // could come or go under it.
  struct Known {
    const Node* node = nullptr;
    uint64_t scene = 0, membership = 0;
    Label* label = nullptr;
  };
  constexpr size_t kKnown = 64;
  thread_local Known known[kKnown];
  const Scene& scene = *node->scene();
  Known& k = known[(reinterpret_cast<uintptr_t>(node) >> 6) % kKnown];
  const uint64_t membership = scene.membership();
  if (k.node == node && k.scene == scene.id() && k.membership == membership) return k.label;
  Label* found = FindLabel(node);
  k = {node, scene.id(), membership, found};
  return found;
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
