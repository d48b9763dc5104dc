// The chart: money (log scale, left) and meals owned (right) per day. Drawn with SDL's
// software renderer onto a surface and written with SDL_image, like the game's screenshots.
#include <algorithm>
#include <cmath>
#include <string>

#include "balance/report.h"

#ifdef BALANCE_CHART
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include "engine/sdl/fonts.h"
#endif

namespace balance {

#ifndef BALANCE_CHART
// Stands in when BALANCE_CHART is not defined, with the same signature so that callers need no
// condition of their own. It reports failure through `err`, which main prints without changing its
// exit code.
bool WriteChart(const std::string& path, const std::vector<SeedResult>&, std::string& err) {
  err = "this build has no SDL, so no chart was drawn (" + path + ")";
  return false;
}
#else

namespace {

constexpr int kWidth = 1200, kHeight = 700;
// The margins leave a plot of 1030 by 570 pixels: 1200 - 90 - 80 across and 700 - 60 - 70 down.
// The axis labels, title and legend are drawn in them.
constexpr int kLeft = 90, kRight = 80, kTop = 60, kBottom = 70;
const SDL_Color kMoney{31, 119, 180, 255};
const SDL_Color kMeals{230, 110, 20, 255};
const SDL_Color kEarned{44, 160, 44, 255};
const SDL_Color kInk{40, 40, 40, 255};
const SDL_Color kGrid{225, 225, 225, 255};

// Takes its argument by value because it sorts it. An even count averages the middle two, so {1,
// 3, 5, 9} gives 4; an empty list gives 0.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Borrows the renderer and the font, which WriteChart releases. Line draws in whatever colour was
// last set with Colour, while Text is given its own.
class Canvas {
 public:
  Canvas(SDL_Renderer* r, TTF_Font* font) : r_(r), font_(font) {}
  void Colour(SDL_Color c) { SDL_SetRenderDrawColor(r_, c.r, c.g, c.b, c.a); }
  void Line(double x0, double y0, double x1, double y1, int thickness) {
    // Integer division makes thickness 1 a single offset of 0 and thickness 3 the offsets -1, 0
    // and 1. Each offset is applied once vertically and once sideways, so both flat and steep
    // lines gain width.
    for (int o = -(thickness / 2); o <= thickness / 2; ++o) {
      SDL_RenderDrawLineF(r_, static_cast<float>(x0), static_cast<float>(y0 + o), static_cast<float>(x1),
                          static_cast<float>(y1 + o));
      SDL_RenderDrawLineF(r_, static_cast<float>(x0 + o), static_cast<float>(y0), static_cast<float>(x1 + o),
                          static_cast<float>(y1));
    }
  }
  // Text with its anchor: 0 left, 1 centre, 2 right.
  void Text(const std::string& s, int x, int y, SDL_Color c, int anchor = 0) {
    // Without a font the labels are left out and the rest of the chart is still drawn.
    if (!font_) return;
    SDL_Surface* surf = TTF_RenderUTF8_Blended(font_, s.c_str(), c);
    if (!surf) return;
    SDL_Texture* tex = SDL_CreateTextureFromSurface(r_, surf);
    // `y` is the vertical middle of the text. With anchor 2, text 40 pixels wide at x 82 starts at
    // 42.
    SDL_Rect dst{x - (anchor == 1 ? surf->w / 2 : anchor == 2 ? surf->w : 0), y - surf->h / 2, surf->w, surf->h};
    SDL_RenderCopy(r_, tex, nullptr, &dst);
    SDL_DestroyTexture(tex);
    SDL_FreeSurface(surf);
  }

