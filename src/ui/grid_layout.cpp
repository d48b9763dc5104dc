#include "ui/grid_layout.h"

namespace ui {

void GridLayout::Arrange() {
  engine::Node* n = node();
  const int32_t cols = columns > 0 ? columns : 1;
  const float blockWidth = cols * cellWidth + (cols - 1) * spacingX;
  const float left = -blockWidth / 2 + cellWidth / 2;
  const float top = -n->size.y / 2 + cellHeight / 2;
  for (size_t i = 0; i < n->childCount(); ++i) {
    engine::Node* c = n->child(i);
    const auto col = static_cast<int32_t>(i % static_cast<size_t>(cols));
    const auto row = static_cast<int32_t>(i / static_cast<size_t>(cols));
    c->position.x = left + col * (cellWidth + spacingX);
    c->position.y = top + row * (cellHeight + spacingY);
  }
}

void GridLayout::Reflect(engine::TypeBuilder<GridLayout>& t) {
  t.field("columns", &GridLayout::columns)
      .field("cellWidth", &GridLayout::cellWidth)
      .field("cellHeight", &GridLayout::cellHeight)
      .field("spacingX", &GridLayout::spacingX)
      .field("spacingY", &GridLayout::spacingY)
      .op("Arrange", &GridLayout::Arrange);
}

}  // namespace ui
