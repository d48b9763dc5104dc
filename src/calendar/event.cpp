#include "calendar/event.h"

#include <algorithm>
#include <limits>

#include "data/tables.h"
#include "engine/engine.h"
#include "engine/numbers.h"
#include "research/progress.h"
#include "stall/stall_buffs.h"
#include "state/player_attribute.h"

namespace calendar {

int32_t PickEvent(const std::vector<std::pair<int32_t, int32_t>>& idWeights, int64_t d) {
  int64_t total = 0;
  for (const auto& [id, weight] : idWeights) {
    total += weight;
    if (total >= d) return id;
  }
  return 0;
}

}  // namespace calendar

namespace {
constexpr float kPanelSeconds = 0.3f;

using engine::SetText;
}  // namespace

void Event::Singletons() {
  if (!_loadEventlData) _loadEventlData = LoadEventlData::getInstance();
  if (!_playerAttribute) _playerAttribute = PlayerAttribute::getInstance();
}

void Event::OnCreate() {
  Singletons();
}

::Progress* Event::Bar() const {
  return Progress ? Progress->Get<::Progress>() : nullptr;
}

void Event::Update(float dt) {
  if (time > 0) {
    time -= dt;
    RefreshTips();
  }
  // Only a shown bar ends an event: a hidden bar with a full time of 0 would otherwise end
  // "the event" again in every frame and re-evaluate every stall each time.
  if (::Progress* bar = Bar(); bar && Progress->activeSelf() && bar->time >= bar->createTime) DeleteBuff();
  if (engine().input().GetKeyDown('O')) GetBuff();
  if (engine().input().GetKeyDown('P')) eventId = 0;
}

void Event::GetBuff() {
  Singletons();
  engine::Engine& e = engine();
  const int32_t r = e.random().Range(1, 101);
  if (r < eventPro) {
    std::vector<std::pair<int32_t, int32_t>> idWeights;
    int64_t sum = 0;
    for (auto [id, rec] : _loadEventlData->dbDictionary) {
      idWeights.emplace_back(id, rec.weight);
      sum += rec.weight;
    }
    if (!idWeights.empty()) {
      // d runs over 0..S, both ends included; the bound is kept inside the random range's type.
      const int64_t hi = std::clamp<int64_t>(sum + 1, 0, std::numeric_limits<int32_t>::max());
      const int32_t d = e.random().Range(0, static_cast<int32_t>(hi));
      if (int32_t picked = calendar::PickEvent(idWeights, d); picked != 0) eventId = picked;
    }
  }
  if (eventId == 0) return;

  const LoadEventlData::EventData* ev = _loadEventlData->Find(eventId);
  if (!ev) return;
  e.log().Info("条件是" + std::to_string(ev->condition));
  // A drawn event whose meal the player lacks stays pending: it keeps its id (and so its buff
  // at the next evaluation) but is not announced until a later draw finds the meal owned.
  if (ev->condition != 0 && !_playerAttribute->meals.contains(ev->condition)) return;

  SetText(EventPanelDesc, ev->desc);
  e.tweens().Scale(EventPanel, {1, 1, 1}, kPanelSeconds);
  RefreshIcon();
  e.tweens().Scale(EventIcon, {1, 1, 1}, kPanelSeconds);
  if (Progress) Progress->SetActive(true);
  if (::Progress* bar = Bar()) {
    bar->createTime = static_cast<float>(ev->duration);
    bar->time = 0;
    bar->Refresh();
  }
  time = static_cast<float>(panelShowDuration);
  AddBuff();
  e.scheduler().After(static_cast<float>(panelShowDuration), this, [this] { HideEventPanel(); });
}

void Event::AddBuff() {
  stall::RefreshStallBuffs(engine(), Sell);
}

void Event::DeleteBuff() {
  eventId = 0;
  engine().tweens().Scale(EventIcon, {0, 0, 0}, kPanelSeconds);
  if (::Progress* bar = Bar()) {
    bar->time = 0;
    bar->Refresh();
  }
  if (Progress) Progress->SetActive(false);
  stall::RefreshStallBuffs(engine(), Sell);
}

void Event::RefreshTips() {
  // The countdown reads whole seconds; the last frame may overshoot below zero, which still
  // reads 0 rather than a negative count on the closing panel.
  const int32_t seconds = std::max(engine::SatTrunc(time), 0);
  SetText(EventPanelTips, std::to_string(seconds) + "秒后自动关闭");
}

void Event::RefreshIcon() {
  Singletons();
  if (eventId == 0) return;
  const LoadEventlData::EventData* ev = _loadEventlData->Find(eventId);
  if (!ev) return;
  if (ev->type == 1) SetText(EventIconText, "↑");
  if (ev->type == 2) SetText(EventIconText, "↓");
}

void Event::HideEventPanel() {
  engine().tweens().Scale(EventPanel, {0, 0, 0}, kPanelSeconds);
}

void Event::ShowEventDisplayPanel() {
  Singletons();
  // The icon stays up after the debug key P clears the id; with no event there is nothing to
  // describe, so the panel stays shut.
  const LoadEventlData::EventData* ev = eventId != 0 ? _loadEventlData->Find(eventId) : nullptr;
  if (!ev) {
    engine().log().Error("ShowEventDisplayPanel: no current event");
    return;
  }
  SetText(EventDisplayDesc, ev->desc);
  engine().tweens().Scale(EventDisplayPanel, {1, 1, 1}, kPanelSeconds);
}

void Event::HideEventDisplayPanel() {
  engine().tweens().Scale(EventDisplayPanel, {0, 0, 0}, kPanelSeconds);
}

void Event::Reflect(engine::TypeBuilder<Event>& t) {
  t.field("eventId", &Event::eventId)
      .field("Meals", &Event::Meals)
      .field("Sell", &Event::Sell)
      .field("EventPanel", &Event::EventPanel)
      .field("EventPanelDesc", &Event::EventPanelDesc)
      .field("EventPanelTips", &Event::EventPanelTips)
      .field("panelShowDuration", &Event::panelShowDuration)
      .field("time", &Event::time)
      .field("EventIcon", &Event::EventIcon)
      .field("Progress", &Event::Progress)
      .field("EventIconText", &Event::EventIconText)
      .field("EventDisplayPanel", &Event::EventDisplayPanel)
      .field("EventDisplayDesc", &Event::EventDisplayDesc)
      .field("eventPro", &Event::eventPro)
      .op("GetBuff", &Event::GetBuff)
      .op("AddBuff", &Event::AddBuff)
      .op("DeleteBuff", &Event::DeleteBuff)
      .op("RefreshTips", &Event::RefreshTips)
      .op("RefreshIcon", &Event::RefreshIcon)
      .op("HideEventPanel", &Event::HideEventPanel)
      .op("ShowEventDisplayPanel", &Event::ShowEventDisplayPanel)
      .op("HideEventDisplayPanel", &Event::HideEventDisplayPanel);
}
