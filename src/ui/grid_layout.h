#pragma once
#include <vector>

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
  // When the children need more rows than the object's height holds, every cell is drawn
  // smaller (and more go on a row) until all of them fit: a list never runs out of its box.
  bool shrinkToFit = false;

  void OnCreate() override { Arrange(); }
  // Children that come or go are what moves the cells: the grid sleeps until the tree is
  // rearranged. The builders set a grid's size once; its numbers change only from the console,
  // which wakes it.
  void Update(float) override {
    Arrange();
    Sleep(Until::TreeChange);
  }
  void Arrange();

  static void Reflect(engine::TypeBuilder<GridLayout>& t);
};

// Places the children of its object side by side, centred as a group, `spacing` apart, each as
// wide as its own rectangle. A child with nothing to show takes no room, so a row whose members
// come and go (a button and the ad offer beside it) stays centred.
class RowLayout : public engine::Component {
  ENGINE_COMPONENT(RowLayout)
 public:
  float spacing = 12;

  void OnCreate() override { Arrange(); }
  // Members come and go by being switched on and off, which rearranges the tree: the row sleeps
  // until then. One scaled to nothing or resized while the row sleeps takes effect at the next
  // rearrangement or Arrange.
  void Update(float) override {
    Arrange();
    Sleep(Until::TreeChange);
  }
  void Arrange();

  static void Reflect(engine::TypeBuilder<RowLayout>& t);

 private:
  std::vector<bool> shows_;  // by child, in the arrangement being made
};

// Whether a node shows anything: active, with something drawn or clickable on it or on a
// descendant that shows.
bool ShowsSomething(const engine::Node* node);

}  // namespace ui
