#pragma once
// Deferred work on scaled game time: calls after a delay, and tweens of node transforms.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/math.h"

namespace engine {

class Component;
class Node;
class Scene;

// Calls that run once after a delay in scaled seconds. Several may be pending; none is ever
// cancelled, but a call whose owner component has gone is dropped when it falls due.
class Scheduler {
 public:
  void After(float delaySeconds, Component* owner, std::function<void()> fn);
  // Runs every call due at `now` (scaled seconds since start), earliest first; calls added
  // meanwhile wait for the next frame.
  void RunDue(double now, const Scene& scene);
  size_t pending() const { return calls_.size(); }
  void Clear() { calls_.clear(); }
  void SetNow(double now) { now_ = now; }

 private:
  struct Call {
    double due;
    uint64_t order;
    Component* owner;
    uint64_t ownerSerial;
    std::function<void()> fn;
  };
  std::vector<Call> calls_;
  double now_ = 0;
  uint64_t counter_ = 0;
};

enum class Ease { Linear, OutQuad, OutCubic, InOutQuad, OutBack };

// Tweens animate a node's scale, position or z rotation from its value when the tween is made
// to a target, over scaled time, then call back. A rotation turns through the whole angle
// (3600 degrees is ten turns), never the shortest way.
class Tweens {
 public:
  void Scale(Node* node, Vec3 to, float seconds, std::function<void()> done = {}, Ease ease = Ease::Linear);
  void Move(Node* node, Vec3 toLocal, float seconds, std::function<void()> done = {}, Ease ease = Ease::Linear);
  void Rotate(Node* node, float toDegrees, float seconds, std::function<void()> done = {}, Ease ease = Ease::Linear);
  // Advances every tween by dt; tweens started by a completion begin on the next frame.
  void Advance(float dt, const Scene& scene);
  size_t running() const { return tweens_.size(); }
  // Whether a scale tween is taking `node` to zero: a panel on its way out.
  bool ShrinkingToZero(const Node* node) const;
  // Whether a scale tween is running on `node`: a panel on its way in or out.
  bool Scaling(const Node* node) const;
  void Clear() { tweens_.clear(); }

 private:
  enum class Prop { Scale, Position, Rotation };
  struct Tween {
    uint64_t nodeId;
    Prop prop;
    Vec3 from, to;
    float duration, elapsed;
    Ease ease;
    std::function<void()> done;
  };
  void Start(Node* node, Prop prop, Vec3 to, float seconds, std::function<void()> done, Ease ease);
  // The latest scale tween on `node`, which has the last word on its scale; null if none.
  const Tween* LastScale(const Node* node) const;
  std::vector<Tween> tweens_;
};

float ApplyEase(Ease ease, float t);

}  // namespace engine
