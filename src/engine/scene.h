#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/component.h"
#include "engine/id_map.h"
#include "engine/node.h"

namespace engine {

class Engine;

// Owns the running node tree, the detached templates, and the life cycle of every component.
class Scene {
 public:
  explicit Scene(Engine& engine);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Engine& engine() const { return engine_; }
  Node* root() const { return root_.get(); }

  // A detached tree kept outside the running tree: it never runs, is never drawn, and tag
  // searches and the console never see it. Copy it to make live entries.
  Node* CreateTemplate(std::string name);

  // Deep copy of `original` (a template or a live node) as the last child of `parent`.
  // Node and component references that point inside the original are remapped to their
  // counterparts in the copy. The copy's creation steps have run when this returns.
  Node* Copy(const Node* original, Node* parent);

  // Detaches at once (child counts and indices change now); freed at the end of the frame.
  void Destroy(Node* node);
  // Destroys every child of `node`.
  void DestroyChildren(Node* node);

  // First active node of the running tree with this tag, depth first; null when none. A node
  // gets its tag as it is built, before Begin(), or with the copy it belongs to: the answer is
  // remembered until a node is switched on or off, goes, or comes tagged with a copy.
  Node* FindWithTag(std::string_view tag) const;

  // Components of type T in the running tree, in tree order, active or not.
  template <class T>
  std::vector<T*> FindAll() const {
    std::vector<T*> out;
    ForEachComponent([&](Component* c) {
      if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    });
    return out;
  }
  // Changes whenever a component joins or leaves the running tree (with its node or alone):
  // a list found with FindAll stays whole while this stays the same.
  uint64_t membership() const { return componentCounter_ + removals_ + shape_; }
  // Changes whenever the tree is rearranged: a node comes, goes or is switched on or off, a
  // component joins or leaves a node. Together with id(), which no other scene of the process
  // shares, it tells a renderer that the tree it walked last is still the same tree.
  uint64_t arrangement() const { return arrangement_; }
  uint64_t id() const { return id_; }
  void ForEachComponent(const std::function<void(Component*)>& fn) const;
  void ForEachNode(const std::function<void(Node*)>& fn) const;
  // Components of the detached templates, which never run; for telling a type that has no
  // copy yet from a type the scene does not know.
  void ForEachTemplateComponent(const std::function<void(const Component*)>& fn) const;

  // Runs the creation step of every component built so far. Called once after the scene is
  // built; from then on components get their creation step as soon as they enter the tree.
  void Begin();
  bool begun() const { return begun_; }

  // Steps of one frame, in the engine's frame order.
  void RunPendingStarts();
  void UpdateAll(float dt);
  void FreeDestroyed();
  void NotifyPause(bool paused);

  // Wakes every component sleeping until `what` (see Component::Sleep). The engine calls it for
  // a key that goes down, a change to the records and a change of the game's state; the scene
  // itself for a rearrangement.
  void WakeSleepers(Component::Until what);

  // Liveness checks for deferred work (scheduled calls, tweens).
  Node* LiveNode(uint64_t id) const;
  bool IsAlive(const Component* c, uint64_t serial) const;

