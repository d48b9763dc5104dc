/*
 * Adds frame time to a timer and shows it as a fill fraction; the step that crosses createTime may
 * overshoot it, and stop turns true on the following Update.
 */
#include "research/progress.h"

#include "engine/ui.h"

void Progress::Update(float dt) {
  stop = time >= createTime;
  if (stop) return;  // full: the bar stays full and keeps its time
  time += dt;
  Refresh();
}

void Progress::Refresh() {
  if (!full) return;
  // A createTime of zero or less shows a full bar instead of dividing by zero.
  if (auto* img = full->Get<engine::Image>()) img->fillAmount = createTime > 0 ? time / createTime : 1.0f;
}

void Progress::Reflect(engine::TypeBuilder<Progress>& t) {
  t.field("full", &Progress::full)
      .field("time", &Progress::time)
      .field("createTime", &Progress::createTime)
      .field("stop", &Progress::stop)
      .op("Refresh", &Progress::Refresh);
}
