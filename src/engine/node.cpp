/*
 * Keeps the scene tree: parents own their children and components, and the scene is told when
 * nodes register, move, switch on or go. Every component has a small class number held at the same
 * index as the component, so adding and removing must change both lists together. Whether a node
 * is live, a template or drawn is not stored but found by walking up the parents. World transforms
 * are likewise composed afresh on each call, so their cost grows with depth.
 */
#include "engine/node.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "engine/component.h"
#include "engine/scene.h"

namespace engine {

Node::Node(Scene* scene, std::string nodeName) : id_(scene->NextNodeId()), scene_(scene), name(std::move(nodeName)) {
  scene_->Register(this);
}

Node::~Node() {
  // Children first, so each unregisters while the scene still knows it.
  children_.clear();
  for (auto& c : components_) scene_->ForgetComponent(c.get());
  components_.clear();
  inlineClasses_ = 0;
  moreClasses_.clear();
  scene_->Unregister(this);
}

// Emplace leaves a known class's number alone; a new one takes the count so far, so the first
// class gets 0 and the second 1. Past 0xFFFF classes share a number, which is harmless because IsA
// asks dynamic_cast from kClassNumbers on.
uint16_t Node::ClassNumber(const std::type_info& type) {
  static std::mutex mutex;
  static std::unordered_map<const std::type_info*, uint16_t> numbers;
  std::lock_guard<std::mutex> lock(mutex);
  auto [it, fresh] = numbers.emplace(&type, static_cast<uint16_t>(std::min<size_t>(numbers.size(), 0xFFFF)));
  return it->second;
}

void Node::AddClass(uint16_t number) {
  if (inlineClasses_ < kInlineClasses)
    classes_[inlineClasses_++] = number;
  else
    moreClasses_.push_back(number);
}

void Node::EraseClass(size_t i) {
  // The numbers after it move up one, across from the spill-over into the node's own.
  const size_t count = inlineClasses_ + moreClasses_.size();
  // With ten components and i = 2, classes_[7] takes moreClasses_[0], which takes moreClasses_[1];
  // the last spill-over entry is then dropped.
  for (size_t k = i; k + 1 < count; ++k) {
    const uint16_t next = ClassAt(k + 1);
    if (k < kInlineClasses)
      classes_[k] = next;
    else
      moreClasses_[k - kInlineClasses] = next;
  }
  if (!moreClasses_.empty())
    moreClasses_.pop_back();
  else if (inlineClasses_ > 0)
    --inlineClasses_;
}

bool Node::activeInHierarchy() const {
  for (const Node* n = this; n; n = n->parent_)
    if (!n->active_) return false;
  return true;
}

void Node::SetActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  scene_->Reshaped();
  scene_->Rearranged();
  // Under an inactive ancestor only the flag changes here, and OnActivated is not called.
  if (active && !destroyed_ && IsLive() && activeInHierarchy()) scene_->OnActivated(this);
}

bool Node::IsDrawn() const {
  for (const Node* n = this; n; n = n->parent_) {
    if (!n->active_) return false;
    if (n->scale.x == 0 || n->scale.y == 0) return false;
  }
  return IsLive();
}

bool Node::IsLive() const {
  if (destroyed_) return false;
  const Node* n = this;
  while (n->parent_) n = n->parent_;
  return n == scene_->root();
}

// Holds for any undestroyed tree whose top is not the scene's root, so a detached node counts too.
bool Node::IsTemplate() const {
  const Node* n = this;
  while (n->parent_) n = n->parent_;
  return n != scene_->root() && !destroyed_;
}

int Node::IndexInParent() const {
  if (!parent_) return -1;
  for (size_t i = 0; i < parent_->children_.size(); ++i)
    if (parent_->children_[i].get() == this) return static_cast<int>(i);
  return -1;
}

Node* Node::AddChild(std::string childName) {
  auto child = std::make_unique<Node>(scene_, std::move(childName));
  child->parent_ = this;
  Node* raw = child.get();
  children_.push_back(std::move(child));
  scene_->Rearranged();
  return raw;
}

