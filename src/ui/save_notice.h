#pragma once
#include <cstddef>

#include "engine/component.h"

// Keeps the player told about the saved game. While saving fails, a banner says why (disk
// full, no permission, a damaged file) and stays until a save works again; the game keeps
// trying each period. What the store did on its own (a damaged file set aside, unreadable rows
// skipped) opens a notice the player closes.
class SaveNotice : public engine::Component {
  ENGINE_COMPONENT(SaveNotice)
 public:
  engine::Node* Banner = nullptr;
  engine::Node* BannerText = nullptr;
  engine::Node* NoticePanel = nullptr;
  engine::Node* NoticeText = nullptr;

  void Update(float dt) override;
  void CloseNotice();

  static void Reflect(engine::TypeBuilder<SaveNotice>& t);

 private:
  size_t incidentsSeen_ = 0;
};
