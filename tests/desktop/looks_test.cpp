// How the renderer fits what the screens ask for into its room: a label shrunk to fit, a marked
// name kept on one line, wheel captions inside their sectors, turned text resampled smoothly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/engine.h"
#include "engine/sdl/markup.h"
#include "engine/sdl/offscreen.h"
#include "engine/sdl/resample.h"
#include "engine/sdl/text.h"
#include "support/game_fixture.h"

namespace {

constexpr engine::Color kGround{250, 240, 220, 255};

// The money chip holds ten digits and more: at the window's size and at a smaller one the
// text stays inside its label, drawn smaller.
TEST(LooksScaled, ALabelThatMustFitIsDrawnSmallerInsteadOfRunningOver) {
  for (const float scale : {1.0f, 0.72f}) {
    desktop::Offscreen off;
    std::string err;
    ASSERT_TRUE(off.Open("", err, 540, 960, scale)) << err;
    engine::Engine eng;
    engine::Node* root = eng.scene().root();
    engine::Node* ground = root->AddChild("Ground");
    ground->size = {540, 960};
    ground->Add<engine::Image>()->color = kGround;
    engine::Node* n = root->AddChild("Money");
    n->size = {144, 40};
    auto* l = n->Add<engine::Label>();
    l->text = "12345678901元";
    l->fontSize = 24;
    l->align = engine::Align::Left;
    l->shrinkToFit = true;
    off.Draw(root);
    int outside = 0, inside = 0;
    for (int y = static_cast<int>(460 * scale); y < static_cast<int>(500 * scale); ++y)
      for (int x = 0; x < static_cast<int>(540 * scale); ++x) {
        const bool ink = (off.Pixel(x, y) & 0xFFFFFF) != 0xFAF0DC;
        const float lx = x / scale;
        (lx >= 270 - 72 - 1 && lx <= 270 + 72 + 1 ? inside : outside) += ink;
      }
    EXPECT_EQ(outside, 0) << "at scale " << scale;
    EXPECT_GT(inside, 200) << "at scale " << scale;
  }
}

TEST(TextLayout, ANameMarkedInAMessageIsNotBrokenAcrossLines) {
  desktop::Offscreen off;
  std::string err;
  ASSERT_TRUE(off.Open("", err)) << err;
  const engine::Color base{0, 0, 0, 255};
  const auto runs = desktop::ParseMarkup("恭喜你，研发成功！你研发出了<color=#666600>烤羊肉串</color>", base);
  TTF_Font* font = off.fonts().Get(24);
  // A width at which the plain layout would split the name.
  int w = 0, h = 0;
  TTF_SizeUTF8(font, "恭喜你，研发成功！你研发出了烤羊肉", &w, &h);
  const auto plain = desktop::LayoutText(font, runs, w + 1);
  const auto kept = desktop::LayoutText(font, runs, w + 1, &base);
  ASSERT_EQ(plain.size(), 2u);
  EXPECT_EQ(plain[1].pieces.back().text, "串") << "without the rule the name is split";
  ASSERT_EQ(kept.size(), 2u);
  ASSERT_FALSE(kept[1].pieces.empty());
  EXPECT_EQ(kept[1].pieces.front().text, "烤羊肉串");
  for (const auto& line : kept) EXPECT_LE(line.width, w + 1);
}

// Wheel sectors from 14 to 117 degrees wide, as the game's: each caption, placed and scaled as
// the renderer does, lies wholly inside its sector, clear of the hub and the rim.
TEST(WheelCaptions, EveryCaptionFitsInsideItsSector) {
  const float radius = 200, hub = 28;
  const struct {
    float span, w, h;
  } cases[] = {{117, 104, 34}, {108, 78, 34}, {72, 92, 34}, {36, 92, 34}, {21, 92, 34}, {14, 52, 34}, {6, 52, 34}};
  for (const auto& c : cases) {
    const desktop::CaptionFit fit = desktop::FitWheelCaption(radius, c.span, c.w, c.h, hub);
    ASSERT_GT(fit.scale, 0) << c.span;
    EXPECT_LE(fit.scale, 1.0f);
    const float half = c.span / 2 * 3.14159265f / 180;
    // The caption runs along the sector's middle line (the x axis here).
    for (const float along : {-c.w / 2, c.w / 2})
      for (const float across : {-c.h / 2, c.h / 2}) {
        const float x = fit.centre + along * fit.scale, y = across * fit.scale;
        const float r = std::hypot(x, y), angle = std::atan2(std::fabs(y), x);
        EXPECT_LE(angle, half) << "a " << c.span << " degree sector";
        EXPECT_GT(r, hub) << "a " << c.span << " degree sector";
        EXPECT_LT(r, radius) << "a " << c.span << " degree sector";
      }
    if (c.span >= 72) {
      EXPECT_EQ(fit.scale, 1.0f) << "a wide sector keeps its caption's size";
    }
  }
}

// A turned image resampled bilinearly: its edges blend into what is around them (no stairs of
// whole pixels), and it keeps its area and its solid middle.
TEST(Resample, ATurnedImageHasSoftEdgesAndKeepsItsArea) {
  SDL_Surface* square = SDL_CreateRGBSurfaceWithFormat(0, 40, 40, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(square, nullptr);
  SDL_FillRect(square, nullptr, 0xFFFFFFFF);
  desktop::Affine m =
      desktop::Affine::Translate(60, 60) * desktop::Affine::Rotate(30) * desktop::Affine::Translate(-20, -20);
  int ox = 0, oy = 0;
  SDL_Surface* turned = desktop::TransformBilinear(square, m, ox, oy);
  ASSERT_NE(turned, nullptr);
  double alpha = 0;
  int partial = 0;
  for (int y = 0; y < turned->h; ++y)
    for (int x = 0; x < turned->w; ++x) {
      const auto* row = static_cast<const uint8_t*>(turned->pixels) + static_cast<size_t>(y) * turned->pitch;
      const uint32_t a = reinterpret_cast<const uint32_t*>(row)[x] >> 24;
      alpha += a / 255.0;
      partial += a > 20 && a < 235;
    }
  EXPECT_NEAR(alpha, 1600, 1600 * 0.06) << "the area of the 40 x 40 square";
  // A nearest-texel copy has next to no partly covered pixels; the edge is four sides of
  // some 40 pixels each.
  EXPECT_GT(partial, 80);
  const auto* mid = static_cast<const uint8_t*>(turned->pixels) + static_cast<size_t>(60 - oy) * turned->pitch;
  EXPECT_EQ(reinterpret_cast<const uint32_t*>(mid)[60 - ox], 0xFFFFFFFFu);
  SDL_FreeSurface(turned);

  // Scaling down by areas keeps the average and gives no dark fringe on a transparent ground.
  SDL_Surface* half = SDL_CreateRGBSurfaceWithFormat(0, 4, 2, 32, SDL_PIXELFORMAT_ARGB8888);
  auto* px = static_cast<uint32_t*>(half->pixels);
  for (int i = 0; i < 8; ++i) px[i] = (i % 2 == 0) ? 0xFFFF0000u : 0x00000000u;  // red, clear, red, clear
  SDL_Surface* small = desktop::ScaleDownArea(half, 2, 1);
  ASSERT_NE(small, nullptr);
  const uint32_t p = static_cast<uint32_t*>(small->pixels)[0];
  EXPECT_NEAR(static_cast<int>(p >> 24), 128, 1) << "half covered";
  EXPECT_EQ((p >> 16) & 0xFF, 255u) << "still pure red where it covers";
  SDL_FreeSurface(small);
  SDL_FreeSurface(half);
  SDL_FreeSurface(square);
}

// The veil blended straight into the screen's pixels gives exactly what SDL's own fill in blend
// mode gives, over a ground holding every value of every channel, and touches nothing outside
// its rectangle: on a surface with alpha (offscreen) and on one without (a window's).
TEST(Resample, ABlendedFillMatchesTheSoftwareRenderersFill) {
  constexpr int kW = 256, kH = 64;
  auto ground = [](int x, int y) {
    return static_cast<uint32_t>(x) << 24 | static_cast<uint32_t>((x * 3 + y) & 255) << 16 |
           static_cast<uint32_t>(255 - x) << 8 | static_cast<uint32_t>((x + y * 4) & 255);
  };
  struct Case {
    uint8_t r, g, b, a;
  };
  const Case cases[] = {{0, 0, 0, 40},      {255, 255, 255, 1},   {91, 200, 17, 128}, {255, 0, 128, 254},
                        {13, 77, 250, 200}, {255, 255, 255, 255}, {40, 40, 40, 0}};
  const SDL_Rect box{5, 3, 240, 50};
  for (const uint32_t format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888}) {
    const char* name = SDL_GetPixelFormatName(format);
    SDL_Surface* theirs = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, format);
    SDL_Surface* ours = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, format);
    ASSERT_TRUE(theirs && ours);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(theirs);
    ASSERT_NE(sdl, nullptr);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    for (const Case& c : cases) {
      for (SDL_Surface* s : {theirs, ours})
        for (int y = 0; y < kH; ++y)
          for (int x = 0; x < kW; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch)[x] =
                ground(x, y);
      SDL_SetRenderDrawColor(sdl, c.r, c.g, c.b, c.a);
      SDL_RenderFillRect(sdl, &box);
      SDL_RenderFlush(sdl);
      ASSERT_TRUE(desktop::BlendFill(ours, box.x, box.y, box.x + box.w, box.y + box.h, c.r, c.g, c.b, c.a)) << name;
      int differ = 0;
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          const size_t at = static_cast<size_t>(y) * static_cast<size_t>(theirs->pitch) + static_cast<size_t>(x) * 4;
          uint32_t a = 0, b = 0;
          std::memcpy(&a, static_cast<uint8_t*>(theirs->pixels) + at, 4);
          std::memcpy(&b, static_cast<uint8_t*>(ours->pixels) + at, 4);
          if (a != b && differ++ == 0)
            ADD_FAILURE() << name << ", colour " << int{c.r} << "," << int{c.g} << "," << int{c.b} << " alpha "
                          << int{c.a} << " at " << x << "," << y << ": SDL " << std::hex << a << ", ours " << b;
        }
      EXPECT_EQ(differ, 0) << name << ", alpha " << int{c.a};
    }
    // Off the surface's edges it is clipped, not written out of bounds.
    EXPECT_TRUE(desktop::BlendFill(ours, -10, -10, kW + 10, kH + 10, 1, 2, 3, 90)) << name;
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(ours);
    SDL_FreeSurface(theirs);
  }
  SDL_Surface* bgr = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ABGR8888);
  EXPECT_FALSE(desktop::BlendFill(bgr, 0, 0, 4, 4, 1, 2, 3, 90)) << "other layouts are left to SDL";
  SDL_FreeSurface(bgr);
}