void Node::Attach(std::unique_ptr<Component> c, bool updates) {
  c->node_ = this;
  c->updates_ = updates;
  Component* raw = c.get();
  // typeid of the object, not the pointer, gives the derived class.
  AddClass(ClassNumber(typeid(*raw)));
  components_.push_back(std::move(c));
  scene_->OnComponentAdded(raw);
}

bool Node::RemoveComponent(Component* c) {
  for (auto it = components_.begin(); it != components_.end(); ++it) {
    if (it->get() == c) {
      std::unique_ptr<Component> owned = std::move(*it);
      // The index comes from the iterator, so it is taken before erase invalidates it.
      EraseClass(static_cast<size_t>(it - components_.begin()));
      components_.erase(it);
      scene_->RetireComponent(std::move(owned));
      return true;
    }
  }
  return false;
}

std::unique_ptr<Node> Node::Detach() {
  if (!parent_) return nullptr;
  auto& siblings = parent_->children_;
  for (auto it = siblings.begin(); it != siblings.end(); ++it) {
    if (it->get() == this) {
      // Ownership moves out first, so erase drops an empty pointer instead of freeing this node.
      // The caller then decides how long it lives.
      std::unique_ptr<Node> owned = std::move(*it);
      siblings.erase(it);
      parent_ = nullptr;
      scene_->Reshaped();
      scene_->Rearranged();
      return owned;
    }
  }
  return nullptr;
}

// Only sets flags through the whole subtree; nothing is freed here.
void Node::MarkDestroyed() {
  destroyed_ = true;
  for (auto& c : components_) c->removed_ = true;
  for (auto& ch : children_) ch->MarkDestroyed();
}

namespace {
// 2D affine transform: world = origin + R(rot) * S(scale) * local, composed parent first.
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;  // [a c tx; b d ty]
  Affine operator*(const Affine& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
};

// A rotationZ of 90 gives cs 0 and sn -1, so local (1, 0) lands at (0, -1), which is up on screen.
Affine LocalAffine(const Node& n) {
  // y points down on screen, so a counter-clockwise turn on screen is a negative angle here.
  const float rad = -n.rotationZ * 3.14159265358979f / 180.0f;
  const float cs = std::cos(rad), sn = std::sin(rad);
  return {cs * n.scale.x, sn * n.scale.x, -sn * n.scale.y, cs * n.scale.y, n.position.x, n.position.y};
}

Affine WorldAffine(const Node& n) {
  Affine m = LocalAffine(n);
  for (const Node* p = n.parent(); p; p = p->parent()) m = LocalAffine(*p) * m;
  return m;
}
}  // namespace

// z is always 0, whatever the positions hold.
Vec3 Node::WorldPosition() const {
  return TransformPoint({0, 0, 0});
}

Vec3 Node::TransformPoint(Vec3 local) const {
  Affine m = WorldAffine(*this);
  return {m.a * local.x + m.c * local.y + m.tx, m.b * local.x + m.d * local.y + m.ty, local.z};
}

Vec3 Node::InverseTransformPoint(Vec3 world) const {
  Affine m = WorldAffine(*this);
  float det = m.a * m.d - m.b * m.c;
  // A zero scale on the path flattens the plane and has no inverse; the local origin stands in.
  if (det == 0) return {0, 0, world.z};
  float x = world.x - m.tx, y = world.y - m.ty;
  return {(m.d * x - m.c * y) / det, (-m.b * x + m.a * y) / det, world.z};
}

// Multiplied axis by axis without regard to rotation: a parent scaled (2, 1) gives (2, 1) even to
// a child turned by 90 degrees.
Vec2 Node::WorldScale() const {
  Vec2 s{1, 1};
  for (const Node* n = this; n; n = n->parent_) {
    s.x *= n->scale.x;
    s.y *= n->scale.y;
  }
  return s;
}

// The sum is not wrapped: 350 and 20 give 370.
float Node::WorldRotation() const {
  float r = 0;
  for (const Node* n = this; n; n = n->parent_) r += n->rotationZ;
  return r;
}

std::string Node::Path() const {
  std::string p = name;
  for (const Node* n = parent_; n; n = n->parent_) p = n->name + "/" + p;
  return p;
}

}  // namespace engine
