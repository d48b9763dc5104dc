/*
 * Runs three short screen effects, namely rising amounts, a fading flash and a queue of notices,
 * and offers helpers to post a notice and to switch a button's availability. The effects share one
 * cycle: the call that starts one wakes its component, Update advances it by unscaled time so that
 * the game's speed does not change its length, and the component sleeps once nothing is left to
 * show.
 */
#include "ui/feedback.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/ui.h"

namespace ui {

// ---- rising figures -------------------------------------------------------------------------

void RisingFigures::Add(int64_t amount) {
  Wake();
  auto& scene = engine().scene();
  const bool catchingUp = engine().time().timeScale > 1;
  // While the game runs faster than normal, an amount joins the newest figure whatever its age, so
  // a burst of income makes one growing figure instead of a pile. At normal speed it joins only
  // within mergeWindow.
  if (!figures_.empty() && (catchingUp || figures_.back().age < mergeWindow)) {
    Figure& f = figures_.back();
    // The node may have been destroyed in the meantime; the amount then goes on to start a figure
    // of its own.
    if (engine::Node* n = scene.LiveNode(f.node)) {
      f.amount += amount;
      // A figure that has grown starts its rise again, so the new total is seen.
      f.age = 0;
      Place(n, f);
      return;
    }
  }
  if (!FigureTemplate) return;
  engine::Node* n = scene.Copy(FigureTemplate, node());
  if (!n) return;
  figures_.push_back({n->id(), amount, 0});
  Place(n, figures_.back());
}

void RisingFigures::Place(engine::Node* n, Figure& f) const {
  const float t = std::clamp(f.age / std::max(duration, 0.01f), 0.0f, 1.0f);
  // Fast at first, then slowing: at half the time the figure has already covered three quarters of
  // the rise. The minimum in the line above avoids a division by zero.
  const float eased = 1 - (1 - t) * (1 - t);
  n->position = {0, -rise * eased, 0};
  // A small pop as it appears.
  const float pop = f.age < 0.12f ? 1.25f - f.age / 0.12f * 0.25f : 1.0f;
  n->scale = {pop, pop, 1};
  // Solid for the first half, then fading out, the figure and whatever it stands on.
  const float fade = std::clamp(t < 0.5f ? 1.0f : 1 - (t - 0.5f) / 0.5f, 0.0f, 1.0f);
  if (auto* label = engine::LabelOf(n)) {
    label->text = prefix + std::to_string(f.amount) + suffix;
    // At three quarters of the time the fade is 0.5, which gives an alpha of 128.
    label->color.a = static_cast<uint8_t>(std::lround(255 * fade));
  }
  if (auto* back = n->Get<engine::Image>()) {
    // The background's own alpha is taken once, before the first fade touches it. Scaling the
    // current value instead would multiply the fades of successive frames.
    if (f.backAlpha < 0) f.backAlpha = back->color.a;
    back->color.a = static_cast<uint8_t>(std::lround(static_cast<float>(f.backAlpha) * fade));
  }
}

void RisingFigures::Update(float) {
  auto& scene = engine().scene();
  const float dt = engine().time().unscaledDeltaTime;
  const bool catchingUp = engine().time().timeScale > 1;
  // The index moves on only when a figure stays, because an erase shifts the next one into its
  // place.
  for (size_t i = 0; i < figures_.size();) {
    Figure& f = figures_[i];
    engine::Node* n = scene.LiveNode(f.node);
    // The newest figure holds still while the catch-up adds to it.
    if (!(catchingUp && i + 1 == figures_.size())) f.age += dt;
    // A figure whose node is gone is dropped at once, whatever its age.
    if (!n || f.age >= duration) {
      if (n) scene.Destroy(n);
      figures_.erase(figures_.begin() + static_cast<long>(i));
      continue;
    }
    Place(n, f);
    ++i;
  }
  // Nothing in flight: no update until the next amount comes.
  if (figures_.empty()) Sleep();
}

std::vector<int64_t> RisingFigures::Amounts() const {
  std::vector<int64_t> out;
  for (const Figure& f : figures_) out.push_back(f.amount);
  return out;
}

void RisingFigures::Reflect(engine::TypeBuilder<RisingFigures>& t) {
  t.field("FigureTemplate", &RisingFigures::FigureTemplate)
      .field("prefix", &RisingFigures::prefix)
      .field("suffix", &RisingFigures::suffix)
      .field("rise", &RisingFigures::rise)
      .field("duration", &RisingFigures::duration)
      .field("mergeWindow", &RisingFigures::mergeWindow)
      .op("Add", &RisingFigures::Add);
}

// ---- flash ------------------------------------------------------------------------------------

void Flash::Play() {
  Wake();
  left = duration;
  // Applied at once, so the image is at full strength before the next update takes any time off.
  Apply();
}

void Flash::Update(float) {
  // Sleep comes one update after the time has run out, when Apply has already written an alpha of
  // 0.
  if (left <= 0) {
    Sleep();  // until the next Play
    return;
  }
  left = std::max(0.0f, left - engine().time().unscaledDeltaTime);
  Apply();
}

void Flash::Apply() {
  auto* img = node()->Get<engine::Image>();
  if (!img) return;
  const float k = duration > 0 ? left / duration : 0;
  // The square makes it fade quickly at first: with half the time left and a peak of 200, the
  // alpha is 50. The clamp keeps the value within a byte.
  img->color.a = static_cast<uint8_t>(std::lround(std::clamp(static_cast<float>(peak) * k * k, 0.0f, 255.0f)));
}

void Flash::Reflect(engine::TypeBuilder<Flash>& t) {
  t.field("duration", &Flash::duration)
      .field("peak", &Flash::peak)
      .field("left", &Flash::left)
      .op("Play", &Flash::Play);
}

// ---- notices ----------------------------------------------------------------------------------

void Notices::OnCreate() {
  if (Banner) Banner->SetActive(!current.empty());
}

void Notices::Show(std::string text) {
  if (text.empty()) return;
  Wake();
  // An empty `current` means the banner is idle, so the text goes up at once instead of into the
  // queue.
  if (current.empty()) {
    current = std::move(text);
    shown_ = 0;
    engine::SetText(Text, current);
    if (Banner) Banner->SetActive(true);
    return;
  }
  // The same notice twice in a row says nothing new.
  if ((waiting.empty() ? current : waiting.back()) == text) return;
  // Only the last notice in line is compared, so A, B, A are all shown while A, A shows once.
  waiting.push_back(std::move(text));
}

void Notices::Next() {
  if (waiting.empty()) {
    // Marks the banner as idle again: the next Show then displays directly, and Update can sleep.
    current.clear();
    if (Banner) Banner->SetActive(false);
    return;
  }
  current = waiting.front();
  waiting.erase(waiting.begin());
  // Each notice gets the full duration, counted from the moment it appears.
  shown_ = 0;
  engine::SetText(Text, current);
}

void Notices::Update(float) {
  if (current.empty()) {
    Sleep();  // until the next notice
    return;
  }
  shown_ += engine().time().unscaledDeltaTime;
  if (shown_ >= duration) Next();
}

void Notices::Reflect(engine::TypeBuilder<Notices>& t) {
  t.field("Banner", &Notices::Banner)
      .field("Text", &Notices::Text)
      .field("duration", &Notices::duration)
      .field("current", &Notices::current)
      .field("waiting", &Notices::waiting)
      .op("Show", &Notices::Show);
}

// The banner found is kept in the caller's own pointer, so the search by tag runs again only while
// that pointer is null.
void ShowNotice(engine::Engine& engine, engine::Node*& cached, const std::string& text) {
  if (!cached) cached = engine.scene().FindWithTag("Notices");
  if (auto* notices = cached ? cached->Get<Notices>() : nullptr)
    notices->Show(text);
  else
    engine.log().Error("no notice banner tagged Notices for \"" + text + "\"");
}

void SetAvailable(engine::Node* node, bool available) {
  if (!node) return;
  engine::Button* b = node->Get<engine::Button>();
  // The node's own button comes first, then the first direct child that has one; deeper levels are
  // not searched.
  for (size_t i = 0; !b && i < node->childCount(); ++i) b = node->child(i)->Get<engine::Button>();
  if (b) b->available = available;
}

}  // namespace ui
