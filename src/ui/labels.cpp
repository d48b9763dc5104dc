#include "ui/labels.h"

#include <cmath>
#include <cstdlib>

namespace ui {

void Show(engine::Node* node, bool shown) {
  if (node) node->SetActive(shown);
}

std::string SecondsText(float seconds) {
  const long tenths = std::lround(static_cast<double>(seconds) * 10);
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10 != 0) {
    text.push_back('.');
    text += std::to_string(std::labs(tenths % 10));
  }
  text += "秒";
  return text;
}

}  // namespace ui
