#pragma once
// The advertising plug-in's scene parts: the frame-thread dispatcher that owns the service and
// hands its load results and display events to the game, and the stand-in's video overlay.
#include <cstdint>
#include <memory>

#include "engine/component.h"
#include "platform/ads/stand_in_ad_service.h"

namespace platform::ads {

// Owns the scene's ad service (made on first use, so the game can ask for it in its own
// creation step whatever the tree order) and, every frame, runs on the frame thread what the
// service has handed over. Removing it, or freeing the scene, stops the service thread.
class AdDispatcher : public engine::Component {
  ENGINE_COMPONENT(AdDispatcher)
 public:
  AdDispatcher() = default;
  // A copy is a plug-in of its own, never a second owner of this one's service.
  AdDispatcher(const AdDispatcher& other) : Component(other) {}

  void Update(float dt) override;
  std::shared_ptr<StandInAdService> service();

  static void Reflect(engine::TypeBuilder<AdDispatcher>& t);

 private:
  std::shared_ptr<StandInAdService> service_;
};

// The stand-in's "video": in window mode, while an ad is showing, the Panel shows a countdown
// of `videoSeconds` real seconds in Countdown; the end of the countdown finishes the ad
// (watched to the end, then closed), the close button closes it early. Real time, because a
// player waits in real time, also while idle mode runs the game faster.
class AdVideoOverlay : public engine::Component {
  ENGINE_COMPONENT(AdVideoOverlay)
 public:
  engine::Node* Panel = nullptr;      // full-screen, active only while an ad plays
  engine::Node* Countdown = nullptr;  // label: "广告播放中… N秒"
  AdDispatcher* Dispatcher = nullptr;
  float remaining = 0;

  void OnCreate() override;
  void Update(float dt) override;
  void Close();
  bool playing() const { return playing_; }

  static void Reflect(engine::TypeBuilder<AdVideoOverlay>& t);

 private:
  void Hide();
  void ShowCountdown();
  bool playing_ = false;
  uint64_t serial_ = 0;
};

}  // namespace platform::ads
