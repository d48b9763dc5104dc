#include "engine/scene.h"

#include <algorithm>
#include <atomic>

#include "engine/engine.h"

namespace engine {

namespace {
std::atomic<uint64_t> scenesMade{0};
}  // namespace

Scene::Scene(Engine& engine) : engine_(engine), id_(++scenesMade) {
  root_ = std::make_unique<Node>(this, "Root");
}

Scene::~Scene() {
  // Free the trees while the id maps they unregister from still exist.
  removedComponents_.clear();
  graveyard_.clear();
  templates_.clear();
  root_.reset();
}

Node* Scene::CreateTemplate(std::string name) {
  templates_.push_back(std::make_unique<Node>(this, std::move(name)));
  return templates_.back().get();
}

void Scene::CopyTree(const Node* from, Node* to, CopyMaps& made) {
  made.nodes.emplace_back(from, to);
  to->tag = from->tag;
  if (!to->tag.empty()) to->scene_->Reshaped();
  to->position = from->position;
  to->scale = from->scale;
  to->rotationZ = from->rotationZ;
  to->size = from->size;
  to->components_.reserve(from->components_.size());
  for (size_t i = 0; i < from->components_.size(); ++i) {
    const Component& c = *from->components_[i];
    std::unique_ptr<Component> clone = c.Type().clone(c);
    clone->node_ = to;
    clone->updates_ = c.updates_;
    made.components.emplace_back(&c, clone.get());
    // A clone is of its original's class, and so has its number, unless the class did not
    // declare itself a component and was copied as the one it derives from.
    const std::type_info& type = typeid(*clone);
    to->AddClass(&type == &typeid(c) ? from->ClassAt(i) : Node::ClassNumber(type));
    to->components_.push_back(std::move(clone));
  }
  to->children_.reserve(from->children_.size());
  for (const auto& ch : from->children_) {
    Node* copy = to->AddChild(ch->name);
    copy->active_ = ch->active_;
    CopyTree(ch.get(), copy, made);
  }
}

namespace {
// The copy of `original` among `pairs` (sorted by original), or nothing.
template <class T, class U>
U* CopyOf(const std::vector<std::pair<const T*, U*>>& pairs, const T* original) {
  auto it = std::lower_bound(pairs.begin(), pairs.end(), original,
                             [](const std::pair<const T*, U*>& p, const T* o) { return p.first < o; });
  return it != pairs.end() && it->first == original ? it->second : nullptr;
}
}  // namespace

Node* Scene::Copy(const Node* original, Node* parent) {
  if (!original || !parent) return nullptr;
  CopyMaps made;
  // A row of a list is a few dozen nodes and components: room for them at once.
  made.nodes.reserve(32);
  made.components.reserve(64);

  // Build the copy detached (inactive) so nothing is created before references are remapped.
  Node* copy = parent->AddChild(original->name);
  const bool wasActive = original->activeSelf();
  copy->active_ = false;
  CopyTree(original, copy, made);

  // Numbered in the order made; then looked up by original.
  for (const auto& pair : made.components) {
    pair.second->serial_ = ++componentCounter_;
    components_.Put(pair.second->serial_, pair.second);
  }
  std::sort(made.nodes.begin(), made.nodes.end());
  std::sort(made.components.begin(), made.components.end());
  for (const auto& pair : made.components) {
    Component* c = pair.second;
    const TypeInfo& type = c->Type();
    for (size_t index : type.references) {
      const FieldInfo& f = type.fields[index];
      if (f.kind == FieldKind::NodeRef) {
        Node** slot = f.nodeSlot(c);
        if (Node* to = CopyOf(made.nodes, *slot)) *slot = to;
      } else if (Component* to = CopyOf(made.components, static_cast<const Component*>(f.getComponent(c)))) {
        f.setComponent(c, to);
      }
    }
  }
  copy->active_ = wasActive;
  if (begun_ && copy->IsLive() && copy->activeInHierarchy()) CreateSubtree(copy);
  return copy;
}

void Scene::Destroy(Node* node) {
  if (!node || node->destroyed_ || node == root_.get()) return;
  Rearranged();
  node->MarkDestroyed();
  if (std::unique_ptr<Node> owned = node->Detach()) graveyard_.push_back(std::move(owned));
}

void Scene::DestroyChildren(Node* node) {
  if (!node) return;
  while (node->childCount() > 0) Destroy(node->child(node->childCount() - 1));
}

Node* Scene::FindWithTag(std::string_view tag) const {
  auto known = tagsFound_.find(std::string(tag));
  if (known != tagsFound_.end() && known->second.shape == shape_)
    // The same tree: the same node, unless its tag was written over since.
    if (Node* n = LiveNode(known->second.node); n && n->tag == tag) return n;
  std::vector<const Node*> stack{root_.get()};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (!n->active_) continue;
    if (n->tag == tag) {
      // Only what was found is kept: a tag given to a node after a search is still found.
      tagsFound_[std::string(tag)] = {n->id_, shape_};
      return const_cast<Node*>(n);
    }
    for (size_t i = n->children_.size(); i-- > 0;) stack.push_back(n->children_[i].get());
  }
  return nullptr;
}

