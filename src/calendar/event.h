#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/component.h"

class PlayerAttribute;
class LoadEventlData;
class Progress;

namespace calendar {

// The weighted pick of a new event: walking (id, weight) in table order and adding up the
// weights, the first event whose running total reaches `d` wins (so d = 0 takes the first row,
// weight 0 or not). 0 when nothing is reached, e.g. an empty table.
int32_t PickEvent(const std::vector<std::pair<int32_t, int32_t>>& idWeights, int64_t d);

}  // namespace calendar

// Random events: every third day the day clock asks for one. The current event is `eventId`
// (0 = none); its buff reaches the stalls through the stall board's buff evaluation, while an
// icon with an arrow and a duration bar show it and a panel announces it for a few seconds.
class Event : public engine::Component {
  ENGINE_COMPONENT(Event)
 public:
  int32_t eventId = 0;
  engine::Node* Meals = nullptr;
  engine::Node* Sell = nullptr;
  engine::Node* EventPanel = nullptr;
  engine::Node* EventPanelDesc = nullptr;
  engine::Node* EventPanelTips = nullptr;
  int32_t panelShowDuration = 0;
  float time = 0;  // seconds left before the announcement closes
  engine::Node* EventIcon = nullptr;
  engine::Node* Progress = nullptr;  // the duration bar, carrying a Progress component
  engine::Node* EventIconText = nullptr;
  engine::Node* EventDisplayPanel = nullptr;
  engine::Node* EventDisplayDesc = nullptr;
  int32_t eventPro = 0;

  void OnCreate() override;
  void Update(float dt) override;

  void GetBuff();
  void AddBuff();
  void DeleteBuff();
  void RefreshTips();
  void RefreshIcon();
  void HideEventPanel();
  void ShowEventDisplayPanel();
  void HideEventDisplayPanel();

  static void Reflect(engine::TypeBuilder<Event>& t);

 private:
  ::Progress* Bar() const;
  void Singletons();

  LoadEventlData* _loadEventlData = nullptr;
  PlayerAttribute* _playerAttribute = nullptr;
};