 private:
  SDL_Renderer* r_;
  TTF_Font* font_;
};

}  // namespace

// Finds the ranges of the data first, since both scales depend on them, then draws grid, axes,
// curves and captions onto a surface in memory and saves it as PNG.
bool WriteChart(const std::string& path, const std::vector<SeedResult>& results, std::string& err) {
  int32_t days = 0;
  // Starting at 10 keeps `topDecade` at 1 or more, and yMoney divides by it.
  double maxMoney = 10;
  int32_t maxMeals = 1;
  // Money earned so far: every source's net income summed up to the end of each day.
  std::vector<std::vector<double> > earned;
  for (const auto& r : results) {
    // A seed without days still gets its empty row. Within a row, entry i is drawn as day i + 1.
    earned.emplace_back();
    double sum = 0;
    for (const auto& d : r.days) {
      days = std::max(days, d.day);
      sum += static_cast<double>(d.StallNet() + d.WheelNet() + d.FestivalNet() + d.SellBackNet());
      earned.back().push_back(sum);
      maxMoney = std::max({maxMoney, static_cast<double>(d.money), sum});
      maxMeals = std::max(maxMeals, d.meals);
    }
  }
  // Checked before SDL or the font library is touched, so there is nothing to release here.
  if (days == 0) {
    err = "no day was played, nothing to chart";
    return false;
  }
  // Rounded up to a multiple of five so that the last label on the right sits exactly at the top:
  // 12 meals give 15.
  maxMeals = static_cast<int32_t>(std::ceil(maxMeals / 5.0) * 5);
  // The top is a whole power of ten: 34000 has a logarithm of about 4.53, so the axis ends at
  // 10^5.
  const double topDecade = std::ceil(std::log10(maxMoney));

  if (TTF_Init() != 0) {
    err = std::string("TTF_Init: ") + TTF_GetError();
    return false;
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* r = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  // The renderer is also null when the surface could not be made, so one check covers both
  // failures.
  if (!r) {
    err = std::string("software renderer: ") + SDL_GetError();
    if (surface) SDL_FreeSurface(surface);
    return false;
  }
  desktop::FontFile file;
  std::string fontErr;
  // A missing font is not an error: the pointer stays null and Canvas skips the text.
  TTF_Font* font =
      desktop::FindChineseFont(file, fontErr) ? TTF_OpenFontIndex(file.path.c_str(), 16, file.index) : nullptr;
  Canvas c(r, font);
  c.Colour({255, 255, 255, 255});
  SDL_RenderClear(r);

  const double plotW = kWidth - kLeft - kRight, plotH = kHeight - kTop - kBottom;
  // Day 1 falls on the left edge and the last day on the right; with 11 days, day 6 is at 90 +
  // 1030 * 5 / 10 = 605. The max avoids dividing by zero when one day was played.
  auto x = [&](double day) { return kLeft + plotW * (day - 1) / std::max(1, days - 1); };
  // Amounts below 1, debts included, are lifted to 1 and lie on the bottom line, since they have
  // no usable logarithm here. With four decades, 100 is drawn at 60 + 570 * (1 - 2 / 4) = 345.
  auto yMoney = [&](double money) { return kTop + plotH * (1 - std::log10(std::max(money, 1.0)) / topDecade); };
  auto yMeals = [&](double meals) { return kTop + plotH * (1 - meals / maxMeals); };

  // Grid: a line per decade of money and per ten days.
  for (int dec = 0; dec <= static_cast<int>(topDecade); ++dec) {
    const double y = yMoney(std::pow(10.0, dec));
    c.Colour(kGrid);
    c.Line(kLeft, y, kLeft + plotW, y, 1);
    // The exponent loses 3 for k and 6 for M, so decade 4 reads 10k and decade 7 reads 10M.
    std::string label = dec < 3   ? std::to_string(static_cast<int>(std::pow(10.0, dec)))
                        : dec < 6 ? std::to_string(static_cast<int>(std::pow(10.0, dec - 3))) + "k"
                                  : std::to_string(static_cast<int>(std::pow(10.0, dec - 6))) + "M";
    c.Text(label, kLeft - 8, static_cast<int>(y), kMoney, 2);
  }
  for (int m = 0; m <= maxMeals; m += 5)
    c.Text(std::to_string(m), kLeft + static_cast<int>(plotW) + 8, static_cast<int>(yMeals(m)), kMeals, 0);
  const int step = days <= 20 ? 2 : 10;
  // The first step is one shorter, so the lines move from day 1 onto round days: 1, 10, 20 or 1,
  // 2, 4.
  for (int d = 1; d <= days; d += (d == 1 && step > 1 ? step - 1 : step)) {
    c.Colour(kGrid);
    c.Line(x(d), kTop, x(d), kTop + plotH, 1);
    c.Text(std::to_string(d), static_cast<int>(x(d)), kTop + static_cast<int>(plotH) + 16, kInk, 1);
  }
  c.Colour(kInk);
  c.Line(kLeft, kTop, kLeft, kTop + plotH, 1);
  c.Line(kLeft, kTop + plotH, kLeft + plotW, kTop + plotH, 1);
  c.Line(kLeft + plotW, kTop, kLeft + plotW, kTop + plotH, 1);

  // Every seed thin and pale, then the median of the seeds thick.
  auto series = [&](auto value, auto y, SDL_Color colour) {
    SDL_Color pale{colour.r, colour.g, colour.b, 70};
    // The alpha of 70 in the pale colour has an effect only with blending switched on.
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    for (const auto& res : results) {
      c.Colour(pale);
      for (size_t i = 1; i < res.days.size(); ++i)
        c.Line(x(res.days[i - 1].day), y(value(res.days[i - 1])), x(res.days[i].day), y(value(res.days[i])), 1);
    }
    c.Colour(colour);
    double px = 0, py = 0;
    for (int32_t d = 1; d <= days; ++d) {
      std::vector<double> v;
      for (const auto& res : results)
        for (const auto& row : res.days)
          if (row.day == d) v.push_back(value(row));
      // A day no seed has is passed over, and the next line starts from the last point stored.
      if (v.empty()) continue;
      const double nx = x(d), ny = y(Median(v));
      if (d > 1) c.Line(px, py, nx, ny, 3);
      px = nx;
      py = ny;
    }
  };
  series([](const DayRow& d) { return static_cast<double>(d.money); }, yMoney, kMoney);
  {
    // The running total of net income, seed by seed and as the median.
    SDL_Color pale{kEarned.r, kEarned.g, kEarned.b, 70};
    for (const auto& e : earned) {
      c.Colour(pale);
      for (size_t i = 1; i < e.size(); ++i)
        c.Line(x(static_cast<double>(i)), yMoney(e[i - 1]), x(static_cast<double>(i + 1)), yMoney(e[i]), 1);
    }
    c.Colour(kEarned);
    for (int32_t d = 2; d <= days; ++d) {
      std::vector<double> a, b;
      for (const auto& e : earned)
        if (static_cast<size_t>(d) <= e.size()) {
          // Both ends of a segment use the same seeds, those that reached day d. Entry d - 2 is
          // the day before and d - 1 is day d itself, so a seed that stopped earlier affects
          // neither end.
          a.push_back(e[static_cast<size_t>(d) - 2]);
          b.push_back(e[static_cast<size_t>(d) - 1]);
        }
      if (!a.empty()) c.Line(x(d - 1), yMoney(Median(a)), x(d), yMoney(Median(b)), 3);
    }
  }
  series([](const DayRow& d) { return static_cast<double>(d.meals); }, yMeals, kMeals);

  c.Text(
      "Snack Stall balance: money in hand and money earned so far (log scale, left), meals owned (right); "
      "median of " +
          std::to_string(results.size()) + " seeds thick, each seed thin",
      kLeft, 18, kInk);
  c.Text("day", kLeft + static_cast<int>(plotW / 2), kHeight - 22, kInk, 1);
  c.Text("money in hand", kLeft, 44, kMoney, 0);
  c.Text("earned so far", kLeft + 150, 44, kEarned, 0);
  c.Text("meals owned", kWidth - kRight, 44, kMeals, 2);

  // Completes any drawing still queued in the renderer before the surface is saved.
  SDL_RenderPresent(r);
  // The result is kept instead of returned at once, so the releases below run after a failed save
  // too. The font must be closed before TTF_Quit, and the renderer goes before the surface it
  // draws on.
  const bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
  if (!ok) err = std::string("IMG_SavePNG: ") + IMG_GetError();
  if (font) TTF_CloseFont(font);
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(surface);
  TTF_Quit();
  return ok;
}

#endif

}  // namespace balance
