/*
 * Formats numbers, durations and page counts as the short Chinese texts the screens show.
 */
#include "ui/labels.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace ui {

void Show(engine::Node* node, bool shown) {
  if (node) node->SetActive(shown);
}

std::string SecondsText(float seconds) {
  // Rounds to the nearest tenth before splitting, so 7.96 becomes 80 tenths and reads "8秒", not
  // "7.10秒".
  const long tenths = std::lround(static_cast<double>(seconds) * 10);
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10 != 0) {
    text.push_back('.');
    text += std::to_string(std::labs(tenths % 10));
  }
  text += "秒";
  return text;
}

void ShowPage(engine::Node* node, int32_t current, int32_t count) {
  SetText(node, std::to_string(current) + "/" + std::to_string(count));
}

std::string ShortNumber(int64_t n) {
  // INT64_MIN has no positive counterpart, so INT64_MAX stands in; the difference of one is far
  // below the digits shown.
  if (n < 0) return "-" + ShortNumber(n == INT64_MIN ? INT64_MAX : -n);
  if (n < 10000) return std::to_string(n);
  const int64_t unit = n < 100000000 ? 10000 : 100000000;
  // Integer division does the cutting: 34567 / 1000 gives 34 tenths, "3.4万".
  const int64_t tenths = n / (unit / 10);
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10 != 0) text += "." + std::to_string(tenths % 10);
  return text + (unit == 10000 ? "万" : "亿");
}

std::string PlayTimeText(int64_t seconds) {
  if (seconds < 60) return "不到1分钟";
  const int64_t minutes = seconds / 60;
  if (minutes < 60) return std::to_string(minutes) + "分";
  // Minutes are padded only after hours: 11100 seconds are 185 minutes, "3小时05分".
  const int64_t m = minutes % 60;
  return std::to_string(minutes / 60) + "小时" + (m < 10 ? "0" : "") + std::to_string(m) + "分";
}

}  // namespace ui
