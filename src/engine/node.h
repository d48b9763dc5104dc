#pragma once
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/math.h"
#include "engine/pool.h"

namespace engine {

class Component;
class Scene;

// Whether T has an Update of its own (or from a base between it and Component): taking the
// member's address names the class that declares it.
template <class T>
inline constexpr bool kOwnUpdate = !std::is_same_v<decltype(&T::Update), void (Component::*)(float)>;

// One object of the scene tree. Position is the offset of the node's centre from its parent's
// centre, in logical pixels, x to the right and y downwards; rotation is about the centre, in
// degrees, counter-clockwise on screen; size is the node's own rectangle.
// Nodes start on a cache line with their place and size first: what the renderer reads of
// every node it shows, frame after frame, is one line of each.
class alignas(64) Node {
 public:
  Node(Scene* scene, std::string name);
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  static void* operator new(size_t size) { return PoolAllocate(size); }
  static void* operator new(size_t size, std::align_val_t) { return PoolAllocate(size); }
  static void operator delete(void* block, size_t size) { PoolFree(block, size); }
  static void operator delete(void* block, size_t size, std::align_val_t) { PoolFree(block, size); }

  Vec3 position{};
  Vec3 scale{1, 1, 1};
  float rotationZ = 0;  // degrees; never wrapped, so a tween can turn through many full turns
  Vec2 size{};
  std::string name;
  std::string tag;

  uint64_t id() const { return id_; }
  Scene* scene() const { return scene_; }

  // Active flag of this node alone, and whether it and all its ancestors are active.
  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);

  // Drawn: active in hierarchy and no zero scale on the path to the root.
  bool IsDrawn() const;
  // In the running tree (not a template, not destroyed).
  bool IsLive() const;
  bool IsDestroyed() const { return destroyed_; }
  bool IsTemplate() const;

  Node* parent() const { return parent_; }
  size_t childCount() const { return children_.size(); }
  Node* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  int IndexInParent() const;

  // Builds a new empty child at the end of the child list.
  Node* AddChild(std::string childName);

  template <class T, class... Args>
  T* Add(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c), kOwnUpdate<T>);
    return raw;
  }
  template <class T>
  T* Get() const {
    // By the classes kept beside the components: a look-up reads none of the others.
    for (size_t i = 0; i < types_.size(); ++i)
      if (IsA<T>(types_[i], *components_[i])) return static_cast<T*>(components_[i].get());
    return nullptr;
  }
  // Whether `c` is a T, as dynamic_cast would answer: asked once for each class met and then
  // remembered, since screens look up their buttons and labels by type every frame. Scenes are
  // touched from the frame thread only, and so is this.
  template <class T, class C>
  static bool IsA(const C& c) {
    return IsA<T>(&typeid(c), c);
  }
  // The same for a `c` whose class `type` is known: `c` itself is read only the first time.
  template <class T, class C>
  static bool IsA(const std::type_info* type, const C& c) {
    struct Answer {
      const std::type_info* type;
      bool is;
    };
    constexpr size_t kSlots = 128;  // more than the game has component classes
    static Answer known[kSlots];
    size_t slot = (reinterpret_cast<uintptr_t>(type) >> 4) % kSlots;
    for (size_t probe = 0; probe < kSlots; ++probe, slot = (slot + 1) % kSlots) {
      if (known[slot].type == type) return known[slot].is;
      if (known[slot].type == nullptr) {
        known[slot] = {type, dynamic_cast<const T*>(&c) != nullptr};
        return known[slot].is;
      }
    }
    return dynamic_cast<const T*>(&c) != nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Removes (and frees at the end of the frame) the first component of type T.
  template <class T>
  bool Remove() {
    for (size_t i = 0; i < types_.size(); ++i)
      if (IsA<T>(types_[i], *components_[i])) return RemoveComponent(components_[i].get());
    return false;
  }
  bool RemoveComponent(Component* c);

  // World transform of this node's centre and of points in its local space.
  Vec3 WorldPosition() const;
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  // Combined scale and rotation from the root, for renderers.
  Vec2 WorldScale() const;
  float WorldRotation() const;

  // The path of names from the root, e.g. "Canvas/SellView/Slot0".
  std::string Path() const;

 private:
  friend class Scene;
  void Attach(std::unique_ptr<Component> c, bool updates);
  std::unique_ptr<Node> Detach();
  void MarkDestroyed();

  Scene* scene_;
  uint64_t id_;
  bool active_ = true;
  bool destroyed_ = false;
  Node* parent_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  std::vector<const std::type_info*> types_;  // the class of each component, in step with them
};

}  // namespace engine
