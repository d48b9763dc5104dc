/*
 * Turns key presses and wheel turns into clicks on buttons of the screen, once per update, and
 * then sleeps until the next key. Escape and TurnPage try their candidates in order and stop at
 * the first click that succeeds. Closable marks the panels Escape looks through, and the Menu
 * component decides whether a game is under way.
 */
#include "ui/keys.h"

#include "engine/engine.h"
#include "engine/ui.h"
#include "ui/menu.h"
#include "ui/pause.h"

namespace ui {

bool Closable::IsOpen() const {
  const engine::Node* n = node();
  // A closing panel is still drawn while it shrinks; the tween check makes it count as closed from
  // the start of that.
  return n && n->IsDrawn() && !engine().tweens().ShrinkingToZero(n);
}

bool Shortcuts::InGame() const {
  auto* menu = Menu ? Menu->Get<::Menu>() : nullptr;
  return menu && menu->InGame();
}

bool Shortcuts::Escape() {
  // The topmost open panel is the last one drawn. One that is open but cannot be reached (a
  // panel left under the menu, a wheel's result still spinning under its mask) is not closed,
  // and Escape then does nothing rather than reach past it.
  bool anyOpen = false;
  const auto panels = engine().scene().FindAll<Closable>();
  for (auto it = panels.rbegin(); it != panels.rend(); ++it) {
    if (!(*it)->IsOpen()) continue;
    // Any open panel, even one whose button could not be clicked, rules out the offer to leave
    // below.
    anyOpen = true;
    if (engine::ClickIfReachable((*it)->CloseButton)) return true;
  }
  if (anyOpen || !InGame()) return false;
  // InGame has just found the Menu component, so neither pointer needs checking again.
  Menu->Get<::Menu>()->EnterLeavePanel();
  return true;
}

bool Shortcuts::TurnPage(bool forward) {
  engine::Node* const arrows[] = {forward ? PickerNext : PickerPrevious, forward ? CatalogueNext : CataloguePrevious};
  for (engine::Node* arrow : arrows)
    if (engine::ClickIfReachable(arrow)) return true;
  return false;
}

void Shortcuts::Update(float) {
  engine::Input& in = engine().input();
  if (in.GetKeyDown("Escape")) Escape();
  if (in.GetKeyDown("Space") && InGame())
    if (auto* pause = Pause ? Pause->Get<ui::Pause>() : nullptr) pause->Toggle();
  // Paired with kViewKeys by index: the order here decides which key opens which view.
  engine::Node* const views[] = {SellButton,   WarehouseButton, MarketButton,
                                 CreateButton, SquareButton,    CollectionButton};
  static const char* const kViewKeys[] = {"F1", "F2", "F3", "F4", "F5", "F6"};
  for (size_t i = 0; i < std::size(views); ++i)
    if (in.GetKeyDown(kViewKeys[i])) engine::ClickIfReachable(views[i]);
  if (in.GetKeyDown("PageUp")) TurnPage(false);
  if (in.GetKeyDown("PageDown")) TurnPage(true);
  const bool up = in.GetKeyDown("WheelUp"), down = in.GetKeyDown("WheelDown");
  const double now = engine().time().realTime;
  // Up and down in the same update cancel out. TurnPage comes last in the condition, so it runs
  // only once the hold-off has passed, and lastTurn_ moves only when a page really turned. With
  // 0.15, turns at 0, 0.05, 0.10 and 0.16 seconds turn pages at 0 and 0.16.
  if ((up || down) && up != down && now - lastTurn_ >= wheelHoldOff && TurnPage(down)) lastTurn_ = now;
  // Keys are all it answers.
  Sleep(Until::KeyDown);
}

void Shortcuts::Reflect(engine::TypeBuilder<Shortcuts>& t) {
  t.field("Menu", &Shortcuts::Menu)
      .field("Pause", &Shortcuts::Pause)
      .field("SellButton", &Shortcuts::SellButton)
      .field("WarehouseButton", &Shortcuts::WarehouseButton)
      .field("MarketButton", &Shortcuts::MarketButton)
      .field("CreateButton", &Shortcuts::CreateButton)
      .field("SquareButton", &Shortcuts::SquareButton)
      .field("CollectionButton", &Shortcuts::CollectionButton)
      .field("PickerPrevious", &Shortcuts::PickerPrevious)
      .field("PickerNext", &Shortcuts::PickerNext)
      .field("CataloguePrevious", &Shortcuts::CataloguePrevious)
      .field("CatalogueNext", &Shortcuts::CatalogueNext)
      .field("wheelHoldOff", &Shortcuts::wheelHoldOff)
      .op("Escape", &Shortcuts::Escape)
      .op("TurnPage", &Shortcuts::TurnPage);
}

}  // namespace ui
