#include "engine/sdl/resample.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace desktop {

namespace {

bool Is32(const SDL_Surface* s) {
  return s && s->format->format == SDL_PIXELFORMAT_ARGB8888;
}

uint32_t PixelAt(const SDL_Surface* s, int x, int y) {
  const auto* row = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * static_cast<size_t>(s->pitch);
  return reinterpret_cast<const uint32_t*>(row)[x];
}

uint32_t* Row(SDL_Surface* s, int y) {
  return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) +
                                     static_cast<size_t>(y) * static_cast<size_t>(s->pitch));
}

// Premultiplied channels of an ARGB pixel: a, r*a, g*a, b*a (0..255 scale).
struct Premul {
  float a = 0, r = 0, g = 0, b = 0;
  void Add(uint32_t p, float w) {
    const float alpha = static_cast<float>(p >> 24) * w;
    a += alpha;
    r += static_cast<float>((p >> 16) & 0xFF) * alpha;
    g += static_cast<float>((p >> 8) & 0xFF) * alpha;
    b += static_cast<float>(p & 0xFF) * alpha;
  }
  uint32_t Pack() const {
    if (a <= 0.0f) return 0;
    auto ch = [&](float v) { return Round(v / a); };
    return Round(a) << 24 | ch(r) << 16 | ch(g) << 8 | ch(b);
  }
  // The nearest whole number, halves away from zero (as std::lround), held to 0..255. The sums
  // are never negative; adding the half in double precision is exact, so truncating it rounds
  // as lround does, without its call per channel.
  static uint32_t Round(float v) {
    const double up = static_cast<double>(v) + 0.5;
    return up <= 0 ? 0u : up >= 255 ? 255u : static_cast<uint32_t>(up);
  }
};

}  // namespace

SDL_Surface* ScaleDownArea(const SDL_Surface* src, int w, int h) {
  if (!Is32(src) || w <= 0 || h <= 0 || src->w <= 0 || src->h <= 0) return nullptr;
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!dst) return nullptr;
  const float sx = static_cast<float>(src->w) / static_cast<float>(w),
              sy = static_cast<float>(src->h) / static_cast<float>(h);
  // Per destination column, the source columns it covers and how much of each.
  struct Span {
    int first = 0, last = 0;
    std::vector<float> weight;
  };
  auto spans = [](int n, float step, int limit) {
    std::vector<Span> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      const float lo = static_cast<float>(i) * step,
                  hi = std::min(static_cast<float>(i + 1) * step, static_cast<float>(limit));
      Span& s = out[static_cast<size_t>(i)];
      s.first = static_cast<int>(std::floor(lo));
      s.last = std::min(limit - 1, static_cast<int>(std::ceil(hi)) - 1);
      for (int k = s.first; k <= s.last; ++k)
        s.weight.push_back(
            std::max(0.0f, std::min(hi, static_cast<float>(k) + 1.0f) - std::max(lo, static_cast<float>(k))));
    }
    return out;
  };
  const std::vector<Span> cols = spans(w, sx, src->w), rows = spans(h, sy, src->h);
  for (int y = 0; y < h; ++y) {
    const Span& ry = rows[static_cast<size_t>(y)];
    uint32_t* out = Row(dst, y);
    for (int x = 0; x < w; ++x) {
      const Span& cx = cols[static_cast<size_t>(x)];
      Premul sum;
      float total = 0;
      for (int j = ry.first; j <= ry.last; ++j)
        for (int i = cx.first; i <= cx.last; ++i) {
          const float wgt = ry.weight[static_cast<size_t>(j - ry.first)] * cx.weight[static_cast<size_t>(i - cx.first)];
          sum.Add(PixelAt(src, i, j), wgt);
          total += wgt;
        }
      if (total > 0) sum.a /= total, sum.r /= total, sum.g /= total, sum.b /= total;
      // Pack divides the colour sums by the summed alpha, so they stay premultiplied until then.
      out[x] = sum.Pack();
    }
  }
  return dst;
}

