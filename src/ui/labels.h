#pragma once
// Screens address their texts through scene objects; a text may sit on the object itself or on
// a child of it (a button's caption is on its child "Text"). These helpers find it either way.
#include <string>

#include "engine/node.h"
#include "engine/ui.h"

namespace ui {

using engine::LabelOf;
using engine::SetText;

// SetActive that tolerates a missing object.
void Show(engine::Node* node, bool shown);

// Seconds as the screens show a cycle time: "8秒", "6.5秒" (to a tenth).
std::string SecondsText(float seconds);

}  // namespace ui
