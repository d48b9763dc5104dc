#include "calendar/sleep_controller.h"

#include <algorithm>

#include "engine/engine.h"
#include "persistence/save_and_reload.h"
#include "state/player_attribute.h"

namespace calendar {

AwaySnapshot TakeSnapshot(const PlayerAttribute& pa) {
  AwaySnapshot s;
  s.money = pa.money;
  for (auto [id, count] : pa.mealsCount) s.sales += count;
  s.day = pa.day;
  return s;
}

std::string AwaySummaryText(const AwaySnapshot& before, const AwaySnapshot& after) {
  const int64_t earned = after.money - before.money;
  // The summary never shows negative sales, whatever a damaged save brought back.
  const int64_t sold = std::max<int64_t>(after.sales - before.sales, 0);
  const int64_t days = std::max<int64_t>(after.day - before.day, 0);
  std::string money = earned >= 0 ? "赚了" + std::to_string(earned) + "元" : "花了" + std::to_string(-earned) + "元";
  return "离开期间：" + money + "，卖出" + std::to_string(sold) + "份，过了" + std::to_string(days) + "天";
}

bool AwaySummaryWorthShowing(int64_t replayedSeconds, const AwaySnapshot& before, const AwaySnapshot& after) {
  return replayedSeconds >= kAwaySummaryMinSeconds || after.money > before.money || after.sales > before.sales;
}

}  // namespace calendar

namespace {
constexpr float kPanelSeconds = 0.3f;

// A game is under way once the menu has started or restored one: from then on it is saved.
bool GameUnderWay(engine::Engine& e) {
  engine::Node* canvas = e.scene().FindWithTag("Canvas");
  const auto* save = canvas ? canvas->Get<SaveAndReload>() : nullptr;
  return save && save->saveCycle;
}
}  // namespace

void SleepController::OnCreate() {
  engine().screenSleepTimeout = -1;
}

void SleepController::Update(float) {
  engine::Input& in = engine().input();
  engine::Time& t = engine().time();
  if (in.GetKeyDown('0')) t.timeScale = 0;
  if (in.GetKeyDown('1')) t.timeScale = 6;
  if (in.GetKeyDown('2')) t.timeScale = 60;
  if (in.GetKeyDown('3')) t.timeScale = 600;
  if (in.GetKeyDown('4')) engine().log().Info(std::to_string(engine().clock().NowUnixSeconds()));
  if (in.GetKeyDown('5')) t.timeScale = 60000;
  if (in.GetKeyDown('6')) t.timeScale = 600000;
  Sleep(Until::KeyDown);
}

void SleepController::OnPause(bool paused) {
  engine::Engine& e = engine();
  if (paused) {
    // A game the player paused was not running while the window was away: nothing to replay.
    time1 = e.time().paused ? 0 : e.clock().NowUnixSeconds();
    e.log().Info(std::to_string(time1));
    return;
  }
  time2 = e.clock().NowUnixSeconds();
  if (time1 <= 0) return;
  ReplayAbsence(time1, time2);
}

void SleepController::ReplayAbsence(int64_t left, int64_t back) {
  engine::Engine& e = engine();
  // Compared before subtracting: a clock set back across its whole range would overflow.
  const int64_t delay = back <= left ? 0 : std::min(back - left, kMaxCatchUpSeconds);
  if (Guaji) Guaji->SetActive(true);
  e.time().timeScale = kCatchUpScale;
  // A second return during a catch-up keeps the first moment: the summary covers the whole
  // replay. A clock set back gives no absence to sum up, and the menu's blank state has no
  // earnings: a game started or restored during that replay is not compared with it.
  if (!awayPending_ && delay > 0 && GameUnderWay(e)) {
    awayPending_ = true;
    awayStart_ = e.time().time;
    before_ = calendar::TakeSnapshot(*PlayerAttribute::getInstance());
  }
  e.scheduler().After(static_cast<float>(delay), this, [this] { RealTimeScale(); });
}

void SleepController::RealTimeScale() {
  engine().time().timeScale = 1;
  if (Guaji) Guaji->SetActive(false);
  if (!awayPending_) return;
  awayPending_ = false;
  const calendar::AwaySnapshot after = calendar::TakeSnapshot(*PlayerAttribute::getInstance());
  // The game time the catch-up actually replayed: a second return may have ended it early.
  const auto replayed = static_cast<int64_t>(engine().time().time - awayStart_);
  if (!calendar::AwaySummaryWorthShowing(replayed, before_, after)) return;
  if (AwaySummaryText)
    if (auto* label = AwaySummaryText->Get<engine::Label>()) label->text = calendar::AwaySummaryText(before_, after);
  engine().tweens().Scale(AwaySummary, {1, 1, 1}, kPanelSeconds);
}

void SleepController::HideAwaySummary() {
  engine().tweens().Scale(AwaySummary, {0, 0, 0}, kPanelSeconds);
}

void SleepController::Reflect(engine::TypeBuilder<SleepController>& t) {
  t.field("Guaji", &SleepController::Guaji)
      .field("AwaySummary", &SleepController::AwaySummary)
      .field("AwaySummaryText", &SleepController::AwaySummaryText)
      .op("RealTimeScale", &SleepController::RealTimeScale)
      .op("HideAwaySummary", &SleepController::HideAwaySummary);
}
