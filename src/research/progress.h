#pragma once
#include "engine/component.h"

// A timed fill bar: `time` grows with the frame time while the bar's node is active, until it
// reaches `createTime`. Owners read and reset `time` themselves and decide what "full" means.
class Progress : public engine::Component {
  ENGINE_COMPONENT(Progress)
 public:
  engine::Node* full = nullptr;  // image whose fill fraction shows time / createTime
  float time = 0;
  float createTime = 0;
  bool stop = false;

  void Update(float dt) override;
  void Refresh();

  static void Reflect(engine::TypeBuilder<Progress>& t);
};
