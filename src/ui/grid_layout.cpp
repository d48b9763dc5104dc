/*
 * Positions the children of a node, either as a grid of equal cells or as a centred row. Both
 * Arrange methods write positions relative to the parent's centre and can run again at any time,
 * since they work from the current children and sizes. The grid gives a cell to every child, while
 * the row first asks ShowsSomething which children take up room.
 */
#include "ui/grid_layout.h"

#include <algorithm>

#include "engine/ui.h"

namespace ui {

void GridLayout::Arrange() {
  engine::Node* n = node();
  int32_t cols = columns > 0 ? columns : 1;
  float k = 1;
  const size_t count = n->childCount();
  // Without a positive cell size the fit cannot be computed, so k stays 1 and the columns stay as
  // set.
  if (shrinkToFit && count > 0 && cellWidth > 0 && cellHeight > 0) {
    // The largest of a few steps down at which every child finds a cell.
    int32_t fit = cols;
    // Scales run from 1.0 down to 0.3. With 2 columns of 100 by 100 cells, no spacing, a 200 by
    // 200 node and 9 children, 0.6 is the first that fits: 3 columns by 3 rows. If none fits, the
    // last step's values stay and the rest runs over the edge.
    for (int step = 0; step < 8; ++step) {
      const float s = 1.0f - 0.1f * static_cast<float>(step);
      // A line of c cells has c - 1 gaps, hence the one spacing added to the width before
      // dividing. The 1e-3 keeps an exact fit from being rounded down to one cell fewer.
      const int32_t c =
          step == 0
              ? cols
              : std::max<int32_t>(
                    cols, static_cast<int32_t>((n->size.x + spacingX * s) / ((cellWidth + spacingX) * s) + 1e-3f));
      const int64_t rows = std::max<int64_t>(
          1, static_cast<int64_t>((n->size.y + spacingY * s) / ((cellHeight + spacingY) * s) + 1e-3f));
      k = s;
      fit = c;
      if (static_cast<int64_t>(c) * rows >= static_cast<int64_t>(count)) break;
    }
    cols = fit;
  }
  const float cw = cellWidth * k, ch = cellHeight * k, sx = spacingX * k, sy = spacingY * k;
  const float blockWidth = static_cast<float>(cols) * cw + static_cast<float>(cols - 1) * sx;
  // Positions are cell centres: three 60 wide columns without spacing land at -60, 0 and 60.
  const float left = -blockWidth / 2 + cw / 2;
  const float top = -n->size.y / 2 + ch / 2;
  for (size_t i = 0; i < count; ++i) {
    engine::Node* c = n->child(i);
    const auto col = static_cast<int32_t>(i % static_cast<size_t>(cols));
    const auto row = static_cast<int32_t>(i / static_cast<size_t>(cols));
    c->position.x = left + static_cast<float>(col) * (cw + sx);
    c->position.y = top + static_cast<float>(row) * (ch + sy);
    if (shrinkToFit) c->scale = {k, k, 1};
  }
}

bool ShowsSomething(const engine::Node* node) {
  if (!node || !node->activeSelf() || node->scale.x == 0 || node->scale.y == 0) return false;
  for (const auto& c : node->components()) {
    const engine::TypeInfo* type = &c->Type();
    // Types are compared exactly, so a component derived from one of these four does not count.
    if (!c->removed() && (type == &engine::TypeOf<engine::Image>() || type == &engine::TypeOf<engine::Label>() ||
                          type == &engine::TypeOf<engine::Picture>() || type == &engine::TypeOf<engine::Button>()))
      return true;
  }
  for (size_t i = 0; i < node->childCount(); ++i)
    if (ShowsSomething(node->child(i))) return true;
  return false;
}

void RowLayout::Arrange() {
  engine::Node* n = node();
  float total = 0;
  int shown = 0;
  // Which children show is asked once a child: it walks the child's whole subtree.
  shows_.resize(n->childCount());
  for (size_t i = 0; i < n->childCount(); ++i) {
    shows_[i] = ShowsSomething(n->child(i));
    if (shows_[i]) total += n->child(i)->size.x, ++shown;
  }
  if (shown == 0) return;
  total += spacing * static_cast<float>(shown - 1);
  float x = -total / 2;
  for (size_t i = 0; i < n->childCount(); ++i) {
    engine::Node* c = n->child(i);
    if (!shows_[i]) continue;
    // Widths 100 and 60 with spacing 12 make 172, so x starts at -86 and the centres fall at -36
    // and 56.
    if (const float at = x + c->size.x / 2; c->position.x != at) c->position.x = at;
    x += c->size.x + spacing;
  }
}

void RowLayout::Reflect(engine::TypeBuilder<RowLayout>& t) {
  t.field("spacing", &RowLayout::spacing).op("Arrange", &RowLayout::Arrange);
}

void GridLayout::Reflect(engine::TypeBuilder<GridLayout>& t) {
  t.field("columns", &GridLayout::columns)
      .field("cellWidth", &GridLayout::cellWidth)
      .field("cellHeight", &GridLayout::cellHeight)
      .field("spacingX", &GridLayout::spacingX)
      .field("spacingY", &GridLayout::spacingY)
      .field("shrinkToFit", &GridLayout::shrinkToFit)
      .op("Arrange", &GridLayout::Arrange);
}

}  // namespace ui
