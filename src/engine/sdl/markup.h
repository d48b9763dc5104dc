#pragma once
// Colour mark-up of labels: "<color=#RRGGBB>...</color>" (or #RRGGBBAA) marks a run of text in
// another colour. The tags are never drawn; text outside any tag takes the label's colour.
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace desktop {

struct TextRun {
  std::string text;
  engine::Color color;
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

// Splits `text` into runs of one colour, in reading order, merging neighbours of the same
// colour. Tags nest; a closing tag without an opening one is dropped, an opening tag that is
// not well formed stays as text. A tag's alpha is multiplied by the label's, so a label that
// fades takes its coloured words with it.
std::vector<TextRun> ParseMarkup(std::string_view text, engine::Color base);

// The text without mark-up, as the player reads it.
std::string PlainText(std::string_view text);

// Decodes one UTF-8 code point at `i` and advances `i`; malformed bytes read as U+FFFD.
char32_t NextCodePoint(std::string_view s, size_t& i);

}  // namespace desktop
