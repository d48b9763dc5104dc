/*
 * Copies a template node for each toast, ages the copies and stacks them. ShowToast adds an entry
 * to live_ and wakes the component; Update expires entries, restacks the rest and sleeps when none
 * remain. Nodes are remembered by id and looked up at each use, so one destroyed elsewhere is
 * dropped instead of leaving a dangling pointer.
 */
#include "platform/ads/toast.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/ui.h"

namespace platform::ads {

void ToastService::ShowToast(std::string text) {
  if (!ToastTemplate) {
    engine().log().Error("ToastService: no toast template; toast: " + text);
    return;
  }
  engine::Node* toast = engine().scene().Copy(ToastTemplate, node());
  if (!toast) return;
  for (size_t i = 0; i < toast->childCount(); ++i)
    if (auto* label = toast->child(i)->Get<engine::Label>()) label->text = text;
  live_.push_back({toast->id(), 0});
  Arrange();
  Wake();
}

void ToastService::Update(float) {
  auto& scene = engine().scene();
  const float dt = engine().time().unscaledDeltaTime;
  for (Live& t : live_) {
    t.age += dt;
    if (t.age >= duration)
      if (engine::Node* n = scene.LiveNode(t.nodeId)) scene.Destroy(n);
  }
  live_.erase(std::remove_if(live_.begin(), live_.end(), [&](const Live& t) { return !scene.LiveNode(t.nodeId); }),
              live_.end());
  Arrange();
  if (live_.empty()) Sleep();  // until the next toast
}

// Walks from newest to oldest, stepping by each toast's own height plus the spacing. With heights
// of 40 and spacing 8, the newest is at y 0, the next at -48 and the one before at -96. A vanished
// node takes no room.
void ToastService::Arrange() {
  auto& scene = engine().scene();
  float y = 0;
  for (size_t i = live_.size(); i-- > 0;) {
    engine::Node* n = scene.LiveNode(live_[i].nodeId);
    if (!n) continue;
    n->position = {0, y, 0};
    y -= n->size.y + spacing;
  }
}

std::vector<std::string> ToastService::LiveTexts() const {
  std::vector<std::string> out;
  auto& scene = engine().scene();
  for (const Live& t : live_) {
    engine::Node* n = scene.LiveNode(t.nodeId);
    if (!n) continue;
    for (size_t i = 0; i < n->childCount(); ++i)
      if (auto* label = n->child(i)->Get<engine::Label>()) {
        // One text per toast, though ShowToast writes to every labelled child.
        out.push_back(label->text);
        break;
      }
  }
  return out;
}

void ToastService::Reflect(engine::TypeBuilder<ToastService>& t) {
  t.field("ToastTemplate", &ToastService::ToastTemplate)
      .field("duration", &ToastService::duration)
      .op("ShowToast", &ToastService::ShowToast);
}

void ShowToastIn(engine::Engine& engine, const std::string& text) {
  auto all = engine.scene().FindAll<ToastService>();
  if (all.empty()) {
    engine.log().Info("toast (no toast service): " + text);
    return;
  }
  all.front()->ShowToast(text);
}

}  // namespace platform::ads
