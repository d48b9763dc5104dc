#pragma once
// What the screens do to show that something happened: figures rising from where money or goods
// came in, a flash over a card, and notices of things that finish out of sight. All of them run
// on real time, so they stay visible while the game catches up at high speed.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/component.h"

namespace ui {

// Figures that rise from this node and fade: "+16元" over a stall at each sale, "+10" over an
// offer that was bought. An amount added while the newest figure is younger than `mergeWindow`,
// or while the game runs faster than real time (the catch-up after a pause), joins that figure
// instead of starting another, and a merged figure waits for the catch-up to end before it
// rises: one figure per spot, counting up.
class RisingFigures : public engine::Component {
  ENGINE_COMPONENT(RisingFigures)
 public:
  engine::Node* FigureTemplate = nullptr;  // a node with a label; each figure is a copy
  std::string prefix = "+";
  std::string suffix;         // the unit, "元"
  float rise = 40;            // logical pixels a figure travels upwards
  float duration = 1.1f;      // real seconds from appearing to gone
  float mergeWindow = 0.25f;  // real seconds in which a new amount joins the newest figure

  void Add(int64_t amount);
  void Update(float dt) override;
  // The amounts of the figures in flight, oldest first.
  std::vector<int64_t> Amounts() const;

  static void Reflect(engine::TypeBuilder<RisingFigures>& t);

 private:
  struct Figure {
    uint64_t node = 0;
    int64_t amount = 0;
    float age = 0;
    int backAlpha = -1;  // the alpha its backing had in the template
  };
  void Place(engine::Node* n, Figure& f) const;
  std::vector<Figure> figures_;
};

// A short flash: the image on this node lights up to `peak` alpha and fades out over
// `duration` real seconds. At rest it is fully transparent.
class Flash : public engine::Component {
  ENGINE_COMPONENT(Flash)
 public:
  float duration = 0.6f;
  int32_t peak = 170;
  float left = 0;  // real seconds the running flash still lasts

  void Play();
  void Update(float dt) override;
  bool playing() const { return left > 0; }

  static void Reflect(engine::TypeBuilder<Flash>& t);

 private:
  void Apply();
};

// Notices of things the player may not be looking at when they happen (a stall that is ready
// after its refit, an achievement reached): one at a time on a banner for `duration` real
// seconds, the others waiting their turn. The node carries the tag "Notices".
class Notices : public engine::Component {
  ENGINE_COMPONENT(Notices)
 public:
  engine::Node* Banner = nullptr;  // shown while a notice is up
  engine::Node* Text = nullptr;    // its label
  float duration = 2.6f;
  std::string current;               // the notice on the banner, empty when none
  std::vector<std::string> waiting;  // the notices after it, in order

  void Show(std::string text);
  void OnCreate() override;
  void Update(float dt) override;

  static void Reflect(engine::TypeBuilder<Notices>& t);

 private:
  void Next();
  float shown_ = 0;
};

// Shows a notice on the scene's notice banner (found by its tag), or logs that there is none.
void ShowNotice(engine::Engine& engine, engine::Node*& cached, const std::string& text);

// Marks whether the button on `node` (or the first below it) can act now: greyed when not.
void SetAvailable(engine::Node* node, bool available);

}  // namespace ui
