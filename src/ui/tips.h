#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"

// Floating tips: a one-line message that appears at StartPos, glides to TargetPos for a
// second, rests half a second and is removed. Any number may be in flight.
class Tips : public engine::Component {
  ENGINE_COMPONENT(Tips)
 public:
  engine::Node* StartPos = nullptr;
  engine::Node* TargetPos = nullptr;
  engine::Node* TipsTemplate = nullptr;  // child 0 and 1: backing shapes; child 2: the text

  void ShowTips(std::string tips);
  void Update(float dt) override;

  // The texts of the tips now in flight, oldest first.
  std::vector<std::string> LiveTexts() const;

  static void Reflect(engine::TypeBuilder<Tips>& t);
};

// Length of a UTF-8 text in UTF-16 code units (a character beyond U+FFFF counts two).
int32_t Utf16Length(const std::string& utf8);
