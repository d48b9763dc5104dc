#pragma once
// Pictures of meals and materials: colour emoji glyphs rendered once at the font's bitmap size,
// scaled down by area averaging and kept as textures, one per glyph and size.
#include <SDL.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/sdl/fonts.h"

namespace desktop {

// The log line of a game drawn without pictures.
std::string TextOnlyNote(const std::string& why);

class PictureCache {
 public:
  struct Entry {
    SDL_Texture* texture = nullptr;  // null when the glyph cannot be drawn
    int width = 0, height = 0;       // device pixels
    int64_t lastUsed = 0;
  };

  PictureCache(SDL_Renderer* renderer, FontBook& fonts) : renderer_(renderer), fonts_(fonts) {}
  ~PictureCache();
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;

  // Whether pictures can be drawn at all (the emoji face is open).
  bool available() const { return fonts_.pictures() != nullptr; }
  // The texture of `glyph` fitted into a square of `side` device pixels (its aspect kept).
  const Entry& Get(std::string_view glyph, int side);

  void EndFrame(int64_t keepFrames = 90);
  void Clear();
  size_t size() const { return entries_.size(); }
  int64_t rasterised() const { return rasterised_; }  // glyphs taken from the font so far

 private:
  SDL_Surface* Source(std::string_view glyph);

  SDL_Renderer* renderer_;
  FontBook& fonts_;
  std::unordered_map<std::string, Entry> entries_;
  // The full-size colour glyphs last taken from the font, a few of them: scaled again when a new
  // size is asked for soon after (one glyph drawn at two sizes on a screen). All of them would be
  // some 70 KB a glyph for as long as the game runs; one gone is taken from the font again.
  struct KeptSource {
    SDL_Surface* surface = nullptr;
    int64_t used = 0;
  };
  static constexpr size_t kKeptSources = 8;
  std::map<std::string, KeptSource, std::less<>> sources_;
  int64_t sourceUses_ = 0;
  std::string key_;
  int64_t frame_ = 0;
  int64_t rasterised_ = 0;
};

}  // namespace desktop
