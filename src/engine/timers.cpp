/*
 * Keeps two lists of pending work on game time: delayed calls and tweens that move node properties
 * toward a target. A delayed call gets an absolute due time from the last time the scheduler was
 * given, and runs in the first RunDue that reaches it. Tweens hold node ids rather than pointers,
 * so each Advance looks the node up again before writing to it. Both take callbacks out of their
 * lists before running them, so a callback may add new work.
 */
#include "engine/timers.h"

#include <algorithm>

#include "engine/component.h"
#include "engine/scene.h"

namespace engine {

void Scheduler::After(float delaySeconds, Component* owner, std::function<void()> fn) {
  // The serial is read while the owner is at hand; RunDue later passes it to IsAlive with the
  // pointer, without dereferencing the owner itself.
  calls_.push_back(
      {now_ + static_cast<double>(delaySeconds), ++counter_, owner, owner ? owner->serial() : 0, std::move(fn)});
}

void Scheduler::RunDue(double now, const Scene& scene) {
  now_ = now;
  std::vector<Call> due;
  auto split = std::stable_partition(calls_.begin(), calls_.end(), [&](const Call& c) { return c.due > now; });
  due.assign(std::make_move_iterator(split), std::make_move_iterator(calls_.end()));
  calls_.erase(split, calls_.end());
  // Equal due times fall back to the order of the After calls, since std::sort alone does not keep
  // it.
  std::sort(due.begin(), due.end(),
            [](const Call& a, const Call& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
  for (Call& c : due) {
    // A call without an owner always runs. The check comes right before each call because an
    // earlier one in this batch may have destroyed the owner.
    if (c.owner && !scene.IsAlive(c.owner, c.ownerSerial)) continue;
    c.fn();
  }
}

float ApplyEase(Ease ease, float t) {
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::OutQuad:
      return 1 - (1 - t) * (1 - t);
    case Ease::OutCubic: {
      float u = 1 - t;
      return 1 - u * u * u;
    }
    case Ease::InOutQuad:
      return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::OutBack: {
      const float c1 = 1.70158f, c3 = c1 + 1;
      float u = t - 1;
      // Overshoots before settling: t = 0 gives 0, t = 0.5 gives about 1.088, t = 1 gives 1.
      return 1 + c3 * u * u * u + c1 * u * u;
    }
  }
  return t;
}

void Tweens::Start(Node* node, Prop prop, Vec3 to, float seconds, std::function<void()> done, Ease ease) {
  if (!node) return;
  Vec3 from = prop == Prop::Scale      ? node->scale.get()
              : prop == Prop::Position ? node->position.get()
                                       : Vec3{0, 0, node->rotationZ};
  // A negative duration becomes zero, which reaches its target on the next Advance, not here.
  tweens_.push_back({node->id(), prop, from, to, std::max(seconds, 0.0f), 0.0f, ease, std::move(done)});
}

void Tweens::Scale(Node* node, Vec3 to, float seconds, std::function<void()> done, Ease ease) {
  Start(node, Prop::Scale, to, seconds, std::move(done), ease);
}
void Tweens::Move(Node* node, Vec3 toLocal, float seconds, std::function<void()> done, Ease ease) {
  Start(node, Prop::Position, toLocal, seconds, std::move(done), ease);
}
void Tweens::Rotate(Node* node, float toDegrees, float seconds, std::function<void()> done, Ease ease) {
  Start(node, Prop::Rotation, {0, 0, toDegrees}, seconds, std::move(done), ease);
}

const Tweens::Tween* Tweens::LastScale(const Node* node) const {
  if (!node) return nullptr;
  // Tweens run in the order they were made, so the latest one on the node has the last word.
  for (auto it = tweens_.rbegin(); it != tweens_.rend(); ++it)
    if (it->nodeId == node->id() && it->prop == Prop::Scale) return &*it;
  return nullptr;
}

bool Tweens::ShrinkingToZero(const Node* node) const {
  const Tween* t = LastScale(node);
  // Only x and y count; a target with nonzero z still qualifies.
  return t && t->to.x == 0 && t->to.y == 0;
}

bool Tweens::Scaling(const Node* node) const {
  return LastScale(node) != nullptr;
}

void Tweens::Advance(float dt, const Scene& scene) {
  std::vector<Tween> current;
  current.swap(tweens_);
  std::vector<std::function<void()>> finished;
  std::vector<Tween> survivors;
  survivors.reserve(current.size());
  for (Tween& tw : current) {
    Node* node = scene.LiveNode(tw.nodeId);
    if (!node) continue;  // its node was destroyed: the tween and its completion go with it
    tw.elapsed += dt;
    // The zero test also avoids dividing by zero. With duration 2 and elapsed 2.5, t is capped at
    // 1.
    float t = tw.duration <= 0 ? 1.0f : std::min(tw.elapsed / tw.duration, 1.0f);
    float k = t >= 1.0f ? 1.0f : ApplyEase(tw.ease, t);
    Vec3 v = tw.from + (tw.to - tw.from) * k;
    switch (tw.prop) {
      case Prop::Scale:
        node->scale = v;
        break;
      case Prop::Position:
        node->position = v;
        break;
      case Prop::Rotation:
        node->rotationZ = v.z;
        break;
    }
    if (t >= 1.0f) {
      if (tw.done) finished.push_back(std::move(tw.done));
    } else {
      survivors.push_back(std::move(tw));
    }
  }
  // Completions run after every tween has moved; tweens they start join the list for the next frame.
  tweens_.swap(survivors);
  for (auto& fn : finished) fn();
}

}  // namespace engine
