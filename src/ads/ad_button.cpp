/*
 * Shows or hides an ad button according to the warehouse or research it watches, and turns a press
 * into a click on the engine's button.
 */
#include "ads/ad_button.h"

#include "economy/warehouse_major.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "research/create.h"

void AdButton::Refresh() {
  if (!Button || showWhile == 0) return;
  bool offered = false;
  // An unset Warehouse counts as not upgrading, so the button stays hidden.
  if (showWhile == 1) offered = Warehouse && Warehouse->ifUpgrading;
  if (showWhile == 2) offered = Research && Research->state == 2;
  if (Button->activeSelf() != offered) Button->SetActive(offered);
}

bool AdButton::Press() {
  if (!Button || !Button->IsDrawn()) return false;
  auto* b = Button->Get<engine::Button>();
  if (!b) return false;
  std::string err;
  // A failed click is logged, and the caller gets the same false as for a hidden button.
  if (!b->Click(&err)) {
    engine().log().Error("AdButton: " + err);
    return false;
  }
  return true;
}

void AdButton::Reflect(engine::TypeBuilder<AdButton>& t) {
  t.field("Button", &AdButton::Button)
      .field("mode", &AdButton::mode)
      .field("showWhile", &AdButton::showWhile)
      .field("Warehouse", &AdButton::Warehouse)
      .field("Research", &AdButton::Research)
      .op("Refresh", &AdButton::Refresh)
      .op("Press", &AdButton::Press);
}
