#include "engine/sdl/text.h"

#include <algorithm>
#include <string_view>

namespace desktop {

namespace {

bool IsWide(char32_t cp) {
  return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
         (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x3FFFF);
}

// Punctuation a Chinese line may not start with.
bool IsClosingPunct(char32_t cp) {
  constexpr std::u32string_view kClosing = U"，。！？、；：）》」』”’】,.!?;:)";
  return kClosing.find(cp) != std::u32string_view::npos;
}

int Width(TTF_Font* font, const std::string& s) {
  int w = 0, h = 0;
  if (s.empty() || TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
  return w;
}

struct Token {
  std::string text;
  engine::Color color;
  bool space = false, newline = false, closing = false;
};

// Chinese characters are tokens of their own; other characters gather into words up to a
// space, a line feed or a colour change. A run in another colour than `base` is one token.
std::vector<Token> Tokenise(const std::vector<TextRun>& runs, const engine::Color* base) {
  std::vector<Token> out;
  for (const auto& run : runs) {
    std::string_view s = run.text;
    if (base && !(run.color == *base) && !s.empty() && s.find('\n') == std::string_view::npos) {
      out.push_back({run.text, run.color, false, false, false});
      continue;
    }
    size_t i = 0;
    bool inWord = false;
    while (i < s.size()) {
      size_t start = i;
      char32_t cp = NextCodePoint(s, i);
      std::string ch(s.substr(start, i - start));
      if (cp == U'\n') {
        out.push_back({"", run.color, false, true, false});
        inWord = false;
      } else if (cp == U' ' || cp == U'\t') {
        out.push_back({" ", run.color, true, false, false});
        inWord = false;
      } else if (IsWide(cp) || IsClosingPunct(cp)) {
        out.push_back({ch, run.color, false, false, IsClosingPunct(cp)});
        inWord = false;
      } else if (inWord) {
        out.back().text += ch;
      } else {
        out.push_back({ch, run.color, false, false, false});
        inWord = true;
      }
    }
  }
  return out;
}

void Append(LaidLine& line, const std::string& text, engine::Color color) {
  if (!line.pieces.empty() && line.pieces.back().color == color)
    line.pieces.back().text += text;
  else
    line.pieces.push_back({text, color});
}

void MeasureLine(TTF_Font* font, LaidLine& line) {
  // Trailing blanks take no room at the end of a wrapped line.
  while (!line.pieces.empty()) {
    auto& t = line.pieces.back().text;
    while (!t.empty() && t.back() == ' ') t.pop_back();
    if (!t.empty()) break;
    line.pieces.pop_back();
  }
  line.width = 0;
  for (const auto& p : line.pieces) line.width += Width(font, p.text);
}

}  // namespace

std::vector<LaidLine> LayoutText(TTF_Font* font, const std::vector<TextRun>& runs, int wrapWidth,
                                 const engine::Color* base) {
  std::vector<LaidLine> lines(1);
  int x = 0;
  auto newLine = [&] {
    MeasureLine(font, lines.back());
    lines.emplace_back();
    x = 0;
  };
  for (const Token& t : Tokenise(runs, base)) {
    if (t.newline) {
      newLine();
      continue;
    }
    int w = Width(font, t.text);
    // A closing mark may hang past the edge rather than start a line, but only one.
    const bool hangs = t.closing && x <= wrapWidth;
    if (wrapWidth > 0 && x > 0 && x + w > wrapWidth && !hangs) {
      if (t.space) {
        newLine();
        continue;
      }
      newLine();
    }
    if (wrapWidth > 0 && w > wrapWidth && !t.space && !t.closing) {
      // A word longer than the whole line: cut it between letters.
      std::string_view s = t.text;
      size_t i = 0;
      std::string part;
      while (i < s.size()) {
        size_t start = i;
        NextCodePoint(s, i);
        std::string next = part + std::string(s.substr(start, i - start));
        if (!part.empty() && x + Width(font, next) > wrapWidth) {
          Append(lines.back(), part, t.color);
          newLine();
          part = std::string(s.substr(start, i - start));
        } else {
          part = std::move(next);
        }
      }
      Append(lines.back(), part, t.color);
      x += Width(font, part);
      continue;
    }
    if (t.space && x == 0 && lines.size() > 1) continue;  // no blank at the start of a wrapped line
    Append(lines.back(), t.text, t.color);
    x += w;
  }
  MeasureLine(font, lines.back());
  return lines;
}

TextCache::~TextCache() {
  Clear();
}

void TextCache::Clear() {
  for (auto& [k, e] : entries_) Free(e);
  entries_.clear();
}

void TextCache::Free(Entry& e) {
  // The surface first: on the software renderer it is a view of the texture's pixels.
  if (e.surface) SDL_FreeSurface(e.surface);
  if (e.texture) SDL_DestroyTexture(e.texture);
  e.texture = nullptr;
  e.surface = nullptr;
}

const TextCache::Entry& TextCache::Get(std::string_view text, const TextStyle& style) {
  key_.clear();
  key_ += std::to_string(style.pixelSize);
  key_ += style.bold ? 'b' : 'r';
  key_ += static_cast<char>('0' + static_cast<int>(style.align));
  key_ += std::to_string(style.wrapWidth);
  key_ += '#';
  for (uint8_t c : {style.color.r, style.color.g, style.color.b, style.color.a}) key_ += static_cast<char>(c);
  key_ += '|';
  key_.append(text);
  auto it = entries_.find(key_);
  if (it == entries_.end()) {
    Entry e;
    e.texture = Rasterise(text, style, e.width, e.height, e.surface);
    it = entries_.emplace(key_, e).first;
  }
  it->second.lastUsed = frame_;
  return it->second;
}

void TextCache::EndFrame(int64_t keepFrames) {
  ++frame_;
  EvictUnused(entries_, frame_, keepFrames, Free);
}

namespace {

// Draws `glyphs` once more onto `canvas` at (x, y), keeping whichever coverage is stronger. Both
// are ARGB8888 and carry the same colour where they overlap, so the result never darkens the
// glyph edges the way blending onto the transparent canvas would.
void Overprint(const SDL_Surface* glyphs, SDL_Surface* canvas, int x, int y) {
  for (int r = 0; r < glyphs->h; ++r) {
    const int ty = y + r;
    if (ty < 0 || ty >= canvas->h) continue;
    const auto* src =
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(glyphs->pixels) + r * glyphs->pitch);
    auto* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(canvas->pixels) + ty * canvas->pitch);
    for (int c = 0; c < glyphs->w; ++c) {
      const int tx = x + c;
      if (tx < 0 || tx >= canvas->w) continue;
      if ((src[c] >> 24) > (dst[tx] >> 24)) dst[tx] = src[c];
    }
  }
}

}  // namespace

