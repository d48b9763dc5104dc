#pragma once
// Pixel filters the software renderer lacks: scaling a picture down by averaging whole areas,
// and drawing an image under any rotation with bilinear sampling. SDL's software renderer
// samples the nearest texel, which turns a rotated caption's edges into stairs.
#include <SDL.h>

#include <cstdint>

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

// Blends one colour over the device pixels [x0, x1) x [y0, y1) of an ARGB8888 or RGB888
// surface, pixel for pixel as SDL's software renderer fills a rectangle in blend mode, in a
// fraction of its time (a translucent veil over the whole screen is the costliest thing it
// draws). False, with nothing drawn, when the surface is of another format or must be locked.
bool BlendFill(SDL_Surface* dst, int x0, int y0, int x1, int y1, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

// Blends one colour over the device pixels [x0, x1) x [y0, y1) that lie inside the ellipse about
// (`cx`, `cy`) with radii `rx` and `ry` (device pixels): a rounded corner. Its rim is shaded by how
// far each pixel's centre lies from the edge, whole half a pixel inside and clear half a pixel
// outside, as a fan of triangles with a one-pixel feathered rim would draw it. The same formats
// as BlendFill.
bool BlendCorner(SDL_Surface* dst, int x0, int y0, int x1, int y1, float cx, float cy, float rx, float ry, uint8_t r,
                 uint8_t g, uint8_t b, uint8_t a);

}  // namespace desktop