void Scene::ForEachNode(const std::function<void(Node*)>& fn) const {
  std::vector<Node*> stack{root_.get()};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    fn(n);
    for (size_t i = n->children_.size(); i-- > 0;) stack.push_back(n->children_[i].get());
  }
}

void Scene::ForEachComponent(const std::function<void(Component*)>& fn) const {
  ForEachNode([&](Node* n) {
    for (const auto& c : n->components_) fn(c.get());
  });
}

void Scene::ForEachTemplateComponent(const std::function<void(const Component*)>& fn) const {
  std::vector<const Node*> stack;
  for (const auto& t : templates_) stack.push_back(t.get());
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    for (const auto& c : n->components_) fn(c.get());
    for (const auto& child : n->children_) stack.push_back(child.get());
  }
}

void Scene::Begin() {
  if (begun_) return;
  begun_ = true;
  Reshaped();  // the tags given while building
  CreateSubtree(root_.get());
}

void Scene::OnComponentAdded(Component* c) {
  c->serial_ = ++componentCounter_;
  components_.Put(c->serial_, c);
  Rearranged();
  Node* n = c->node_;
  if (begun_ && n->IsLive() && n->activeInHierarchy()) RunCreate(c);
}

void Scene::RunCreate(Component* c) {
  if (c->created_ || c->removed_) return;
  c->created_ = true;
  pendingStart_.push_back(c);
  c->OnCreate();
}

void Scene::CreateSubtree(Node* n) {
  // Depth first, parents before children; a creation step may add or destroy nodes, so walk by
  // index and re-check each node.
  if (n->destroyed_ || !n->active_) return;
  for (size_t i = 0; i < n->components_.size(); ++i) RunCreate(n->components_[i].get());
  for (size_t i = 0; i < n->children_.size(); ++i) CreateSubtree(n->children_[i].get());
}

void Scene::OnActivated(Node* n) {
  if (begun_) CreateSubtree(n);
}

void Scene::RetireComponent(std::unique_ptr<Component> c) {
  c->removed_ = true;
  ++removals_;
  Rearranged();
  // Forget it now: a scheduled call checks its owner by serial, and once the object is freed
  // its address may belong to a new component.
  ForgetComponent(c.get());
  removedComponents_.push_back(std::move(c));
}

void Scene::SleepChanged(Component* c) {
  // A list made for an older arrangement is made again before it is used, flags and all.
  if (c->listedAt_ < updaters_.size() && updaters_[c->listedAt_].component == c)
    updaters_[c->listedAt_].sleeping = c->sleeping_;
}

void Component::SetSleeping(bool sleeping, Until until) {
  if (sleeping && until != Until::Woken && node_) node_->scene()->SleepUntil(this, until);
  if (sleeping_ == sleeping) return;
  sleeping_ = sleeping;
  if (node_) node_->scene()->SleepChanged(this);
}

void Scene::SleepUntil(Component* c, Component::Until until) {
  // Written down once, however often it says so before the list is read.
  const auto bit = static_cast<uint8_t>(1u << static_cast<unsigned>(until));
  if (c->waitsOn_ & bit) return;
  c->waitsOn_ |= bit;
  sleepers_[static_cast<size_t>(until)].push_back({c, c->serial_});
}

void Scene::WakeSleepers(Component::Until what) {
  // Waking runs nothing, so nothing joins the list while it is read.
  auto& list = sleepers_[static_cast<size_t>(what)];
  const auto bit = static_cast<uint8_t>(1u << static_cast<unsigned>(what));
  for (const Sleeper& s : list) {
    // Only one the scene still knows by its number: one freed since may have left its address
    // to another.
    if (components_.Find(s.serial) != s.component) continue;
    s.component->waitsOn_ &= static_cast<uint8_t>(~bit);
    if (!s.component->removed_) s.component->Wake();
  }
  list.clear();
}

void Scene::RunPendingStarts() {
  if (pendingStart_.empty()) return;
  if (pendingStart_.size() == waiting_ && waitingSince_ == arrangement_) return;  // none of them can start yet
  std::vector<Component*> batch;
  batch.swap(pendingStart_);
  for (Component* c : batch) {
    if (c->removed_ || c->node_->destroyed_) continue;
    if (!c->node_->activeInHierarchy()) {
      pendingStart_.push_back(c);  // starts when its node is next active at a frame start
      continue;
    }
    c->started_ = true;
    c->OnStart();
  }
  waiting_ = pendingStart_.size();
  waitingSince_ = arrangement_;
}