SDL_Surface* TransformBilinear(const SDL_Surface* src, const Affine& m, int& originX, int& originY) {
  if (!Is32(src) || src->w <= 0 || src->h <= 0) return nullptr;
  const float w = static_cast<float>(src->w), h = static_cast<float>(src->h);
  const engine::Vec2 p[4] = {m.Apply(0, 0), m.Apply(w, 0), m.Apply(w, h), m.Apply(0, h)};
  float lx = p[0].x, hx = lx, ly = p[0].y, hy = ly;
  for (const auto& q : p)
    lx = std::min(lx, q.x), hx = std::max(hx, q.x), ly = std::min(ly, q.y), hy = std::max(hy, q.y);
  if (!std::isfinite(lx) || !std::isfinite(ly) || !std::isfinite(hx) || !std::isfinite(hy)) return nullptr;
  originX = static_cast<int>(std::floor(lx)) - 1;
  originY = static_cast<int>(std::floor(ly)) - 1;
  const int ow = static_cast<int>(std::ceil(hx)) + 1 - originX, oh = static_cast<int>(std::ceil(hy)) + 1 - originY;
  if (ow <= 0 || oh <= 0 || ow > 4096 || oh > 4096) return nullptr;
  const float det = m.a * m.d - m.b * m.c;
  if (det == 0 || !std::isfinite(det)) return nullptr;
  // The inverse map, device pixels to source pixels.
  const float ia = m.d / det, ib = -m.b / det, ic = -m.c / det, id = m.a / det;
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, ow, oh, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!dst) return nullptr;
  auto texel = [&](int x, int y) -> uint32_t {
    if (x < 0 || y < 0 || x >= src->w || y >= src->h) return 0;
    return PixelAt(src, x, y);
  };
  // A turned caption covers a slanted band of its bounding box; each row is worked out only
  // over the columns its source can reach (widened by two so that rounding never cuts a pixel
  // the test below would keep), the rest left transparent.
  auto reach = [](float start, float step, float lo, float hi, float& from, float& to) {
    if (step == 0) {
      if (start < lo || start >= hi) from = 1, to = 0;
      return;
    }
    float a = (lo - start) / step, b = (hi - start) / step;
    if (a > b) std::swap(a, b);
    from = std::max(from, a), to = std::min(to, b);
  };
  for (int y = 0; y < oh; ++y) {
    uint32_t* out = Row(dst, y);
    const float dy = static_cast<float>(originY + y) + 0.5f - m.ty, dx0 = static_cast<float>(originX) + 0.5f - m.tx;
    float from = 0, to = static_cast<float>(ow);
    reach(ia * dx0 + ic * dy - 0.5f, ia, -1, w, from, to);
    reach(ib * dx0 + id * dy - 0.5f, ib, -1, h, from, to);
    const int first = from > to ? ow : std::clamp(static_cast<int>(std::floor(from)) - 2, 0, ow);
    const int last = from > to ? ow : std::clamp(static_cast<int>(std::ceil(to)) + 2, first, ow);
    std::fill(out, out + first, 0u);
    std::fill(out + last, out + ow, 0u);
    const float cy = ic * dy, dyy = id * dy;
    for (int x = first; x < last; ++x) {
      const float dx = static_cast<float>(originX + x) + 0.5f - m.tx;
      // Texel centres sit at half coordinates.
      const float fx = ia * dx + cy - 0.5f, fy = ib * dx + dyy - 0.5f;
      const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
      if (x0 < -1 || y0 < -1 || x0 >= src->w || y0 >= src->h) {
        out[x] = 0;
        continue;
      }
      const float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
      uint32_t t00, t10, t01, t11;
      if (x0 >= 0 && y0 >= 0 && x0 + 1 < src->w && y0 + 1 < src->h) {
        const uint32_t* top = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(src->pixels) + static_cast<size_t>(y0) * static_cast<size_t>(src->pitch));
        const uint32_t* below = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(top) + src->pitch);
        t00 = top[x0], t10 = top[x0 + 1], t01 = below[x0], t11 = below[x0 + 1];
      } else {
        t00 = texel(x0, y0), t10 = texel(x0 + 1, y0), t01 = texel(x0, y0 + 1), t11 = texel(x0 + 1, y0 + 1);
      }
      // Most of a caption is clear between its strokes.
      if (((t00 | t10 | t01 | t11) >> 24) == 0) {
        out[x] = 0;
        continue;
      }
      Premul sum;
      sum.Add(t00, (1 - tx) * (1 - ty));
      sum.Add(t10, tx * (1 - ty));
      sum.Add(t01, (1 - tx) * ty);
      sum.Add(t11, tx * ty);
      out[x] = sum.Pack();
    }
  }
  return dst;
}

