/*
 * Builds matrices from nodes and runs them backwards to find the button under a point.
 * FindButtonAt starts at the screen centre, Collect multiplies in each node's Local matrix on the
 * way down, and Invert brings the point into that node's own axes, where a turned rectangle is
 * upright again.
 */
#include "engine/sdl/transform.h"

#include <cmath>
#include <vector>

namespace desktop {

// Cramer's rule after removing the translation; `local` stays untouched on failure.
bool Affine::Invert(float x, float y, engine::Vec2& local) const {
  const float det = a * d - b * c;
  if (det == 0 || !std::isfinite(det)) return false;
  const float px = x - tx, py = y - ty;
  local = {(d * px - c * py) / det, (-b * px + a * py) / det};
  return true;
}

Affine Affine::Rotate(float degrees) {
  if (degrees == 0) return {};
  // y points down, so a counter-clockwise turn on screen is a negative angle in these axes.
  const float rad = -degrees * 3.14159265358979f / 180.0f;
  const float cs = std::cos(rad), sn = std::sin(rad);
  // 90 degrees gives {0, -1, 1, 0}: (1, 0) lands on (0, -1), straight up on screen.
  return {cs, sn, -sn, cs, 0, 0};
}

Affine Affine::Local(const engine::Node& n) {
  if (n.rotationZ == 0) return {n.scale.x, 0, 0, n.scale.y, n.position.x, n.position.y};
  const float rad = -n.rotationZ * 3.14159265358979f / 180.0f;
  const float cs = std::cos(rad), sn = std::sin(rad);
  // Scale applies before rotation, so it stretches along the node's own axes.
  return {cs * n.scale.x, sn * n.scale.x, -sn * n.scale.y, cs * n.scale.y, n.position.x, n.position.y};
}

namespace {
void Collect(engine::Node* n, const Affine& parent, float x, float y, engine::Button*& hit) {
  if (!n->activeSelf() || n->scale.x == 0 || n->scale.y == 0) return;
  const Affine m = parent * Affine::Local(*n);
  if (auto* button = n->Get<engine::Button>(); button && !button->removed()) {
    engine::Vec2 p;
    // Rectangles are centred on the node's origin, edges included; without the size checks a
    // zero-sized one would still match at its centre.
    if (m.Invert(x, y, p) && std::fabs(p.x) <= n->size.x / 2 && std::fabs(p.y) <= n->size.y / 2 && n->size.x > 0 &&
        n->size.y > 0)
      hit = button;  // later in drawing order wins: it is drawn on top
  }
  for (size_t i = 0; i < n->childCount(); ++i) Collect(n->child(i), m, x, y, hit);
}
}  // namespace

engine::Button* FindButtonAt(engine::Node* root, float screenW, float screenH, float x, float y) {
  engine::Button* hit = nullptr;
  if (root) Collect(root, Affine::Translate(screenW / 2, screenH / 2), x, y, hit);
  return hit;
}

}  // namespace desktop
