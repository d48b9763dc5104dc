#pragma once
// Small scenes for the engine tests: a component that writes every life-cycle step it sees into
// a shared journal, and an engine whose scene the test builds by hand.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace enginetest {

// What happened, in order: "create:A", "start:A", "update:A", "pause:A:1", "click:A",
// "freed:A", plus whatever the test's own hooks add.
inline std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}

class Probe : public engine::Component {
  ENGINE_COMPONENT(Probe)
 public:
  explicit Probe(std::string name = "") : label(std::move(name)) {}
  ~Probe() override { Journal().push_back("freed:" + label); }

  std::string label;
  engine::Node* other = nullptr;  // a node reference the copy test remaps
  Probe* peer = nullptr;          // a component reference the copy test remaps
  int32_t count = 0;
  float factor = 1;
  float lastDt = -1;
  int32_t updates = 0;
  // Test hooks; a copy keeps them.
  std::function<void(Probe&)> onCreate, onStart, onUpdate;

  void OnCreate() override {
    Journal().push_back("create:" + label);
    if (onCreate) onCreate(*this);
  }
  void OnStart() override {
    Journal().push_back("start:" + label);
    if (onStart) onStart(*this);
  }
  void Update(float dt) override {
    lastDt = dt;
    ++updates;
    Journal().push_back("update:" + label);
    if (onUpdate) onUpdate(*this);
  }
  void OnPause(bool paused) override { Journal().push_back("pause:" + label + ":" + (paused ? "1" : "0")); }
  void OnClick() override { Journal().push_back("click:" + label); }

  void Add(int32_t n) { count += n; }
  int32_t Scaled(int32_t n, float k) { return static_cast<int32_t>(static_cast<float>(n) * k); }
  std::string Greet(std::string who, bool loud) { return (loud ? "HELLO " : "hello ") + who; }

  static void Reflect(engine::TypeBuilder<Probe>& t) {
    t.field("label", &Probe::label)
        .field("other", &Probe::other)
        .field("peer", &Probe::peer)
        .field("count", &Probe::count)
        .field("factor", &Probe::factor)
        .op("Add", &Probe::Add)
        .op("Scaled", &Probe::Scaled)
        .op("Greet", &Probe::Greet);
  }
};

// Entries of the journal that start with `prefix`, in order.
inline std::vector<std::string> Entries(const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& e : Journal())
    if (e.rfind(prefix, 0) == 0) out.push_back(e);
  return out;
}

// An engine with an in-memory preference store; the test builds its nodes under root() and
// then calls Begin(), as a scene builder would.
class World : public ::testing::Test {
 protected:
  World() { Journal().clear(); }
  ~World() override {
    eng.reset();
    Journal().clear();
  }
  engine::Scene& scene() { return eng->scene(); }
  engine::Node* root() { return eng->scene().root(); }
  void Begin() { eng->scene().Begin(); }
  void Frame(float dt = 1.0f / 60.0f) { eng->Frame(dt); }
  Probe* ProbeAt(engine::Node* parent, const std::string& name) { return parent->AddChild(name)->Add<Probe>(name); }

  std::unique_ptr<engine::Engine> eng = std::make_unique<engine::Engine>();
};

}  // namespace enginetest
