#pragma once
// Text turned into textures, once: a label whose text, size, colour and wrap width did not change
// since the last frame is drawn from the cache without rasterising anything.
#include <SDL.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math.h"
#include "engine/sdl/fonts.h"
#include "engine/sdl/markup.h"
#include "engine/ui.h"

namespace desktop {

// Frees the entries of a cache of textures (a map to entries with `lastUsed`) that no frame has
// used for more than `keepFrames` frames; `free` releases one entry's pixels.
template <class Map, class Free>
void EvictUnused(Map& entries, int64_t frame, int64_t keepFrames, Free free) {
  for (auto it = entries.begin(); it != entries.end();) {
    if (frame - it->second.lastUsed > keepFrames) {
      free(it->second);
      it = entries.erase(it);
    } else {
      ++it;
    }
  }
}

struct TextStyle {
  int pixelSize = 24;  // raster size in device pixels
  bool bold = false;
  engine::Color color{0, 0, 0, 255};
  engine::Align align = engine::Align::Center;
  int wrapWidth = 0;  // device pixels; 0 keeps every line whole
  // Applied when the texture is drawn, not rasterised into it: a label fading out is drawn from
  // one texture all the way.
  uint8_t opacity = 255;
};

// One line of laid-out text: pieces of one colour each, left to right.
struct LaidLine {
  std::vector<TextRun> pieces;
  int width = 0;
};

// Breaks runs into lines no wider than `wrapWidth` (0: break only at line feeds). Chinese
// breaks between any two characters, other words at spaces (a word longer than the line is
// cut between letters); closing punctuation never starts a line. With `base`, a run marked in
// another colour (a meal's name in a message) is kept on one line when it fits one.
std::vector<LaidLine> LayoutText(TTF_Font* font, const std::vector<TextRun>& runs, int wrapWidth,
                                 const engine::Color* base = nullptr);

class TextCache {
 public:
  struct Entry {
    SDL_Texture* texture = nullptr;  // null for text with nothing visible
    SDL_Surface* surface = nullptr;  // its pixels, for drawing it turned with filtering (the texture's own on
                                     // the software renderer)
    int width = 0, height = 0;       // device pixels
    int64_t lastUsed = 0;
  };

  TextCache(SDL_Renderer* renderer, FontBook& fonts) : renderer_(renderer), fonts_(fonts) {}
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // The texture of `text` in `style`, rasterised only when not cached.
  const Entry& Get(std::string_view text, const TextStyle& style);

  // Ends a frame: entries unused for `keepFrames` frames are freed.
  void EndFrame(int64_t keepFrames = 90);
  void Clear();

  size_t size() const { return entries_.size(); }
  int64_t rasterised() const { return rasterised_; }  // texts turned into pixels so far

 private:
  static void Free(Entry& e);
  bool SoftwareRenderer();
  SDL_Texture* Rasterise(std::string_view text, const TextStyle& style, int& w, int& h, SDL_Surface*& pixels);

  SDL_Renderer* renderer_;
  FontBook& fonts_;
  std::unordered_map<std::string, Entry> entries_;
  std::string key_;    // reused, so a cached lookup allocates nothing
  int software_ = -1;  // whether the renderer is SDL's software one; -1 until asked
  int64_t frame_ = 0;
  int64_t rasterised_ = 0;
};

}  // namespace desktop