bool Scene::UpdateFrom(Node* n, size_t i, float dt) {
  // Index loop: an update may add components to its own node, or remove some.
  while (i < n->components_.size()) {
    Component* c = n->components_[i].get();
    if (c->started_ && !c->removed_ && !c->sleeping_) {
      c->Update(dt);
      if (n->destroyed_ || !n->active_) return false;
    }
    // When c removed itself (or one before it), the next component now sits at i.
    if (i < n->components_.size() && n->components_[i].get() == c) ++i;
  }
  return !n->destroyed_ && n->active_;
}

void Scene::WalkTree(float dt) {
  walk_.clear();
  walk_.push_back(root_.get());
  while (!walk_.empty()) {
    Node* n = walk_.back();
    walk_.pop_back();
    if (n->destroyed_ || !n->active_ || !UpdateFrom(n, 0, dt)) continue;
    for (size_t i = n->children_.size(); i-- > 0;) walk_.push_back(n->children_[i].get());
  }
}

void Scene::ListTree() {
  order_.clear();
  updaters_.clear();
  ListSubtree(root_.get(), true);
  listed_ = arrangement_;
}

void Scene::ListSubtree(Node* n, bool running) {
  const size_t visit = order_.size();
  order_.push_back({n, 0});
  running = running && n->active_;
  if (running)
    for (size_t i = 0; i < n->components_.size(); ++i)
      if (Component* c = n->components_[i].get(); c->updates_) {
        c->listedAt_ = updaters_.size();
        updaters_.push_back({c, visit, i, c->sleeping_});
      }
  for (const auto& child : n->children_) ListSubtree(child.get(), running);
  order_[visit].end = order_.size();
}

void Scene::FinishWalk(size_t entry, float dt) {
  // The walk had reached updaters_[entry], whose update rearranged the tree: the rest of its
  // node's components, then everything after it in the order the tree was in at the frame start.
  // Nodes that came since have nothing started to update yet.
  const Updater& u = updaters_[entry];
  Node* n = order_[u.visit].node;
  size_t at = order_[u.visit].end;
  if (!n->destroyed_ && n->active_) {
    size_t i = u.index;
    if (i < n->components_.size() && n->components_[i].get() == u.component) ++i;
    if (UpdateFrom(n, i, dt)) at = u.visit + 1;
  }
  while (at < order_.size()) {
    Node* m = order_[at].node;
    if (m->destroyed_ || !m->active_ || !UpdateFrom(m, 0, dt))
      at = order_[at].end;
    else
      ++at;
  }
}

void Scene::UpdateAll(float dt) {
  if (listed_ != arrangement_) {
    // A tree rearranged since the last frame is walked as it is; listed once it holds still.
    if (walked_ != arrangement_) {
      walked_ = arrangement_;
      WalkTree(dt);
      return;
    }
    ListTree();
  }
  const uint64_t arrangement = arrangement_;
  for (size_t k = 0; k < updaters_.size(); ++k) {
    if (k + 4 < updaters_.size() && !updaters_[k + 4].sleeping) {
      const char* ahead = reinterpret_cast<const char*>(updaters_[k + 4].component);
      __builtin_prefetch(ahead);
      __builtin_prefetch(ahead + 64);
    }
    if (updaters_[k].sleeping) continue;
    Component* c = updaters_[k].component;
    if (!c->started_ || c->removed_) continue;
    c->Update(dt);
    if (arrangement_ != arrangement) {
      FinishWalk(k, dt);
      return;
    }
  }
}

void Scene::FreeDestroyed() {
  if (removedComponents_.empty() && graveyard_.empty()) return;
  // A component copied and destroyed within one frame is still waiting for its start step;
  // drop it from that list before it is freed.
  std::erase_if(pendingStart_, [](const Component* c) { return c->removed_; });
  removedComponents_.clear();
  graveyard_.clear();
}

void Scene::NotifyPause(bool paused) {
  std::vector<Component*> all;
  ForEachNode([&](Node* n) {
    if (!n->activeInHierarchy()) return;
    for (const auto& c : n->components_)
      if (c->created_ && !c->removed_) all.push_back(c.get());
  });
  for (Component* c : all)
    if (!c->removed_) c->OnPause(paused);
}

Node* Scene::LiveNode(uint64_t id) const {
  Node* n = nodes_.Find(id);
  return n && !n->destroyed_ ? n : nullptr;
}

bool Scene::IsAlive(const Component* c, uint64_t serial) const {
  return c && components_.Find(serial) == c && !c->removed_ && !c->node_->destroyed_;
}

Engine& Component::engine() const {
  return node_->scene()->engine();
}

}  // namespace engine
