#pragma once
// Screens address their texts through scene objects; a text may sit on the object itself or on
// a child of it (a button's caption is on its child "Text"). These helpers find it either way.
#include <string>

#include "engine/node.h"
#include "engine/ui.h"

namespace ui {

// The label on `node`, else the first label found depth first below it; null when none.
engine::Label* LabelOf(engine::Node* node);

// Writes `text` into the label of `node`; a missing object or label changes nothing.
void SetText(engine::Node* node, const std::string& text);

// SetActive that tolerates a missing object.
void Show(engine::Node* node, bool shown);

}  // namespace ui