 private:
  friend class Node;
  friend class Component;
  uint64_t NextNodeId() { return ++nodeCounter_; }
  void Register(Node* n) { nodes_.Put(n->id(), n); }
  // A tagged node came, a node went or was switched on or off: what a tag search found may
  // have changed.
  void Reshaped() { ++shape_; }
  // A node came or went, was switched on or off, or gained or lost a component: what the frame
  // walk listed may no longer hold.
  void Rearranged() {
    ++arrangement_;
    if (!sleepers_[static_cast<size_t>(Component::Until::TreeChange)].empty())
      WakeSleepers(Component::Until::TreeChange);
  }
  void Unregister(Node* n) { nodes_.Erase(n->id()); }
  void ForgetComponent(Component* c) { components_.Erase(c->serial()); }
  void OnComponentAdded(Component* c);
  void CreateSubtree(Node* n);
  void RunCreate(Component* c);
  void OnActivated(Node* n);
  void RetireComponent(std::unique_ptr<Component> c);
  // A component fell asleep or woke: its entry in the list follows.
  void SleepChanged(Component* c);
  void SleepUntil(Component* c, Component::Until until);
  // The frame walk. While the tree keeps its arrangement from one frame to the next, the updates
  // run from a list of just the components that have an Update of their own; a frame that
  // rearranges the tree finishes the walk node by node, as the tree itself would be walked.
  void WalkTree(float dt);
  void ListTree();
  void ListSubtree(Node* n, bool running);
  void FinishWalk(size_t entry, float dt);
  // Updates the started components of `n` from index `i` on; false when one of them switched
  // `n` off or destroyed it, so its children are not walked.
  static bool UpdateFrom(Node* n, size_t i, float dt);
  // What a copy made of what: pairs of original and copy, nodes and components in the order made.
  struct CopyMaps {
    std::vector<std::pair<const Node*, Node*>> nodes;
    std::vector<std::pair<const Component*, Component*>> components;
  };
  static void CopyTree(const Node* from, Node* to, CopyMaps& made);

  Engine& engine_;
  uint64_t id_;
  std::unique_ptr<Node> root_;
  std::vector<std::unique_ptr<Node>> templates_;
  std::vector<std::unique_ptr<Node>> graveyard_;
  std::vector<std::unique_ptr<Component>> removedComponents_;
  std::vector<Component*> pendingStart_;
  std::vector<Node*> walk_;  // reused traversal stack, so a frame allocates nothing
  // Every node of the running tree, switched off or not, parents before children, with the end
  // of its subtree in this list.
  struct Visit {
    Node* node;
    size_t end;
  };
  std::vector<Visit> order_;
  // The components on running nodes that have an Update, in walk order: where their node is in
  // order_ and where they are among its components.
  struct Updater {
    Component* component;
    size_t visit, index;
    bool sleeping;  // the component's own flag, read here so a sleeper is not touched
  };
  std::vector<Updater> updaters_;
  // The components sleeping until each kind of event (a key, a change to the records, to the
  // arrangement or to the game's state), with the number they had when they fell asleep.
  struct Sleeper {
    Component* component;
    uint64_t serial;
  };
  std::array<std::vector<Sleeper>, Component::kUntilCount> sleepers_;
  uint64_t arrangement_ = 1;
  uint64_t listed_ = 0;  // the arrangement the lists were made for
  uint64_t walked_ = 0;  // the arrangement the last frame walked
  // The components waiting at the last frame start for their node to be switched on: while the
  // arrangement stays the same, they go on waiting.
  uint64_t waitingSince_ = 0;
  size_t waiting_ = 0;
  IdMap<Node> nodes_;
  IdMap<Component> components_;
  uint64_t nodeCounter_ = 0;
  uint64_t componentCounter_ = 0;
  // What each tag search found, and the shape of the tree it was found in: rows that look up
  // their list by tag as they start cost a search each only when the tree changed in between.
  struct Found {
    uint64_t node = 0, shape = 0;
  };
  mutable std::unordered_map<std::string, Found> tagsFound_;
  uint64_t shape_ = 0;
  uint64_t removals_ = 0;  // components removed from their nodes
  bool begun_ = false;
};

// The component of type T on a node, looked up once and kept while the scene's components stay
// the same (its membership): a screen that reaches the same bar or button every frame reads it
// straight instead of searching the node again. The node may change between calls.
template <class T>
class Found {
 public:
  T* On(const Scene& scene, Node* node) {
    const uint64_t membership = scene.membership();
    if (node != node_ || membership != membership_ || scene.id() != scene_) {
      node_ = node;
      membership_ = membership;
      scene_ = scene.id();
      found_ = node ? node->Get<T>() : nullptr;
    }
    return found_;
  }

 private:
  Node* node_ = nullptr;
  uint64_t membership_ = 0, scene_ = 0;
  T* found_ = nullptr;
};

}  // namespace engine