bool TextCache::SoftwareRenderer() {
  if (software_ < 0) {
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0 ? 1 : 0;
  }
  return software_ == 1;
}

SDL_Texture* TextCache::Rasterise(std::string_view text, const TextStyle& style, int& w, int& h, SDL_Surface*& pixels) {
  ++rasterised_;
  w = h = 0;
  pixels = nullptr;
  // Bold is the regular face printed again a pixel or two to the right. The font engine's own
  // emboldening nearly doubles every stroke, and the strokes of a dense character (疯, 期) run
  // together at title sizes.
  const int thicken = style.bold ? std::max(1, style.pixelSize / 24) : 0;
  TTF_Font* font = fonts_.Get(style.pixelSize, false);
  if (!font) return nullptr;
  std::vector<LaidLine> lines = LayoutText(font, ParseMarkup(text, style.color), style.wrapWidth, &style.color);
  const int skip = TTF_FontLineSkip(font);
  int maxW = 0;
  for (const auto& l : lines) maxW = std::max(maxW, l.width);
  if (maxW == 0) return nullptr;
  w = maxW + thicken;
  h = skip * static_cast<int>(lines.size());

  // The software renderer keeps a texture's pixels in memory like any surface: the text is laid
  // straight into them and the surface kept for turned drawing is a view of the same pixels.
  // Another renderer gets a copy and the surface keeps its own.
  SDL_Texture* shared = nullptr;
  SDL_Surface* canvas = nullptr;
  if (SoftwareRenderer()) {
    shared = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    void* pixelsOfTexture = nullptr;
    int pitch = 0;
    if (shared && SDL_LockTexture(shared, nullptr, &pixelsOfTexture, &pitch) == 0)
      canvas = SDL_CreateRGBSurfaceWithFormatFrom(pixelsOfTexture, w, h, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
    if (!canvas && shared) {
      SDL_DestroyTexture(shared);
      shared = nullptr;
    }
  }
  if (!canvas) canvas = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!canvas) return nullptr;
  SDL_FillRect(canvas, nullptr, SDL_MapRGBA(canvas->format, 0, 0, 0, 0));
  for (size_t li = 0; li < lines.size(); ++li) {
    const LaidLine& line = lines[li];
    int x = style.align == engine::Align::Left    ? 0
            : style.align == engine::Align::Right ? maxW - line.width
                                                  : (maxW - line.width) / 2;
    for (const auto& piece : line.pieces) {
      if (piece.text.empty()) continue;
      SDL_Color c{piece.color.r, piece.color.g, piece.color.b, piece.color.a};
      SDL_Surface* s = TTF_RenderUTF8_Blended(font, piece.text.c_str(), c);
      if (!s) continue;
      // Pieces do not overlap, so copy their pixels (alpha included) instead of blending them
      // onto the transparent canvas, which would darken the glyph edges.
      SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
      SDL_Rect dst{x, static_cast<int>(li) * skip, s->w, s->h};
      SDL_BlitSurface(s, nullptr, canvas, &dst);
      if (thicken > 0 && s->format->format == SDL_PIXELFORMAT_ARGB8888)
        for (int k = 1; k <= thicken; ++k) Overprint(s, canvas, x + k, static_cast<int>(li) * skip);
      x += Width(font, piece.text);
      SDL_FreeSurface(s);
    }
  }
  if (shared) SDL_UnlockTexture(shared);
  SDL_Texture* tex = shared ? shared : SDL_CreateTextureFromSurface(renderer_, canvas);
  if (tex) {
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    pixels = canvas;
  } else {
    SDL_FreeSurface(canvas);
  }
  return tex;
}

}  // namespace desktop
