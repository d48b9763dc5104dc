// The scene tree and the life cycle of components: what the game's screens take for granted
// about nodes, creation and start steps, the order of one frame, tag search, template copies
// and destroy.
#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "engine/console.h"
#include "engine/id_map.h"
#include "engine/pool.h"
#include "engine/ui.h"
#include "probe.h"

namespace enginetest {
namespace {

using engine::Node;
using engine::Vec3;
using ::testing::ElementsAre;

using SceneTest = World;

// ---- nodes ----------------------------------------------------------------------------------

TEST_F(SceneTest, NodeActiveFlagIsItsOwnButRunningNeedsEveryAncestorActive) {
  Node* parent = root()->AddChild("Parent");
  Node* child = parent->AddChild("Child");
  parent->SetActive(false);
  EXPECT_FALSE(parent->activeSelf());
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_FALSE(child->IsDrawn());
  parent->SetActive(true);
  EXPECT_TRUE(child->activeInHierarchy());
  EXPECT_TRUE(child->IsDrawn());
}

TEST_F(SceneTest, ZeroScaleAnywhereOnThePathHidesButKeepsTheNodeActive) {
  Node* view = root()->AddChild("View");
  Node* label = view->AddChild("Label");
  view->scale = {0, 0, 0};
  EXPECT_TRUE(label->activeInHierarchy());
  EXPECT_FALSE(label->IsDrawn());
  view->scale = {1, 0, 1};  // one flat axis is enough to hide it
  EXPECT_FALSE(label->IsDrawn());
  view->scale = {1, 1, 1};
  EXPECT_TRUE(label->IsDrawn());
}

TEST_F(SceneTest, WorldPositionComposesParentOffsetScaleAndCounterClockwiseRotation) {
  Node* parent = root()->AddChild("Parent");
  parent->position = {100, 50, 0};
  parent->scale = {2, 2, 1};
  parent->rotationZ = 90;  // counter-clockwise on screen: right turns into up (y is down)
  Node* child = parent->AddChild("Child");
  child->position = {10, 0, 0};
  child->size = {30, 20};
  Vec3 w = child->WorldPosition();
  EXPECT_NEAR(w.x, 100, 1e-3);
  EXPECT_NEAR(w.y, 50 - 20, 1e-3);
  Vec3 back = parent->InverseTransformPoint(w);
  EXPECT_NEAR(back.x, 10, 1e-3);
  EXPECT_NEAR(back.y, 0, 1e-3);
  EXPECT_EQ(child->size, (engine::Vec2{30, 20}));
  EXPECT_EQ(child->Path(), "Root/Parent/Child");
}

// Nodes and components come from the scene pools: every block starts on a cache line, holds
// the whole object without touching another, and a freed block serves again.
TEST(ScenePool, BlocksStartOnALineAndNeverOverlapThroughFreesAndReuse) {
  struct Block {
    unsigned char* at;
    size_t size;
    unsigned char mark;
  };
  std::vector<Block> live;
  unsigned char mark = 0;
  auto take = [&](size_t size) {
    auto* at = static_cast<unsigned char*>(engine::PoolAllocate(size));
    ASSERT_EQ(reinterpret_cast<uintptr_t>(at) % 64, 0u) << size << " bytes";
    mark = static_cast<unsigned char>(mark + 1);
    std::fill(at, at + size, mark);
    live.push_back({at, size, mark});
  };
  auto intact = [&] {
    for (const Block& b : live)
      for (size_t i = 0; i < b.size; ++i) ASSERT_EQ(b.at[i], b.mark) << "a block of " << b.size << " bytes was written";
  };
  // Sizes about the edges of the classes, past the largest class, and a node's own.
  const size_t sizes[] = {1, 63, 64, 65, 127, 128, 200, sizeof(Node), 1000, 1024, 1025, 5000};
  for (int round = 0; round < 40; ++round)
    for (size_t size : sizes) take(size);
  intact();
  for (size_t i = 0; i < live.size(); i += 2) engine::PoolFree(live[i].at, live[i].size);
  std::vector<Block> kept;
  for (size_t i = 1; i < live.size(); i += 2) kept.push_back(live[i]);
  live = kept;
  for (int round = 0; round < 30; ++round)
    for (size_t size : sizes) take(size);
  intact();
  for (const Block& b : live) engine::PoolFree(b.at, b.size);
}

// The register of nodes and components by id, against a plain map: ids handed out in turn and
// dropped in any order (rows of a list come and go in hundreds), and ids far apart that crowd one
// end of the table so that the erasures wrap round it.
TEST(SceneRegister, FindsEveryIdPutAndNoneErasedThroughGrowthAndErasuresInAnyOrder) {
  std::mt19937_64 random(7);
  int values[4] = {};
  for (const bool sequential : {true, false}) {
    engine::IdMap<int> ids;
    std::unordered_map<uint64_t, int*> model;
    uint64_t next = 0;
    auto check = [&](uint64_t id) {
      auto it = model.find(id);
      ASSERT_EQ(ids.Find(id), it == model.end() ? nullptr : it->second) << "id " << id;
    };
    for (int step = 0; step < 20000; ++step) {
      const uint64_t roll = random() % 10;
      if (roll < 6 || model.empty()) {
        const uint64_t id = sequential ? ++next : 1 + random() % 3000;
        int* value = &values[random() % 4];
        ids.Put(id, value);
        model[id] = value;
      } else {
        auto it = model.begin();
        std::advance(it, static_cast<long>(random() % model.size()));
        const uint64_t id = it->first;
        ids.Erase(id);
        model.erase(it);
        ids.Erase(id);  // twice: the second finds nothing
      }
      ASSERT_EQ(ids.size(), model.size());
      if (step % 97 == 0)
        for (uint64_t id = 0; id <= (sequential ? next + 1 : 3001); ++id) check(id);
    }
    for (auto [id, value] : model) ASSERT_EQ(ids.Find(id), value);
  }
}

TEST_F(SceneTest, ChildrenKeepTheirOrderAndIndex) {
  Node* list = root()->AddChild("List");
  for (const char* n : {"a", "b", "c"}) list->AddChild(n);
  ASSERT_EQ(list->childCount(), 3u);
  EXPECT_EQ(list->child(1)->name, "b");
  EXPECT_EQ(list->child(2)->IndexInParent(), 2);
  EXPECT_EQ(list->child(3), nullptr);
}

// A probe of another class that keeps the probe's own Update.
class LoudProbe : public Probe {
  ENGINE_COMPONENT(LoudProbe)
 public:
  using Probe::Probe;
  static void Reflect(engine::TypeBuilder<LoudProbe>&) {}
};

TEST_F(SceneTest, GetAndRemoveByTypeAnswerForSubclassesAsACastWouldWhicheverIsAskedFirst) {
  Node* plain = root()->AddChild("Plain");
  plain->Add<engine::Label>();
  Probe* probe = plain->Add<Probe>("probe");
  Node* loud = root()->AddChild("Loud");
  loud->Add<engine::Label>();
  LoudProbe* derived = loud->Add<LoudProbe>("loud");
  // The base asked for the derived class before the derived class was met, and the other way.
  EXPECT_EQ(plain->Get<LoudProbe>(), nullptr);
  EXPECT_EQ(loud->Get<LoudProbe>(), derived);
  EXPECT_EQ(loud->Get<Probe>(), derived);
  EXPECT_EQ(plain->Get<Probe>(), probe);
  EXPECT_EQ(plain->Get<LoudProbe>(), nullptr);
  EXPECT_EQ(loud->Get<engine::Button>(), nullptr);
  EXPECT_FALSE(plain->Remove<LoudProbe>());
  EXPECT_TRUE(loud->Remove<Probe>());
  EXPECT_EQ(loud->Get<Probe>(), nullptr);
  EXPECT_NE(loud->Get<engine::Label>(), nullptr);
}

// A node with many components (the canvas carries a score of the game's singletons): look-ups
// and removals find the first of a class, in order, wherever it sits in the node's list, and a
// copy answers the same.
TEST_F(SceneTest, ManyComponentsOnOneNodeAreFoundAndRemovedInOrder) {
  Node* many = root()->AddChild("Many");
  std::vector<Probe*> probes;
  std::vector<engine::Label*> labels;
  for (int i = 0; i < 7; ++i) {
    labels.push_back(many->Add<engine::Label>());
    labels.back()->text = std::to_string(i);
    probes.push_back(many->Add<Probe>("p" + std::to_string(i)));
  }
  many->Add<engine::Image>();  // the fifteenth: far past the first eight
  EXPECT_EQ(many->Get<engine::Image>(), many->components().back().get());
  for (int i = 0; i < 7; ++i) {
    ASSERT_EQ(many->Get<Probe>(), probes[static_cast<size_t>(i)]) << i;
    ASSERT_EQ(many->Get<engine::Label>(), labels[static_cast<size_t>(i)]) << i;
    Node* copy = scene().Copy(many, root());
    EXPECT_EQ(copy->Get<engine::Label>()->text, std::to_string(i));
    EXPECT_EQ(copy->Get<Probe>()->label, "p" + std::to_string(i));
    EXPECT_NE(copy->Get<engine::Image>(), nullptr);
    scene().Destroy(copy);
    ASSERT_TRUE(many->Remove<Probe>());
    ASSERT_TRUE(many->Remove<engine::Label>());
    EXPECT_NE(many->Get<engine::Image>(), nullptr) << "after " << i + 1 << " pairs removed";
  }
  EXPECT_EQ(many->Get<Probe>(), nullptr);
  EXPECT_EQ(many->Get<engine::Label>(), nullptr);
  EXPECT_EQ(many->components().size(), 1u);
}

// ---- creation and start -----------------------------------------------------------------------

TEST_F(SceneTest, SceneBuiltBeforeBeginIsCreatedInTreeOrderThenStartedOnceBeforeTheFirstUpdate) {
  Node* a = root()->AddChild("A");
  a->Add<Probe>("A");
  ProbeAt(a, "A1");
  ProbeAt(root(), "B");
  EXPECT_TRUE(Journal().empty()) << "nothing runs while the scene is being built";
  Begin();
  EXPECT_THAT(Journal(), ElementsAre("create:A", "create:A1", "create:B"));
  Journal().clear();
  Frame();
  Frame();
  EXPECT_THAT(Journal(), ElementsAre("start:A", "start:A1", "start:B", "update:A", "update:A1", "update:B", "update:A",
                                     "update:A1", "update:B"));
}

TEST_F(SceneTest, ComponentAddedToTheRunningTreeIsCreatedAtOnce) {
  Begin();
  Node* n = root()->AddChild("Late");
  Probe* p = n->Add<Probe>("Late");
  EXPECT_TRUE(p->created());
  EXPECT_FALSE(p->started());
  EXPECT_THAT(Journal(), ElementsAre("create:Late"));
}

TEST_F(SceneTest, NodeBuiltInactiveIsCreatedWhenFirstActivatedAndStartsAtTheNextFrame) {
  Node* panel = root()->AddChild("Panel");
  panel->Add<Probe>("Panel");
  ProbeAt(panel, "Inner");
  panel->SetActive(false);
  Begin();
  Frame();
  EXPECT_TRUE(Journal().empty()) << "an inactive node runs nothing, not even its creation step";
  panel->SetActive(true);
  EXPECT_THAT(Journal(), ElementsAre("create:Panel", "create:Inner"));
  Frame();
  EXPECT_THAT(Journal(), ElementsAre("create:Panel", "create:Inner", "start:Panel", "start:Inner", "update:Panel",
                                     "update:Inner"));
  // Deactivating and reactivating does not create or start again.
  Journal().clear();
  panel->SetActive(false);
  Frame();
  panel->SetActive(true);
  Frame();
  EXPECT_THAT(Journal(), ElementsAre("update:Panel", "update:Inner"));
}

TEST_F(SceneTest, StartWaitsForTheNodeToBeActiveAtAFrameStart) {
  Probe* p = ProbeAt(root(), "P");
  Begin();
  p->node()->SetActive(false);
  Frame();
  EXPECT_FALSE(p->started());
  p->node()->SetActive(true);
  Frame();
  EXPECT_THAT(Journal(), ElementsAre("create:P", "start:P", "update:P"));
}

TEST_F(SceneTest, ComponentCreatedDuringAFrameStartsAndUpdatesOnlyFromTheNextFrame) {
  Node* list = root()->AddChild("List");
  Probe* maker = ProbeAt(root(), "Maker");  // after List in tree order, so List is walked first
  Node* tmpl = scene().CreateTemplate("Entry");
  tmpl->Add<Probe>("Entry");
  Node* made = nullptr;
  maker->onUpdate = [&](Probe&) {
    if (!made) made = scene().Copy(tmpl, list);
  };
  Begin();
  Frame();
  ASSERT_NE(made, nullptr);
  EXPECT_THAT(Entries("update:Entry"), ElementsAre());
  EXPECT_THAT(Entries("start:Entry"), ElementsAre());
  Frame();
  EXPECT_THAT(Entries("start:Entry"), ElementsAre("start:Entry"));
  EXPECT_THAT(Entries("update:Entry"), ElementsAre("update:Entry"));
}

TEST_F(SceneTest, ChildAddedAheadInTheWalkDuringAFrameIsNotUpdatedThatFrame) {
  Probe* maker = ProbeAt(root(), "Maker");
  Node* later = root()->AddChild("Later");  // walked after Maker
  maker->onUpdate = [&](Probe& self) {
    if (self.updates == 1) later->AddChild("New")->Add<Probe>("New");
  };
  Begin();
  Frame();
  EXPECT_THAT(Entries("update:New"), ElementsAre());
  EXPECT_THAT(Entries("create:New"), ElementsAre("create:New"));
}

// ---- the order of one frame ------------------------------------------------------------------

TEST_F(SceneTest, OneFrameRunsStartsUpdatesScheduledCallsTweensThenFreesDestroyedNodes) {
  Probe* a = ProbeAt(root(), "A");
  ProbeAt(a->node(), "A1");
  Probe* b = ProbeAt(root(), "B");
  Probe* doomed = ProbeAt(root(), "Doomed");
  Begin();
  Frame();  // everything started
  Journal().clear();
  eng->scheduler().After(0.01f, a, [] { Journal().push_back("scheduled"); });
  eng->tweens().Move(a->node(), {5, 0, 0}, 0.01f, [] { Journal().push_back("tween"); });
  ProbeAt(root(), "Fresh");  // created now, so it starts in the next frame
  b->onUpdate = [&](Probe&) {
    scene().Destroy(doomed->node());
    b->onUpdate = nullptr;
  };
  Journal().clear();
  Frame(0.02f);
  EXPECT_THAT(Journal(), ElementsAre("start:Fresh", "update:A", "update:A1", "update:B", "update:Fresh", "scheduled",
                                     "tween", "freed:Doomed"));
}

// ---- tag search --------------------------------------------------------------------------------

TEST_F(SceneTest, TagSearchFindsHiddenNodesButNeverInactiveOnesOrTemplates) {
  Node* tmpl = scene().CreateTemplate("Tmpl");
  tmpl->tag = "Market";
  Node* hidden = root()->AddChild("Hidden");
  hidden->tag = "Market";
  hidden->scale = {0, 0, 0};
  Node* off = root()->AddChild("OffParent");
  off->AddChild("Off")->tag = "Tips";
  off->SetActive(false);
  Begin();
  EXPECT_EQ(scene().FindWithTag("Market"), hidden);
  EXPECT_EQ(scene().FindWithTag("Tips"), nullptr) << "a child of an inactive node is not found";
  hidden->SetActive(false);
  EXPECT_EQ(scene().FindWithTag("Market"), nullptr) << "the template must never be found";
  off->SetActive(true);
  EXPECT_EQ(scene().FindWithTag("Tips"), off->child(0));
}

TEST_F(SceneTest, TagSearchTakesTheFirstMatchDepthFirst) {
  Node* a = root()->AddChild("A");
  Node* deep = a->AddChild("Deep");
  deep->tag = "Sell";
  Node* b = root()->AddChild("B");
  b->tag = "Sell";
  EXPECT_EQ(scene().FindWithTag("Sell"), deep);
  // A search answers for the tree as it is now, whatever was found before.
  deep->SetActive(false);
  EXPECT_EQ(scene().FindWithTag("Sell"), b) << "the node found before was switched off";
  deep->SetActive(true);
  EXPECT_EQ(scene().FindWithTag("Sell"), deep) << "switched back on, it comes first again";
  Node* earlier = a->AddChild("Earlier");
  earlier->tag = "Sell";
  a->AddChild("Later")->tag = "Other";
  EXPECT_EQ(scene().FindWithTag("Sell"), deep) << "a node after it does not come first";
  deep->tag = "Renamed";
  EXPECT_EQ(scene().FindWithTag("Sell"), earlier) << "the node found before lost its tag";
  scene().Destroy(earlier);
  EXPECT_EQ(scene().FindWithTag("Sell"), b) << "the node found before was destroyed";
  EXPECT_EQ(scene().FindWithTag("Renamed"), deep);
}

// A list of components found once stays whole while membership() stays the same; every way a
// component joins or leaves the running tree changes it.
TEST_F(SceneTest, MembershipChangesWhenAComponentJoinsOrLeaves) {
  Node* a = root()->AddChild("A");
  Node* tmpl = scene().CreateTemplate("Row");
  tmpl->Add<Probe>("Row");
  Begin();
  struct Step {
    const char* what;
    std::function<void()> change;
    bool changes;
  };
  Probe* added = nullptr;
  Node* copy = nullptr;
  const Step steps[] = {
      {"nothing", [] {}, false},
      {"a component added", [&] { added = a->Add<Probe>("A"); }, true},
      {"a template copied in", [&] { copy = scene().Copy(tmpl, root()); }, true},
      {"a component removed", [&] { a->RemoveComponent(added); }, true},
      {"a node destroyed", [&] { scene().Destroy(copy); }, true},
  };
  for (const Step& step : steps) {
    const uint64_t before = scene().membership();
    step.change();
    if (step.changes)
      EXPECT_NE(scene().membership(), before) << step.what;
    else
      EXPECT_EQ(scene().membership(), before) << step.what;
  }
}

// ---- templates and copies ---------------------------------------------------------------------

TEST_F(SceneTest, CopyRemapsReferencesInsideTheTemplateAndKeepsThoseOutside) {
  Node* outside = root()->AddChild("Outside");
  Probe* outsideProbe = outside->Add<Probe>("Outside");
  Node* tmpl = scene().CreateTemplate("Row");
  tmpl->tag = "RowTag";
  tmpl->size = {200, 40};
  tmpl->scale = {0.5f, 0.5f, 1};
  Probe* rowProbe = tmpl->Add<Probe>("Row");
  Node* name = tmpl->AddChild("Name");
  name->Add<engine::Label>()->text = "<color=#FF0000>[食材不足] </color>";
  Node* buy = tmpl->AddChild("Buy");
  Probe* buyProbe = buy->Add<Probe>("Buy");
  auto* button = buy->Add<engine::Button>();
  button->Bind(rowProbe, "Add", engine::Json::array({3}));
  rowProbe->other = name;         // inside: must follow the copy
  rowProbe->peer = buyProbe;      // inside, a component
  buyProbe->other = outside;      // outside: must stay
  buyProbe->peer = outsideProbe;  // outside, a component
  Node* parent = root()->AddChild("List");
  Begin();

  Node* copy = scene().Copy(tmpl, parent);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->parent(), parent);
  EXPECT_EQ(copy->tag, "RowTag");
  EXPECT_EQ(copy->size, (engine::Vec2{200, 40}));
  EXPECT_EQ(copy->scale, (Vec3{0.5f, 0.5f, 1}));
  Probe* rowCopy = copy->Get<Probe>();
  Node* nameCopy = copy->child(0);
  Probe* buyCopy = copy->child(1)->Get<Probe>();
  ASSERT_TRUE(rowCopy && nameCopy && buyCopy);
  EXPECT_NE(rowCopy, rowProbe);
  EXPECT_EQ(rowCopy->other, nameCopy);
  EXPECT_EQ(rowCopy->peer, buyCopy);
  EXPECT_EQ(buyCopy->other, outside);
  EXPECT_EQ(buyCopy->peer, outsideProbe);
  EXPECT_EQ(nameCopy->Get<engine::Label>()->text, "<color=#FF0000>[食材不足] </color>");
  // The button of the copy drives the copy's component, not the template's.
  auto* buttonCopy = copy->child(1)->Get<engine::Button>();
  EXPECT_EQ(buttonCopy->target, rowCopy);
  ASSERT_TRUE(buttonCopy->Click());
  EXPECT_EQ(rowCopy->count, 3);
  EXPECT_EQ(rowProbe->count, 0);
  // The template itself stays detached and never ran.
  EXPECT_FALSE(tmpl->IsLive());
  EXPECT_TRUE(tmpl->IsTemplate());
  EXPECT_FALSE(rowProbe->created());
}

TEST_F(SceneTest, CopyRunsTheCreationStepBeforeReturningAndTheStartAfterTheListSetItsFields) {
  Node* tmpl = scene().CreateTemplate("Offer");
  Probe* t = tmpl->Add<Probe>("Offer");
  int32_t countSeenAtStart = -1;
  t->onStart = [&](Probe& self) { countSeenAtStart = self.count; };
  Begin();
  Node* copy = scene().Copy(tmpl, root());
  Probe* p = copy->Get<Probe>();
  EXPECT_TRUE(p->created()) << "creation step must have run inside Copy";
  EXPECT_THAT(Journal(), ElementsAre("create:Offer"));
  p->count = 42;  // what a list sets right after copying
  Frame();
  EXPECT_EQ(countSeenAtStart, 42);
}

TEST_F(SceneTest, CopyOfAnInactiveTemplateStaysUncreatedUntilActivated) {
  Node* tmpl = scene().CreateTemplate("Panel");
  tmpl->Add<Probe>("Panel");
  tmpl->SetActive(false);
  Begin();
  Node* copy = scene().Copy(tmpl, root());
  EXPECT_FALSE(copy->activeSelf());
  EXPECT_TRUE(Journal().empty());
  copy->SetActive(true);
  EXPECT_THAT(Journal(), ElementsAre("create:Panel"));
}

// ---- destroy -------------------------------------------------------------------------------------

TEST_F(SceneTest, DestroyDetachesAtOnceAndFreesAtTheEndOfTheFrame) {
  Node* list = root()->AddChild("List");
  for (const char* n : {"a", "b", "c"}) ProbeAt(list, n);
  Begin();
  Frame();
  Journal().clear();
  Node* b = list->child(1);
  scene().Destroy(b);
  EXPECT_EQ(list->childCount(), 2u);
  EXPECT_EQ(list->child(1)->name, "c");
  EXPECT_TRUE(b->IsDestroyed());
  EXPECT_THAT(Entries("freed:"), ElementsAre()) << "freed only at the end of the frame";
  Frame();
  EXPECT_THAT(Journal(), ElementsAre("update:a", "update:c", "freed:b"));
}

TEST_F(SceneTest, ComponentMayDestroyItsOwnNodeInItsUpdate) {
  Node* list = root()->AddChild("List");
  Probe* self = ProbeAt(list, "Self");
  Probe* after = ProbeAt(list, "After");
  size_t childCountSeen = 99;
  bool stillAliveAfterDestroy = false;
  self->onUpdate = [&](Probe& me) {
    scene().Destroy(me.node());
    childCountSeen = list->childCount();
    stillAliveAfterDestroy = Journal().back() != "freed:Self";
    me.count = 7;  // touching itself after destroying its node must be safe
  };
  Begin();
  Frame();
  EXPECT_EQ(childCountSeen, 1u);
  EXPECT_TRUE(stillAliveAfterDestroy);
  EXPECT_EQ(after->updates, 1) << "the sibling after it still runs this frame";
  EXPECT_THAT(Entries("freed:"), ElementsAre("freed:Self"));
  EXPECT_EQ(list->childCount(), 1u);
}

TEST_F(SceneTest, DestroyChildrenEmptiesAListAndItCanBeRefilledInTheSameFrame) {
  Node* list = root()->AddChild("List");
  Node* tmpl = scene().CreateTemplate("Entry");
  tmpl->Add<Probe>("Entry");
  Begin();
  for (int i = 0; i < 3; ++i) scene().Copy(tmpl, list);
  scene().DestroyChildren(list);
  EXPECT_EQ(list->childCount(), 0u);
  scene().Copy(tmpl, list);
  EXPECT_EQ(list->childCount(), 1u);
  Frame();
  EXPECT_EQ(Entries("freed:Entry").size(), 3u);
  EXPECT_EQ(Entries("update:Entry").size(), 1u);
}

TEST_F(SceneTest, ListRebuiltTwiceInOneFrameStartsOnlyTheSurvivingEntries) {
  Node* list = root()->AddChild("List");
  Node* tmpl = scene().CreateTemplate("Entry");
  tmpl->Add<Probe>("Entry");
  Probe* screen = ProbeAt(root(), "Screen");
  screen->onUpdate = [&](Probe& self) {
    if (self.updates != 1) return;
    for (int pass = 0; pass < 2; ++pass) {  // two refreshes in the same frame
      scene().DestroyChildren(list);
      for (int i = 0; i < 3; ++i) scene().Copy(tmpl, list)->Get<Probe>()->count = pass;
    }
  };
  Begin();
  Frame();
  EXPECT_EQ(Entries("freed:Entry").size(), 3u);
  Journal().clear();
  Frame();
  EXPECT_EQ(Entries("start:Entry").size(), 3u);
  for (size_t i = 0; i < list->childCount(); ++i) EXPECT_EQ(list->child(i)->Get<Probe>()->count, 1);
}

TEST_F(SceneTest, RemovingAComponentInItsOwnUpdateDoesNotSkipItsNeighbour) {
  Node* n = root()->AddChild("N");
  Probe* first = n->Add<Probe>("First");
  Probe* second = n->Add<Probe>("Second");
  first->onUpdate = [&](Probe& me) { me.node()->RemoveComponent(&me); };
  Begin();
  Frame();
  EXPECT_EQ(second->updates, 1);
  EXPECT_EQ(n->Get<Probe>(), second);
  EXPECT_THAT(Entries("freed:"), ElementsAre("freed:First"));
}

// ---- the walk of a tree at rest ---------------------------------------------------------------

// What one frame updates when a component rearranges the tree in its update, the same whether
// the tree had held still for frames before (and the walk had listed what to update) or had
// just changed:
//   Root ─ A (a) ─ A1 (a1)
//        ├ B (b1, b2, a label) ─ B1 (b11)
//        ├ Off (off: started, then switched off)
//        ├ Late (late: built switched off, never created)
//        └ Z (z, and loud, a probe of a subclass)
struct Rearranging {
  const char* what;
  const char* actor;  // the probe whose update does it
  std::function<void(engine::Scene&, std::map<std::string, Probe*>&)> act;
  std::vector<std::string> updated;      // in that frame
  std::vector<std::string> updatedNext;  // in the frame after
};

void PrintTo(const Rearranging& r, std::ostream* os) {
  *os << r.what;
}

class WalkAtRest : public World, public ::testing::WithParamInterface<std::tuple<Rearranging, bool>> {};

TEST_P(WalkAtRest, UpdatesWhatTheTreeWalkWouldReach) {
  const auto& [c, atRest] = GetParam();
  std::map<std::string, Probe*> p;
  auto add = [&](Node* n, const std::string& name) { p[name] = n->Add<Probe>(name); };
  Node* a = root()->AddChild("A");
  add(a, "a");
  add(a->AddChild("A1"), "a1");
  Node* b = root()->AddChild("B");
  add(b, "b1");
  add(b, "b2");
  b->Add<engine::Label>();
  add(b->AddChild("B1"), "b11");
  Node* off = root()->AddChild("Off");
  add(off, "off");
  Node* late = root()->AddChild("Late");
  add(late, "late");
  late->SetActive(false);
  Node* z = root()->AddChild("Z");
  add(z, "z");
  p["loud"] = z->Add<LoudProbe>("loud");
  Begin();
  Frame();
  off->SetActive(false);
  for (int i = 0; i < 3; ++i) Frame();
  if (!atRest) scene().Destroy(root()->AddChild("Passing"));
  bool done = false;
  p[c.actor]->onUpdate = [&](Probe&) {
    if (!std::exchange(done, true)) c.act(scene(), p);
  };
  Journal().clear();
  Frame();
  EXPECT_EQ(Entries("update:"), c.updated) << c.what;
  Journal().clear();
  Frame();
  EXPECT_EQ(Entries("update:"), c.updatedNext) << c.what << ", the frame after";
}

std::vector<std::string> Updates(std::initializer_list<const char*> names) {
  std::vector<std::string> out;
  for (const char* n : names) out.push_back(std::string("update:") + n);
  return out;
}

const Rearranging kRearrangings[] = {
    {"nothing", "a", [](auto&, auto&) {}, Updates({"a", "a1", "b1", "b2", "b11", "z", "loud"}),
     Updates({"a", "a1", "b1", "b2", "b11", "z", "loud"})},
    {"a node ahead switched off", "a", [](auto&, auto& p) { p["b1"]->node()->SetActive(false); },
     Updates({"a", "a1", "z", "loud"}), Updates({"a", "a1", "z", "loud"})},
    {"a node ahead switched on", "a", [](auto&, auto& p) { p["off"]->node()->SetActive(true); },
     Updates({"a", "a1", "b1", "b2", "b11", "off", "z", "loud"}),
     Updates({"a", "a1", "b1", "b2", "b11", "off", "z", "loud"})},
    {"a node never made switched on", "a", [](auto&, auto& p) { p["late"]->node()->SetActive(true); },
     Updates({"a", "a1", "b1", "b2", "b11", "z", "loud"}),
     Updates({"a", "a1", "b1", "b2", "b11", "late", "z", "loud"})},
    {"its own node switched off", "a", [](auto&, auto& p) { p["a"]->node()->SetActive(false); },
     Updates({"a", "b1", "b2", "b11", "z", "loud"}), Updates({"b1", "b2", "b11", "z", "loud"})},
    {"its own node destroyed", "b1", [](auto& scene, auto& p) { scene.Destroy(p["b1"]->node()); },
     Updates({"a", "a1", "b1", "z", "loud"}), Updates({"a", "a1", "z", "loud"})},
    {"a node behind destroyed", "z", [](auto& scene, auto& p) { scene.Destroy(p["a"]->node()); },
     Updates({"a", "a1", "b1", "b2", "b11", "z", "loud"}), Updates({"b1", "b2", "b11", "z", "loud"})},
    {"its neighbour removed", "b1", [](auto&, auto& p) { p["b1"]->node()->RemoveComponent(p["b2"]); },
     Updates({"a", "a1", "b1", "b11", "z", "loud"}), Updates({"a", "a1", "b1", "b11", "z", "loud"})},
    {"itself removed", "b1", [](auto&, auto& p) { p["b1"]->node()->RemoveComponent(p["b1"]); },
     Updates({"a", "a1", "b1", "b2", "b11", "z", "loud"}), Updates({"a", "a1", "b2", "b11", "z", "loud"})},
    {"a component and a node added ahead", "a",
     [](auto&, auto& p) {
       p["b1"]->node()->template Add<Probe>("new");
       p["z"]->node()->AddChild("Z1")->template Add<Probe>("z1");
     },
     Updates({"a", "a1", "b1", "b2", "b11", "z", "loud"}),
     Updates({"a", "a1", "b1", "b2", "new", "b11", "z", "loud", "z1"})},
    {"a component ahead put to sleep", "a", [](auto&, auto& p) { p["b2"]->Sleep(); },
     Updates({"a", "a1", "b1", "b11", "z", "loud"}), Updates({"a", "a1", "b1", "b11", "z", "loud"})},
    {"itself put to sleep", "b1", [](auto&, auto& p) { p["b1"]->Sleep(); },
     Updates({"a", "a1", "b1", "b2", "b11", "z", "loud"}), Updates({"a", "a1", "b2", "b11", "z", "loud"})},
    {"a component ahead put to sleep and a node added", "a",
     [](auto&, auto& p) {
       p["b11"]->Sleep();
       p["z"]->node()->AddChild("Z1")->template Add<Probe>("z1");
     },
     Updates({"a", "a1", "b1", "b2", "z", "loud"}), Updates({"a", "a1", "b1", "b2", "z", "loud", "z1"})},
};

INSTANTIATE_TEST_SUITE_P(SceneTest, WalkAtRest,
                         ::testing::Combine(::testing::ValuesIn(kRearrangings), ::testing::Bool()),
                         [](const auto& info) {
                           std::string name = std::get<0>(info.param).what;
                           for (char& ch : name)
                             if (ch == ' ') ch = '_';
                           return name + (std::get<1>(info.param) ? "_AtRest" : "_JustChanged");
                         });

TEST_F(SceneTest, ASleepingComponentIsPassedByUntilWokenInTreeOrder) {
  Probe* early = ProbeAt(root(), "early");
  Probe* sleeper = ProbeAt(root(), "sleeper");
  Probe* late = ProbeAt(root(), "late");
  Begin();
  Frame();
  sleeper->Sleep();
  EXPECT_TRUE(sleeper->sleeping());
  Journal().clear();
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(Entries("update:"), Updates({"early", "late", "early", "late", "early", "late"}));

  // Woken by a component the walk meets before it: updated in the same frame.
  early->onUpdate = [&](Probe&) { sleeper->Wake(); };
  Journal().clear();
  Frame();
  EXPECT_EQ(Entries("update:"), Updates({"early", "sleeper", "late"}));
  // Put to sleep and woken by one it meets after it: the change shows in the next frame.
  early->onUpdate = nullptr;
  sleeper->Sleep();
  late->onUpdate = [&](Probe&) { sleeper->Wake(); };
  Journal().clear();
  Frame();
  Frame();
  EXPECT_EQ(Entries("update:"), Updates({"early", "late", "early", "sleeper", "late"}));

  // Asleep through a switch off and on, and through a rearranged tree; a copy starts awake.
  late->onUpdate = nullptr;
  sleeper->Sleep();
  sleeper->node()->SetActive(false);
  Frame();
  sleeper->node()->SetActive(true);
  Node* copy = scene().Copy(sleeper->node(), root());
  Journal().clear();
  Frame();
  Frame();
  EXPECT_EQ(Entries("update:"), Updates({"early", "late", "sleeper", "early", "late", "sleeper"})) << "only the copy";
  EXPECT_TRUE(sleeper->sleeping());
  EXPECT_FALSE(copy->Get<Probe>()->sleeping());
}

// A component that sleeps until a key, a change to the records, to the arrangement or to the
// game's state runs once when the first of them comes, and for nothing else; freed, it is woken
// by nothing.
TEST_F(SceneTest, ASleeperUntilAKeyRecordsTheTreeOrTheStateRunsOnceForItsOwnEventOnly) {
  using Until = engine::Component::Until;
  struct Event {
    Until until;
    const char* what;
    std::function<void()> happen;
  };
  int32_t records = 0;
  // The game's watch: a number it compares with what it saw at the last frame start.
  int32_t state = 0, seen = 0;
  eng->WatchState([&] { return std::exchange(seen, state) != state; });
  const Event events[] = {
      {Until::KeyDown, "a key", [&] { eng->input().Press("Escape"); }},
      {Until::RecordsChange, "a record", [&] { eng->prefs().SetInt("Record", ++records); }},
      {Until::TreeChange, "a node added", [&] { root()->AddChild("Passing"); }},
      {Until::StateChange, "a change of state", [&] { ++state; }},
  };
  for (const Event& mine : events) {
    Probe* sleeper = ProbeAt(root(), std::string("sleeper ") + mine.what);
    Probe* doomed = ProbeAt(root(), std::string("doomed ") + mine.what);
    if (!scene().begun()) Begin();
    for (Probe* p : {sleeper, doomed}) p->onUpdate = [&mine](Probe& self) { self.Sleep(mine.until); };
    Frame();
    Frame();
    scene().Destroy(doomed->node());  // a change to the tree itself
    Frame();                          // freed now: what wakes its kind must not reach it
    const int32_t asleep = sleeper->updates;
    EXPECT_TRUE(sleeper->sleeping()) << mine.what;
    for (const Event& other : events) {
      if (other.until == mine.until) continue;
      other.happen();
      Frame();
      Frame();
      EXPECT_EQ(sleeper->updates, asleep) << "asleep until " << mine.what << ", through " << other.what;
    }
    mine.happen();
    Frame();
    Frame();
    EXPECT_EQ(sleeper->updates, asleep + 1) << mine.what << " wakes it for one update";
    EXPECT_TRUE(sleeper->sleeping()) << "and it sleeps again after " << mine.what;
    sleeper->onUpdate = nullptr;
    scene().Destroy(sleeper->node());
    Frame();
  }
}

// Asleep until a key and until a change of state, a component wakes for whichever comes first,
// and once only when both come in one frame; a change made by an update wakes it at the next
// frame start, and the watch is asked once a frame.
TEST_F(SceneTest, ASleeperUntilTwoThingsWakesForEitherOnce) {
  using Until = engine::Component::Until;
  Probe* changer = ProbeAt(root(), "changer");
  Probe* p = ProbeAt(root(), "P");
  int32_t state = 0, seen = 0, asked = 0;
  eng->WatchState([&] {
    ++asked;
    return std::exchange(seen, state) != state;
  });
  Begin();
  p->onUpdate = [](Probe& self) {
    self.Sleep(Until::KeyDown);
    self.Sleep(Until::StateChange);
  };
  Frame();
  Frame();
  const int32_t asleep = p->updates;
  asked = 0;
  const std::pair<const char*, std::function<void()>> wakes[] = {
      {"a key", [&] { eng->input().Press("Escape"); }},
      {"a change of state", [&] { ++state; }},
      {"both",
       [&] {
         ++state;
         eng->input().Press("Escape");
       }},
  };
  int32_t expected = asleep;
  for (const auto& [what, happen] : wakes) {
    happen();
    Frame();
    Frame();
    EXPECT_EQ(p->updates, ++expected) << what;
    EXPECT_TRUE(p->sleeping()) << what;
  }
  EXPECT_EQ(asked, 6);
  // Changed by an update that runs before it: not in that frame, in the next one.
  bool once = true;
  changer->onUpdate = [&](Probe&) { state += std::exchange(once, false) ? 1 : 0; };
  Frame();
  EXPECT_EQ(p->updates, expected) << "the frame of the change";
  Frame();
  EXPECT_EQ(p->updates, expected + 1) << "the frame after it";
}

// The console's call or field write gives a component work: asleep, it wakes for it.
TEST_F(SceneTest, TheConsoleWakesTheComponentItCallsOrSetsAFieldOf) {
  Probe* p = ProbeAt(root(), "P");
  Begin();
  engine::Console console(*eng);
  for (const char* line : {"call Probe Add 1", "set Probe.factor 2"}) {
    p->Sleep(engine::Component::Until::RecordsChange);
    Frame();
    const int32_t asleep = p->updates;
    EXPECT_EQ(engine::Json::parse(console.Handle(line))["ok"], true) << line;
    Frame();
    EXPECT_EQ(p->updates, asleep + 1) << line;
    EXPECT_FALSE(p->sleeping()) << line;
  }
  EXPECT_EQ(p->count, 1);
  EXPECT_FLOAT_EQ(p->factor, 2);
}

// ---- pause -----------------------------------------------------------------------------------

TEST_F(SceneTest, PauseAndResumeReachEveryRunningComponent) {
  ProbeAt(root(), "A");
  Node* hidden = root()->AddChild("Hidden");
  hidden->scale = {0, 0, 0};
  hidden->Add<Probe>("Hidden");
  Node* off = root()->AddChild("Off");
  off->Add<Probe>("Off");
  off->SetActive(false);
  Begin();
  Frame();
  Journal().clear();
  eng->NotifyPause(true);
  EXPECT_TRUE(eng->inBackground());
  eng->NotifyPause(false);
  EXPECT_FALSE(eng->inBackground());
  EXPECT_THAT(Journal(), ElementsAre("pause:A:1", "pause:Hidden:1", "pause:A:0", "pause:Hidden:0"));
}

}  // namespace
}  // namespace enginetest
