// One frame of a scene the size of the game's: 500 nodes, 100 of them with a running component.
// The frame loop itself must leave the game's own work nearly all of a 60 Hz frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/engine.h"

namespace {

class Ticker : public engine::Component {
  ENGINE_COMPONENT(Ticker)
 public:
  float time = 0;
  float cycle = 5;
  int32_t sales = 0;
  void Update(float dt) override {
    time += dt;
    if (time >= cycle) {
      time = 0;
      ++sales;
    }
  }
  static void Reflect(engine::TypeBuilder<Ticker>& t) { t.field("time", &Ticker::time).field("sales", &Ticker::sales); }
};

// 500 nodes (the root included) in a tree of fan-out four, a ticker on every fifth one.
void Build(engine::Engine& eng) {
  std::vector<engine::Node*> all{eng.scene().root()};
  for (int i = 1; i < 500; ++i) {
    engine::Node* n = all[static_cast<size_t>(i - 1) / 4]->AddChild("Node");
    all.push_back(n);
    if (i % 5 == 4) n->Add<Ticker>()->cycle = 1.0f + static_cast<float>(i % 7);
  }
  eng.scene().Begin();
  eng.Frame(1.0f / 60);  // start steps out of the way
}

void BM_Frame(benchmark::State& state) {
  engine::Engine eng;
  Build(eng);
  size_t nodeCount = 0, componentCount = 0;
  eng.scene().ForEachNode([&](engine::Node* n) {
    ++nodeCount;
    componentCount += n->components().size();
  });
  for (auto _ : state) eng.Frame(1.0f / 60);
  state.counters["nodes"] = static_cast<double>(nodeCount);
  state.counters["components"] = static_cast<double>(componentCount);
}
BENCHMARK(BM_Frame);

}  // namespace
