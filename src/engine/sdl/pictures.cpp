/*
 * Keeps emoji glyphs as textures ready to draw, in two stages. Get looks for a texture by size and
 * glyph; on a miss, Source supplies the full-size bitmap, from its few kept ones or from the font,
 * and Get scales it and uploads it. EndFrame moves the frame count on and drops textures that have
 * gone unused.
 */
#include "engine/sdl/pictures.h"

#include <algorithm>

#include "engine/sdl/resample.h"
#include "engine/sdl/text.h"

namespace desktop {

std::string TextOnlyNote(const std::string& why) {
  return why + "; meals and materials are shown by name only";
}

PictureCache::~PictureCache() {
  // Clear drops only the textures; the full-size surfaces are freed separately here.
  Clear();
  for (auto& [glyph, s] : sources_) SDL_FreeSurface(s.surface);
}

void PictureCache::Clear() {
  for (auto& [k, e] : entries_)
    if (e.texture) SDL_DestroyTexture(e.texture);
  entries_.clear();
}

SDL_Surface* PictureCache::Source(std::string_view glyph) {
  if (auto it = sources_.find(glyph); it != sources_.end()) {
    it->second.used = ++sourceUses_;
    return it->second.surface;
  }
  if (sources_.size() >= kKeptSources) {
    // The smallest use number is the glyph asked for longest ago. Its surface is freed, so a
    // pointer from Source is good only until the next call.
    auto oldest = std::min_element(sources_.begin(), sources_.end(),
                                   [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
    SDL_FreeSurface(oldest->second.surface);
    sources_.erase(oldest);
  }
  SDL_Surface* s = nullptr;
  if (TTF_Font* face = fonts_.pictures()) {
    ++rasterised_;
    const std::string text(glyph);
    // The colour comes from the glyph itself; the one given only tints outline glyphs.
    SDL_Surface* raw = TTF_RenderUTF8_Blended(face, text.c_str(), SDL_Color{0, 0, 0, 255});
    if (raw && raw->format->format != SDL_PIXELFORMAT_ARGB8888) {
      s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(raw);
    } else {
      s = raw;
    }
  }
  // A null result is stored too, so a glyph that failed is not tried again while it is kept.
  sources_.emplace(std::string(glyph), KeptSource{s, ++sourceUses_});
  return s;
}

const PictureCache::Entry& PictureCache::Get(std::string_view glyph, int side) {
  side = std::clamp(side, 1, 1024);
  // Size first, then glyph, as in "40|" and the glyph's bytes: digits end at the bar, so two pairs
  // cannot share a key.
  key_.assign(std::to_string(side));
  key_ += '|';
  key_.append(glyph);
  auto it = entries_.find(key_);
  if (it == entries_.end()) {
    Entry e;
    if (SDL_Surface* src = glyph.empty() ? nullptr : Source(glyph)) {
      // Fitted into the square, the aspect of the glyph's bitmap kept.
      const float k = static_cast<float>(side) / static_cast<float>(std::max(src->w, src->h));
      // The longer side fills the square: a 136 x 128 bitmap at side 40 becomes 40 x 38. At least
      // 1, so a very thin glyph keeps a pixel.
      e.width = std::max(1, static_cast<int>(static_cast<float>(src->w) * k + 0.5f));
      e.height = std::max(1, static_cast<int>(static_cast<float>(src->h) * k + 0.5f));
      if (SDL_Surface* small = ScaleDownArea(src, e.width, e.height)) {
        e.texture = SDL_CreateTextureFromSurface(renderer_, small);
        SDL_FreeSurface(small);
      }
      if (e.texture) {
        SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeLinear);
      }
    }
    // Entries without a texture are kept as well, which spares a repeated attempt every frame.
    it = entries_.emplace(key_, e).first;
  }
  // Stamped on hits and misses alike, since EndFrame judges by it what may go.
  it->second.lastUsed = frame_;
  return it->second;
}

void PictureCache::EndFrame(int64_t keepFrames) {
  ++frame_;
  EvictUnused(entries_, frame_, keepFrames, [](Entry& e) {
    if (e.texture) SDL_DestroyTexture(e.texture);
  });
}

}  // namespace desktop
