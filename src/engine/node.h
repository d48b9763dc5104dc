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
#include "engine/tracked.h"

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

  // Every change to these is written into the look log (engine/tracked.h).
  TrackedVec<Vec3> position{};
  TrackedVec<Vec3> scale{Vec3{1, 1, 1}};
  Tracked<float> rotationZ{0.0f};  // degrees; never wrapped, so a tween can turn through many full turns
  TrackedVec<Vec2> size{};

 private:
  // What the frame walk, the renderer and a look-up by type read of every node they meet lies
  // in the node's first two lines: its place and flags, then its children, components and the
  // class numbers of the first of them.
  static constexpr size_t kInlineClasses = 8;
  bool active_ = true;
  bool destroyed_ = false;
  uint8_t inlineClasses_ = 0;  // how many of classes_ are filled
  Node* parent_ = nullptr;
  uint64_t id_;
  Scene* scene_;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  uint16_t classes_[kInlineClasses] = {};  // the class number of each component, in step with them
  std::vector<uint16_t> moreClasses_;      // those of the components from the ninth on

 public:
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
    // By the class numbers kept beside the components: a look-up reads none of the others.
    const size_t count = inlineClasses_ < kInlineClasses ? inlineClasses_ : components_.size();
    for (size_t i = 0; i < count; ++i)
      if (IsA<T>(ClassAt(i), *components_[i])) return static_cast<T*>(components_[i].get());
    return nullptr;
  }
  // Whether `c` is a T, as dynamic_cast would answer: asked once for each class met and then
  // remembered, since screens look up their buttons and labels by type every frame. Scenes are
  // touched from the frame thread only, and so is this.
  template <class T, class C>
  static bool IsA(const C& c) {
    return IsA<T>(ClassNumber(typeid(c)), c);
  }
  // The same for a `c` of the class numbered `number` (ClassNumber): `c` itself is read only the
  // first time its class is asked about. The answers for T are a few words of bits.
  template <class T, class C>
  static bool IsA(uint16_t number, const C& c) {
    if (number >= kClassNumbers) return dynamic_cast<const T*>(&c) != nullptr;
    struct Answers {
      uint64_t known[kClassNumbers / 64], is[kClassNumbers / 64];
    };
    static Answers answers;
    const size_t word = number / 64;
    const uint64_t bit = uint64_t{1} << (number % 64);
    if ((answers.known[word] & bit) == 0) {
      answers.known[word] |= bit;
      if (dynamic_cast<const T*>(&c) != nullptr) answers.is[word] |= bit;
    }
    return (answers.is[word] & bit) != 0;
  }
  // A small number for each component class, given in the order the classes are first met
  // (safe from any thread); numbers from kClassNumbers on are answered by dynamic_cast.
  static constexpr uint16_t kClassNumbers = 256;
  static uint16_t ClassNumber(const std::type_info& type);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Removes (and frees at the end of the frame) the first component of type T.
  template <class T>
  bool Remove() {
    for (size_t i = 0; i < components_.size(); ++i)
      if (IsA<T>(ClassAt(i), *components_[i])) return RemoveComponent(components_[i].get());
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

  uint16_t ClassAt(size_t i) const { return i < kInlineClasses ? classes_[i] : moreClasses_[i - kInlineClasses]; }
  void AddClass(uint16_t number);
  void EraseClass(size_t i);
};

}  // namespace engine
