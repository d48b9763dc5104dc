#pragma once
#include <cstdint>
#include <memory>
#include <type_traits>

#include "engine/node.h"
#include "engine/pool.h"
#include "engine/reflect.h"

namespace engine {

class Engine;

// Behaviour attached to a node. The engine calls, in this order over a component's life:
//   OnCreate  - as soon as its node is in the running tree and active (or when copied);
//   OnStart   - once, at the start of the first frame after OnCreate, before its first Update;
//   Update    - every frame while its node is active in the hierarchy, with scaled frame time;
//   OnPause   - when the application goes to the background (true) and returns (false).
class Component {
 public:
  virtual ~Component() = default;
  // Every component lives in the scene pools (engine/pool.h), its class's size decides where.
  static void* operator new(size_t size) { return PoolAllocate(size); }
  static void operator delete(void* block, size_t size) { PoolFree(block, size); }
  virtual const TypeInfo& Type() const = 0;

  virtual void OnCreate() {}
  virtual void OnStart() {}
  virtual void Update(float dt) { (void)dt; }
  virtual void OnPause(bool paused) { (void)paused; }
  // A button on this component's node was clicked.
  virtual void OnClick() {}

  Node* node() const { return node_; }
  Engine& engine() const;
  uint64_t serial() const { return serial_; }
  bool created() const { return created_; }
  bool started() const { return started_; }
  bool removed() const { return removed_; }
  // False for a type that keeps the do-nothing Update: the frame walk passes it by.
  bool updates() const { return updates_; }

  // A component whose Update has nothing to do until something gives it work (a call of its
  // own, a click) may sleep: the frame walk then passes it by without reading it, from the next
  // component on, until Wake(). A copy starts awake, and so does one the console calls or sets a
  // field of. A screen at rest costs the frame its idle components' misses of a cold cache
  // otherwise, one by one.
  //
  // Besides Wake(), a sleep may end with the first of these that comes, whatever the component
  // sleeps until: a frame in which a key goes down (for what only answers keys), a change to the
  // stored records (for what shows them), a change to the tree's arrangement: a node or a
  // component that comes or goes, or a node switched on or off (for what places children), or a
  // change to the game's state as the game's own watch sees it at a frame start (for what shows
  // the player's money, stock and the like; see Engine::WatchState). A component may sleep until
  // several of them by saying so for each. Woken, it runs from the next update the walk reaches
  // and sleeps again when it says so.
  enum class Until : uint8_t { Woken, KeyDown, RecordsChange, TreeChange, StateChange };
  static constexpr size_t kUntilCount = 5;
  void Sleep(Until until = Until::Woken) { SetSleeping(true, until); }
  void Wake() { SetSleeping(false, Until::Woken); }
  bool sleeping() const { return sleeping_; }

 protected:
  Component() = default;
  // Copies keep every field; the engine gives the copy its own identity and life-cycle state.
  Component(const Component&) : Component() {}
  Component& operator=(const Component&) = delete;

 private:
  friend class Node;
  friend class Scene;
  void SetSleeping(bool sleeping, Until until);
  Node* node_ = nullptr;
  uint64_t serial_ = 0;
  size_t listedAt_ = SIZE_MAX;  // its entry in the scene's list of updates, while it is listed
  bool created_ = false;
  bool started_ = false;
  bool removed_ = false;
  bool updates_ = true;
  bool sleeping_ = false;
  uint8_t waitsOn_ = 0;  // the scene's lists of sleepers it is on, a bit for each Until
};

// Declares the reflection hooks of a component class T; T must define
//   static void Reflect(engine::TypeBuilder<T>& t);
#define ENGINE_COMPONENT(T)                         \
 public:                                            \
  static constexpr const char* kTypeName = #T;      \
  const ::engine::TypeInfo& Type() const override { \
    return ::engine::TypeOf<T>();                   \
  }                                                 \
                                                    \
 private:

// The same for a plain object the console reaches (player state, tables): only the name.
#define ENGINE_REFLECT(T) \
 public:                  \
  static constexpr const char* kTypeName = #T;

template <class T>
const TypeInfo& TypeOf() {
  static const TypeInfo info = [] {
    TypeInfo i;
    i.name = T::kTypeName;
    TypeBuilder<T> builder(i);
    T::Reflect(builder);
    for (size_t f = 0; f < i.fields.size(); ++f)
      if (i.fields[f].kind == FieldKind::NodeRef || i.fields[f].kind == FieldKind::ComponentRef)
        i.references.push_back(f);
    if constexpr (std::is_base_of_v<Component, T>) {
      i.clone = [](const Component& c) -> std::unique_ptr<Component> {
        return std::make_unique<T>(static_cast<const T&>(c));
      };
    }
    return i;
  }();
  return info;
}

}  // namespace engine
