/*
 * Turns a label's tagged text into coloured runs and decodes UTF-8. ParseMarkup scans left to
 * right: an opening tag read by ReadOpenTag pushes a colour, a closing tag pops one, and other
 * bytes gather in a pending string. PlainText runs the same parser and keeps only the words.
 */
#include "engine/sdl/markup.h"

namespace desktop {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads "<color=#RRGGBB>" or "<color=#RRGGBBAA>" at `at`; answers its length or 0.
size_t ReadOpenTag(std::string_view s, size_t at, engine::Color& out) {
  constexpr std::string_view kOpen = "<color=#";
  if (s.compare(at, kOpen.size(), kOpen) != 0) return 0;
  size_t p = at + kOpen.size();
  size_t digits = 0;
  while (p + digits < s.size() && HexDigit(s[p + digits]) >= 0) ++digits;
  if ((digits != 6 && digits != 8) || p + digits >= s.size() || s[p + digits] != '>') return 0;
  auto byte = [&](size_t k) { return static_cast<uint8_t>(HexDigit(s[p + 2 * k]) * 16 + HexDigit(s[p + 2 * k + 1])); };
  out = {byte(0), byte(1), byte(2), digits == 8 ? byte(3) : uint8_t{255}};
  return kOpen.size() + digits + 1;
}

constexpr std::string_view kClose = "</color>";

}  // namespace

std::vector<TextRun> ParseMarkup(std::string_view text, engine::Color base) {
  std::vector<TextRun> runs;
  std::vector<engine::Color> stack{base};
  std::string pending;
  auto flush = [&] {
    if (pending.empty()) return;
    // Uses the colour on top of the stack, so a flush must come before each push or pop, or the
    // gathered text would take the wrong colour.
    if (!runs.empty() && runs.back().color == stack.back())
      runs.back().text += pending;
    else
      runs.push_back({pending, stack.back()});
    pending.clear();
  };
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      engine::Color tagColor;
      if (size_t n = ReadOpenTag(text, i, tagColor)) {
        flush();
        // Integer product, rounded down: 128 under a label alpha of 128 gives 128 * 128 / 255 =
        // 64. An enclosing tag's alpha plays no part.
        tagColor.a = static_cast<uint8_t>(tagColor.a * base.a / 255);
        stack.push_back(tagColor);
        i += n;
        continue;
      }
      if (text.compare(i, kClose.size(), kClose) == 0) {
        flush();
        // The label's own colour stays at the bottom, so stack.back() is valid after stray closing
        // tags.
        if (stack.size() > 1) stack.pop_back();
        i += kClose.size();
        continue;
      }
    }
    pending += text[i++];
  }
  flush();
  return runs;
}

std::string PlainText(std::string_view text) {
  std::string out;
  for (const auto& r : ParseMarkup(text, {})) out += r.text;
  return out;
}

// `i` must be below s.size(): the first byte is read unchecked.
char32_t NextCodePoint(std::string_view s, size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  // The lead byte's top bits give the length: 0xE4 >> 4 is 14, so three bytes. A continuation byte
  // in this place gives 0.
  const size_t len = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
  for (size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b >> 6) != 2) {
      // Steps over the lead byte alone, so a valid character that follows a cut-off one is still
      // read.
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  i += len;
  return cp;
}

}  // namespace desktop
