#pragma once
// Screens address their texts through scene objects; a text may sit on the object itself or on
// a child of it (a button's caption is on its child "Text"). These helpers find it either way.
#include <cstdint>
#include <string>

#include "engine/node.h"
#include "engine/ui.h"

namespace ui {

using engine::LabelOf;
using engine::SetText;

// SetActive that tolerates a missing object.
void Show(engine::Node* node, bool shown);

// A count or a sum of money as the screens show big numbers: in full below ten thousand, then
// in 万 (ten thousands) or 亿 (hundred millions) to one decimal, cut down, never rounded up, so a
// goal not yet reached never reads as reached: 9999, 3.4万, 100万, 99.9万 for 999999, 1.2亿.
std::string ShortNumber(int64_t n);
// A span of play time: "3小时05分", "12分", "不到1分钟".
std::string PlayTimeText(int64_t seconds);

// The page number of a paged list, "2/4", on `node` (nothing when it is missing).
void ShowPage(engine::Node* node, int32_t current, int32_t count);

// Seconds as the screens show a cycle time: "8秒", "6.5秒" (to a tenth).
std::string SecondsText(float seconds);

}  // namespace ui
