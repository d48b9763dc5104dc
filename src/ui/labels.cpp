#include "ui/labels.h"

namespace ui {

engine::Label* LabelOf(engine::Node* node) {
  if (!node) return nullptr;
  if (auto* label = node->Get<engine::Label>()) return label;
  for (size_t i = 0; i < node->childCount(); ++i)
    if (auto* label = LabelOf(node->child(i))) return label;
  return nullptr;
}

void SetText(engine::Node* node, const std::string& text) {
  if (auto* label = LabelOf(node)) label->text = text;
}

void Show(engine::Node* node, bool shown) {
  if (node) node->SetActive(shown);
}

}  // namespace ui