namespace {

// Each channel becomes colour x alpha / 255 + channel x (255 - alpha) / 255, both rounded down;
// alpha itself as though its colour were 255. Two channels at a time in the halves of a 32-bit
// word: x / 255 for x up to 255 x 255 is (x + 1 + (x >> 8)) >> 8, which never carries from one
// half into the other.
struct Blend {
  uint32_t add, keep, mask;
  Blend(uint8_t r, uint8_t g, uint8_t b, uint8_t a, uint32_t channels) : keep(255u - a), mask(channels) {
    auto premul = [a](uint8_t c) { return static_cast<uint32_t>(c) * a / 255u; };
    add = (static_cast<uint32_t>(a) << 24 | premul(r) << 16 | premul(g) << 8 | premul(b)) & mask;
  }
  uint32_t Over(uint32_t d) const {
    auto div255 = [](uint32_t x) { return ((x + 0x00010001u + ((x >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu; };
    return (add + (div255((d & 0x00FF00FFu) * keep) | div255(((d >> 8) & 0x00FF00FFu) * keep) << 8)) & mask;
  }
};

// The mask of the channels a pixel of `dst` keeps, or 0 when it cannot be drawn into here. A
// window's own surface is usually RGB888: the same channels with the top byte unused, which SDL
// leaves zero.
uint32_t ChannelMask(const SDL_Surface* dst) {
  if (!dst || SDL_MUSTLOCK(dst)) return 0;
  if (dst->format->format == SDL_PIXELFORMAT_ARGB8888) return 0xFFFFFFFFu;
  if (dst->format->format == SDL_PIXELFORMAT_RGB888) return 0x00FFFFFFu;
  return 0;
}

}  // namespace

bool BlendFill(SDL_Surface* dst, int x0, int y0, int x1, int y1, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  const uint32_t mask = ChannelMask(dst);
  if (mask == 0) return false;
  x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, dst->w), y1 = std::min(y1, dst->h);
  if (x1 <= x0 || y1 <= y0) return true;
  const Blend blend(r, g, b, a, mask);
  for (int y = y0; y < y1; ++y) {
    uint32_t* row = Row(dst, y);
    for (int x = x0; x < x1; ++x) row[x] = blend.Over(row[x]);
  }
  return true;
}

bool BlendCorner(SDL_Surface* dst, int x0, int y0, int x1, int y1, float cx, float cy, float rx, float ry, uint8_t r,
                 uint8_t g, uint8_t b, uint8_t a) {
  const uint32_t mask = ChannelMask(dst);
  if (mask == 0) return false;
  x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, dst->w), y1 = std::min(y1, dst->h);
  if (x1 <= x0 || y1 <= y0 || rx <= 0 || ry <= 0) return true;
  const Blend whole(r, g, b, a, mask);
  const bool round = rx == ry;
  for (int y = y0; y < y1; ++y) {
    uint32_t* row = Row(dst, y);
    const float dy = static_cast<float>(y) + 0.5f - cy;
    for (int x = x0; x < x1; ++x) {
      const float dx = static_cast<float>(x) + 0.5f - cx;
      // How far the pixel's centre lies outside the edge, in pixels (negative inside). An
      // ellipse's is its level's excess over 1 divided by the level's slope.
      float out;
      if (round) {
        out = std::sqrt(dx * dx + dy * dy) - rx;
      } else {
        const float nx = dx / rx, ny = dy / ry, level = std::sqrt(nx * nx + ny * ny);
        const float slope = std::sqrt(nx * nx / (rx * rx) + ny * ny / (ry * ry));
        out = slope > 0 ? (level - 1) * level / slope : -rx;
      }
      if (out <= -0.5f) {
        row[x] = whole.Over(row[x]);
      } else if (out < 0.5f) {
        const auto shade = static_cast<uint8_t>(std::lround((0.5f - out) * static_cast<float>(a)));
        row[x] = Blend(r, g, b, shade, mask).Over(row[x]);
      }
    }
  }
  return true;
}

}  // namespace desktop
