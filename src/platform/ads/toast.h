#pragma once
// The toast service: a short message over the game that stays `duration` seconds of real
// time and goes. Real time, so a toast stays readable while idle mode runs the game a hundred
// times faster. Several may be up at once; the newest sits lowest and pushes older ones up.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"

namespace platform::ads {

class ToastService : public engine::Component {
  ENGINE_COMPONENT(ToastService)
 public:
  engine::Node* ToastTemplate = nullptr;  // a backing panel with a child "Text" label
  float duration = 2;
  float spacing = 8;  // between stacked toasts

  void ShowToast(std::string text);
  void Update(float dt) override;
  // The texts of the toasts now up, oldest first.
  std::vector<std::string> LiveTexts() const;

  static void Reflect(engine::TypeBuilder<ToastService>& t);

 private:
  struct Live {
    uint64_t nodeId;
    float age;
  };
  void Arrange();
  std::vector<Live> live_;
};

// Finds the scene's toast service and shows `text`; logs it when there is none.
void ShowToastIn(engine::Engine& engine, const std::string& text);

}  // namespace platform::ads
