#pragma once
// An ad button's offer rule: the button (a child that carries the Button bound to
// ZentavoSdkManager.ShowRewardAd) is offered only while its boost has something to do.
//   showWhile 0: left to its screen (the market's button is always there; the wheel shows its
//                extra-spin control itself);
//   showWhile 1: while the warehouse expansion runs (WarehouseMajor.ifUpgrading);
//   showWhile 2: while research runs (Create.state 2).
// The component sits on a node that stays active, so it keeps watching while its button is
// hidden.
#include <cstdint>

#include "engine/component.h"

class WarehouseMajor;
class Create;

class AdButton : public engine::Component {
  ENGINE_COMPONENT(AdButton)
 public:
  engine::Node* Button = nullptr;
  int32_t mode = 0;  // the reward mode the button asks for
  int32_t showWhile = 0;
  WarehouseMajor* Warehouse = nullptr;
  Create* Research = nullptr;

  void OnCreate() override { Refresh(); }
  void Update(float) override {
    Refresh();
    // With nothing to watch (left to its screen, or no button), there is nothing to do until
    // the console gives it something.
    if (!Button || showWhile == 0) {
      Sleep();
      return;
    }
    // Not offered, it waits for the expansion or the research to start: each is paid for and
    // switches its bar on. While offered it follows the end of either, frame by frame.
    if (!Button->activeSelf()) {
      Sleep(Until::StateChange);
      Sleep(Until::TreeChange);
    }
  }
  void Refresh();
  // The player's press: clicks the button when it is on screen; false when it is not.
  bool Press();

  static void Reflect(engine::TypeBuilder<AdButton>& t);
};