// In a whole frame and in a redrawn region, at the window's size and at twice it, translucent
// panels over a striped ground come out the same whether the renderer blends them into its
// surface itself or leaves them to SDL.
TEST(LooksScaled, TranslucentPanelsLookTheSameBlendedDirectlyOrBySdl) {
  for (const float scale : {1.0f, 2.0f}) {
    engine::Engine eng;
    engine::Node* root = eng.scene().root();
    for (int i = 0; i < 6; ++i) {
      engine::Node* stripe = root->AddChild("Stripe");
      stripe->size = {540, 160};
      stripe->position = {0, -400.0f + 160.0f * static_cast<float>(i), 0};
      stripe->Add<engine::Image>()->color = {static_cast<uint8_t>(40 * i), 200, static_cast<uint8_t>(250 - 30 * i),
                                             255};
    }
    engine::Node* veil = root->AddChild("Veil");
    veil->size = {540, 960};
    veil->Add<engine::Image>()->color = {0, 0, 0, 40};
    engine::Node* panel = root->AddChild("Panel");
    panel->size = {201, 133};
    panel->position = {-37.5f, 61, 0};
    panel->Add<engine::Image>()->color = {250, 120, 30, 170};

    auto draw = [&](bool direct, bool region, std::vector<uint32_t>& pixels) {
      desktop::Offscreen off;
      std::string err;
      ASSERT_TRUE(off.Open("", err, 540, 960, scale)) << err;
      if (!direct) off.scene().SetTarget(nullptr);
      panel->position.x = -37.5f;
      off.Draw(root);
      if (region) {
        panel->position.x = 52;
        ASSERT_FALSE(off.DrawChanges(root).empty());
      }
      const SDL_Surface* s = off.surface();
      pixels.clear();
      for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) pixels.push_back(off.Pixel(x, y));
    };
    for (const bool region : {false, true}) {
      std::vector<uint32_t> sdl, ours;
      draw(false, region, sdl);
      draw(true, region, ours);
      ASSERT_EQ(sdl.size(), ours.size());
      size_t differ = 0;
      for (size_t i = 0; i < sdl.size(); ++i) differ += sdl[i] != ours[i];
      EXPECT_EQ(differ, 0u) << "scale " << scale << (region ? ", redrawn region" : ", whole frame");
    }
  }
}

}  // namespace
