#pragma once
// Node transforms as the renderer and the click test walk the tree: each node's matrix is its
// parent's times its own, computed once per node per walk instead of once per point.
#include <cstdint>

#include "engine/math.h"
#include "engine/node.h"
#include "engine/ui.h"

namespace desktop {

// 2D affine map [a c tx; b d ty]: screen = M * local. Same convention as the engine's nodes:
// y down, rotation counter-clockwise on screen.
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  Affine operator*(const Affine& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  engine::Vec2 Apply(float x, float y) const { return {a * x + c * y + tx, b * x + d * y + ty}; }
  // False when the map squashes everything onto a line (a zero scale).
  bool Invert(float x, float y, engine::Vec2& local) const;
  // No rotation or mirroring: rectangles stay upright rectangles.
  bool Upright() const { return b == 0 && c == 0 && a > 0 && d > 0; }

  static Affine Translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
  static Affine Rotate(float degreesCounterClockwise);
  static Affine Local(const engine::Node& n);
};

// The topmost button under the point (screen pixels of a `screenW` x `screenH` canvas whose
// centre is the root's centre): the last one drawn among those whose node is active, drawn
// (no zero scale on its path) and whose transformed rectangle holds the point. Null if none.
engine::Button* FindButtonAt(engine::Node* root, float screenW, float screenH, float x, float y);

}  // namespace desktop
