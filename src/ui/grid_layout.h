#pragma once
#include "engine/component.h"

namespace ui {

// Places the children of its object in rows of `columns` cells, left to right, top to bottom,
// the block of columns centred in the object's width and starting at its top edge. Lists copy
// their entries under such an object, so the list itself never deals in pixels.
class GridLayout : public engine::Component {
  ENGINE_COMPONENT(GridLayout)
 public:
  int32_t columns = 1;
  float cellWidth = 100;
  float cellHeight = 100;
  float spacingX = 0;
  float spacingY = 0;

  void OnCreate() override { Arrange(); }
  void Update(float) override { Arrange(); }
  void Arrange();

  static void Reflect(engine::TypeBuilder<GridLayout>& t);
};

}  // namespace ui
