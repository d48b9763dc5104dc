#include "ui/labels.h"

namespace ui {

void Show(engine::Node* node, bool shown) {
  if (node) node->SetActive(shown);
}

}  // namespace ui
