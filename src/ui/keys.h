#pragma once
// The keyboard and the mouse wheel, as a desktop player expects them. Every key does what a
// click on a button of the screen would do, and only when that button could be clicked now
// (not covered by a panel, a spinning wheel's mask or the menu):
//   Escape      the close button of the topmost open panel; with none open, in a game, the
//               offer to go back to the main menu
//   Space       pause and go on (the status bar's button)
//   F1 .. F6    the six views (the navigation bar's buttons)
//   PageUp, PageDown and the mouse wheel: the page arrows of the meal picker or the catalogue
#include "engine/component.h"

namespace ui {

// Marks a panel Escape can close, by clicking its `CloseButton`. A panel counts as open while
// it is drawn and not on its way to closed.
class Closable : public engine::Component {
  ENGINE_COMPONENT(Closable)
 public:
  engine::Node* CloseButton = nullptr;

  bool IsOpen() const;

  static void Reflect(engine::TypeBuilder<Closable>& t) { t.field("CloseButton", &Closable::CloseButton); }
};

class Shortcuts : public engine::Component {
  ENGINE_COMPONENT(Shortcuts)
 public:
  engine::Node* Menu = nullptr;        // the main menu; it offers to leave a game under way
  engine::Node* Pause = nullptr;       // carries the pause component
  engine::Node* SellButton = nullptr;  // the navigation bar's six buttons, F1 to F6
  engine::Node* WarehouseButton = nullptr;
  engine::Node* MarketButton = nullptr;
  engine::Node* CreateButton = nullptr;
  engine::Node* SquareButton = nullptr;
  engine::Node* CollectionButton = nullptr;
  // The page arrows, the meal picker's first: only the one on top can be reached.
  engine::Node* PickerPrevious = nullptr;
  engine::Node* PickerNext = nullptr;
  engine::Node* CataloguePrevious = nullptr;
  engine::Node* CatalogueNext = nullptr;
  // Real seconds between two pages turned by the wheel: a touchpad sends a stream of turns.
  float wheelHoldOff = 0.15f;

  void Update(float dt) override;
  // What Escape does; true when it closed or opened something.
  bool Escape();
  bool TurnPage(bool forward);

  static void Reflect(engine::TypeBuilder<Shortcuts>& t);

 private:
  bool InGame() const;
  double lastTurn_ = -1e9;  // the real time the wheel last turned a page
};

}  // namespace ui
