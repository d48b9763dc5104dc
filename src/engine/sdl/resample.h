#pragma once
// Pixel filters the software renderer lacks: scaling a picture down by averaging whole areas,
// and drawing an image under any rotation with bilinear sampling. SDL's software renderer
// samples the nearest texel, which turns a rotated caption's edges into stairs.
#include <SDL.h>

#include "engine/sdl/transform.h"

namespace desktop {

// A new ARGB8888 surface of `w` x `h` whose every pixel is the average of the source area it
// covers, in premultiplied alpha (no dark fringes where a glyph meets transparency). Null when
// the source is not 32-bit or a size is not positive.
SDL_Surface* ScaleDownArea(const SDL_Surface* src, int w, int h);

// Draws `src` (ARGB8888) mapped by `m` (source pixel coordinates to device pixels) into a new
// ARGB8888 surface that covers the mapped image's device-pixel bounds; `originX`/`originY`
// receive where its top-left pixel goes. Each pixel samples the source bilinearly at its
// centre. Null when nothing would be visible.
SDL_Surface* TransformBilinear(const SDL_Surface* src, const Affine& m, int& originX, int& originY);

}  // namespace desktop
