#include "platform/ads/ad_plugin.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/numbers.h"
#include "engine/ui.h"
#include "platform/ads/toast.h"

namespace platform::ads {

std::shared_ptr<StandInAdService> AdDispatcher::service() {
  if (!service_) {
    service_ = std::make_shared<StandInAdService>(StandInAdService::DefaultMode());
    engine::Engine* eng = &engine();
    // The sink keeps a plain engine pointer, so the engine must outlive its use.
    service_->SetToastSink([eng](const std::string& text) { ShowToastIn(*eng, text); });
  }
  return service_;
}

void AdDispatcher::Update(float) {
  // Uses the field, because service() would create a service just by ticking.
  if (service_) service_->DispatchToFrameThread();
}

void AdDispatcher::Reflect(engine::TypeBuilder<AdDispatcher>&) {}

void AdVideoOverlay::OnCreate() {
  Hide();
}

void AdVideoOverlay::Hide() {
  playing_ = false;
  remaining = 0;
  if (Panel) Panel->SetActive(false);
}

void AdVideoOverlay::ShowCountdown() {
  if (!Countdown) return;
  auto* label = Countdown->Get<engine::Label>();
  if (!label) return;
  // Rounded up, so 4.2 shows 5 and the last fraction of a second still shows 1.
  const int32_t seconds = engine::SatTrunc(std::ceil(std::max(remaining, 0.0f)));
  label->text = "广告播放中… " + std::to_string(seconds) + "秒";
}

void AdVideoOverlay::Update(float) {
  std::shared_ptr<StandInAdService> svc = Dispatcher ? Dispatcher->service() : nullptr;
  if (!svc || svc->mode() != StandInAdService::Mode::Window) {
    if (playing_) Hide();
    return;
  }
  if (!svc->showing()) {
    if (playing_) Hide();
    return;
  }
  // A changed serial means another show began while the panel was still up, so the countdown
  // starts afresh instead of inheriting the old remainder.
  if (!playing_ || serial_ != svc->showSerial()) {
    serial_ = svc->showSerial();
    playing_ = true;
    remaining = svc->windowVideoSeconds;
    if (Panel) Panel->SetActive(true);
  } else {
    remaining -= engine().time().unscaledDeltaTime;
  }
  if (remaining <= 0) {
    std::string err;
    svc->FinishShow(StandInAdService::Finish::Both, 0, "", err);
    Hide();
    return;
  }
  ShowCountdown();
}

// Reports an early close only while a show is running; otherwise it just hides the panel.
void AdVideoOverlay::Close() {
  std::shared_ptr<StandInAdService> svc = Dispatcher ? Dispatcher->service() : nullptr;
  if (playing_ && svc && svc->showing()) {
    std::string err;
    svc->FinishShow(StandInAdService::Finish::Close, 0, "", err);
  }
  Hide();
}

void AdVideoOverlay::Reflect(engine::TypeBuilder<AdVideoOverlay>& t) {
  t.field("Panel", &AdVideoOverlay::Panel)
      .field("Countdown", &AdVideoOverlay::Countdown)
      .field("Dispatcher", &AdVideoOverlay::Dispatcher)
      .field("remaining", &AdVideoOverlay::remaining)
      .op("Close", &AdVideoOverlay::Close);
}

}  // namespace platform::ads
