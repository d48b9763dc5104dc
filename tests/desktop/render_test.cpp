// What the renderer puts on screen for each kind of image and label, checked pixel by pixel on
// the software renderer (which is pixel-stable).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/engine.h"
#include "engine/sdl/offscreen.h"

namespace {

using engine::Color;

uint32_t Argb(Color c) {
  return (uint32_t{c.a} << 24) | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
}

constexpr Color kGround{250, 240, 220, 255};
constexpr Color kRed{200, 30, 30, 255};
constexpr Color kBlue{30, 60, 200, 255};
constexpr Color kGreen{40, 160, 60, 255};

struct Rgb {
  int r, g, b;
};
Rgb RgbOf(uint32_t p) {
  return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
}
int Saturation(Rgb c) {
  return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
}
int Lightness(Rgb c) {
  return c.r + c.g + c.b;
}

class Render : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(off.Open("", err)) << err;
    root = eng.scene().root();
    Shape(root, {0, 0, 0}, {540, 960}, kGround, engine::Shape::Rect);
  }
  engine::Node* Shape(engine::Node* parent, engine::Vec3 pos, engine::Vec2 size, Color c, engine::Shape shape,
                      float radius = 0) {
    engine::Node* n = parent->AddChild("Shape");
    n->position = pos;
    n->size = size;
    auto* img = n->Add<engine::Image>();
    img->color = c;
    img->shape = shape;
    img->cornerRadius = radius;
    return n;
  }
  engine::Node* Label(engine::Node* parent, engine::Vec3 pos, engine::Vec2 size, const std::string& text,
                      int fontSize = 24) {
    engine::Node* n = parent->AddChild("Label");
    n->position = pos;
    n->size = size;
    auto* l = n->Add<engine::Label>();
    l->text = text;
    l->fontSize = fontSize;
    return n;
  }
  // A red button-sized panel that takes clicks.
  engine::Node* ButtonNode(engine::Vec3 pos) {
    engine::Node* n = Shape(root, pos, {160, 60}, {214, 84, 52, 255}, engine::Shape::Rect);
    n->Add<engine::Button>();
    return n;
  }
  // Columns (offsets from the centre) in a band of rows that hold anything but the ground.
  std::pair<int, int> InkColumns(int y0, int y1) {
    int lo = 1000, hi = -1000;
    for (int y = y0; y < y1; ++y)
      for (int x = -270; x < 270; ++x)
        if (At(static_cast<float>(x), static_cast<float>(y)) != Argb(kGround))
          lo = std::min(lo, x), hi = std::max(hi, x);
    return {lo, hi};
  }
  // Pixel at an offset from the screen centre.
  uint32_t At(float dx, float dy) { return off.Pixel(static_cast<int>(270 + dx), static_cast<int>(480 + dy)); }
  void Draw() { off.Draw(root); }
  // Count of pixels in a box (offsets from the centre) that differ from the ground.
  int Ink(int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += At(static_cast<float>(x), static_cast<float>(y)) != Argb(kGround);
    return n;
  }

  engine::Engine eng;
  engine::Node* root = nullptr;
  desktop::Offscreen off;
  std::string err;
};

TEST_F(Render, RectanglesLandWhereTheirNodesAre) {
  engine::Node* parent = Shape(root, {100, -50, 0}, {10, 10}, {0, 0, 0, 0}, engine::Shape::Rect);
  Shape(parent, {20, 0, 0}, {40, 20}, kRed, engine::Shape::Rect);  // spans x 100..140, y -60..-40
  Draw();
  EXPECT_EQ(At(121, -50), Argb(kRed));
  EXPECT_EQ(At(101, -59), Argb(kRed));
  EXPECT_EQ(At(98, -50), Argb(kGround));
  EXPECT_EQ(At(142, -50), Argb(kGround));
  EXPECT_EQ(At(120, -38), Argb(kGround));
}

TEST_F(Render, WhatNothingCoversIsClearedEveryFrame) {
  // The clear is skipped when an opaque full-screen rectangle comes first; anything less must
  // not leave the last frame's pixels behind.
  engine::Node* ground = root->child(0);
  Draw();
  ASSERT_EQ(At(0, 0), Argb(kGround));
  ground->size = {540, 958};  // a whole pixel short at each end, however edges round
  Draw();
  EXPECT_EQ(At(0, 479), Argb(desktop::kLetterbox)) << "the bottom row is not covered";
  ground->size = {540, 960};
  ground->Get<engine::Image>()->color.a = 200;
  Draw();
  EXPECT_NE(At(0, 0), Argb(kGround)) << "a translucent ground is blended over the clear colour";
  ground->SetActive(false);
  Shape(root, {0, 0, 0}, {10, 10}, kRed, engine::Shape::Circle);
  Draw();
  EXPECT_EQ(At(200, 200), Argb(desktop::kLetterbox));
}

TEST_F(Render, InactiveAndZeroScaledNodesAreSkippedWithTheirChildren) {
  engine::Node* view = Shape(root, {0, 0, 0}, {200, 200}, kRed, engine::Shape::Rect);
  Shape(view, {0, 0, 0}, {50, 50}, kBlue, engine::Shape::Rect);
  Draw();
  EXPECT_EQ(At(0, 0), Argb(kBlue));
  EXPECT_EQ(At(80, 80), Argb(kRed));
  view->scale = {0, 0, 0};
  Draw();
  EXPECT_EQ(At(0, 0), Argb(kGround));
  EXPECT_EQ(At(80, 80), Argb(kGround));
  view->scale = {1, 1, 1};
  view->SetActive(false);
  Draw();
  EXPECT_EQ(At(0, 0), Argb(kGround));
}

TEST_F(Render, ChildrenAreDrawnOverTheirParentsInOrder) {
  engine::Node* a = Shape(root, {0, 0, 0}, {100, 100}, kRed, engine::Shape::Rect);
  Shape(a, {10, 0, 0}, {60, 60}, kBlue, engine::Shape::Rect);
  Shape(a, {-10, 0, 0}, {60, 60}, kGreen, engine::Shape::Rect);
  Draw();
  EXPECT_EQ(At(-45, 0), Argb(kRed));
  EXPECT_EQ(At(0, 0), Argb(kGreen));  // the later sibling covers the earlier one
  EXPECT_EQ(At(35, 0), Argb(kBlue));
}

TEST_F(Render, ProgressBarsShowTheirLeftFillPart) {
  for (engine::Shape shape : {engine::Shape::Rect, engine::Shape::RoundedRect}) {
    engine::Node* bar = Shape(root, {0, 0, 0}, {200, 20}, kBlue, shape, 10);
    engine::Node* fill = Shape(bar, {0, 0, 0}, {200, 20}, kRed, shape, 10);
    auto* img = fill->Get<engine::Image>();
    img->fillHorizontal = true;
    img->fillAmount = 0.25f;
    Draw();
    EXPECT_EQ(At(-70, 0), Argb(kRed)) << static_cast<int>(shape);
    EXPECT_EQ(At(-40, 0), Argb(kBlue)) << static_cast<int>(shape);
    EXPECT_EQ(At(60, 0), Argb(kBlue)) << static_cast<int>(shape);
    img->fillAmount = 0;
    Draw();
    EXPECT_EQ(At(-88, 0), Argb(kBlue)) << "an empty bar shows no fill";
    img->fillAmount = 1;
    Draw();
    EXPECT_EQ(At(85, 0), Argb(kRed));
    eng.scene().Destroy(bar);
  }
}

TEST_F(Render, RoundedCornersAndCirclesLeaveTheirCornersEmpty) {
  Shape(root, {-100, 0, 0}, {100, 100}, kRed, engine::Shape::RoundedRect, 30);
  Shape(root, {100, 0, 0}, {100, 100}, kBlue, engine::Shape::Circle);
  Draw();
  EXPECT_EQ(At(-148, -48), Argb(kGround));  // the rounded corner
  EXPECT_EQ(At(-100, -48), Argb(kRed));     // the straight top edge
  EXPECT_EQ(At(-148, 0), Argb(kRed));
  EXPECT_EQ(At(100, 0), Argb(kBlue));
  EXPECT_EQ(At(60, -40), Argb(kGround));  // inside the square, outside the circle
  EXPECT_EQ(At(100, -47), Argb(kBlue));
}

TEST_F(Render, CirclesSitOnTheirCentreWithTheirArea) {
  // Coverage-weighted: a rasteriser that samples pixels off centre shifts every curve by half a
  // pixel and flattens one side into chamfers; the disc's centroid shows it.
  Shape(root, {0, 0, 0}, {160, 160}, kRed, engine::Shape::Circle);
  Draw();
  double area = 0, sx = 0, sy = 0;
  for (int y = -90; y < 90; ++y)
    for (int x = -90; x < 90; ++x) {
      const int g = (At(static_cast<float>(x), static_cast<float>(y)) >> 8) & 0xFF;
      const double cover = std::clamp((240.0 - g) / (240.0 - 30.0), 0.0, 1.0);  // ground 240, disc 30
      area += cover;
      sx += cover * (x + 0.5);
      sy += cover * (y + 0.5);
    }
  EXPECT_NEAR(area, 3.14159265 * 80 * 80, 3.14159265 * 80 * 80 * 0.01);
  EXPECT_NEAR(sx / area, 0.0, 0.2);
  EXPECT_NEAR(sy / area, 0.0, 0.2);
}

TEST_F(Render, RotationTurnsShapesCounterClockwise) {
  engine::Node* arm = Shape(root, {0, 0, 0}, {10, 10}, {0, 0, 0, 0}, engine::Shape::Rect);
  Shape(arm, {100, 0, 0}, {20, 20}, kRed, engine::Shape::Rect);
  arm->rotationZ = 90;
  Draw();
  EXPECT_EQ(At(0, -100), Argb(kRed)) << "90 degrees counter-clockwise takes the right side to the top";
  EXPECT_EQ(At(100, 0), Argb(kGround));
  arm->rotationZ = 45;
  Draw();
  EXPECT_EQ(At(70.7f, -70.7f), Argb(kRed));
}

TEST_F(Render, OutlinesDrawARingOnly) {
  engine::Node* n = Shape(root, {0, 0, 0}, {100, 60}, {0, 0, 0, 0}, engine::Shape::RoundedRect, 12);
  auto* img = n->Get<engine::Image>();
  img->outline = kGreen;
  img->outlineWidth = 4;
  Draw();
  EXPECT_EQ(At(0, -29), Argb(kGreen));
  EXPECT_EQ(At(-49, 0), Argb(kGreen));
  EXPECT_EQ(At(0, 0), Argb(kGround));
  EXPECT_EQ(At(0, -24), Argb(kGround));
}

TEST_F(Render, WheelSectorsSitAtTheirAnglesAndTurnWithTheDisc) {
  engine::Node* wheel = Shape(root, {0, 0, 0}, {300, 300}, kGround, engine::Shape::Wheel);
  auto* img = wheel->Get<engine::Image>();
  img->sectors = {{90, kRed, "谢谢"}, {180, kBlue, "5000元"}, {360, kGreen, "10000元"}};
  Draw();
  auto polar = [&](float deg, float r) {
    const float t = deg * 3.14159265f / 180;
    return At(r * std::cos(t), -r * std::sin(t));
  };
  // Sample near the rim, clear of the captions in the middle of each sector.
  EXPECT_EQ(polar(20, 140), Argb(kRed));
  EXPECT_EQ(polar(100, 140), Argb(kBlue));
  EXPECT_EQ(polar(200, 140), Argb(kGreen));
  EXPECT_EQ(polar(300, 140), Argb(kGreen));
  EXPECT_EQ(At(148, 148), Argb(kGround)) << "the disc is round";
  // Captions: the middle of each sector carries ink of another colour.
  std::set<uint32_t> atCaption;
  for (int r = 70; r < 110; ++r) atCaption.insert(polar(45, static_cast<float>(r)));
  EXPECT_GT(atCaption.size(), 2u) << "no caption in the first sector";
  wheel->rotationZ = 90;
  Draw();
  EXPECT_EQ(polar(110, 140), Argb(kRed)) << "sector 0..90 turned to 90..180";
  EXPECT_EQ(polar(20, 140), Argb(kGreen));
}

TEST_F(Render, LabelsAlignWithinTheirNode) {
  engine::Node* left = Label(root, {0, -100, 0}, {400, 40}, "小吃");
  left->Get<engine::Label>()->align = engine::Align::Left;
  engine::Node* right = Label(root, {0, 100, 0}, {400, 40}, "小吃");
  right->Get<engine::Label>()->align = engine::Align::Right;
  Label(root, {0, 0, 0}, {400, 40}, "小吃");
  Draw();
  EXPECT_GT(Ink(-200, -120, -150, -80), 20);
  EXPECT_EQ(Ink(-20, -120, 200, -80), 0);
  EXPECT_GT(Ink(150, 80, 200, 120), 20);
  EXPECT_EQ(Ink(-200, 80, 20, 120), 0);
  EXPECT_GT(Ink(-25, -20, 25, 20), 20);
  EXPECT_EQ(Ink(-200, -20, -60, 20), 0);
}

TEST_F(Render, TopAlignedLabelsHangFromTheirNodesTopEdge) {
  // A tall box for a text of any length: one short line sits at the top, beside its caption,
  // not in the middle of the box.
  engine::Node* n = Label(root, {0, 0, 0}, {300, 200}, "无特殊效果。", 20);
  n->Get<engine::Label>()->alignTop = true;
  Draw();
  EXPECT_GT(Ink(-150, -100, 150, -70), 20);
  EXPECT_EQ(Ink(-150, -60, 150, 100), 0);
  n->Get<engine::Label>()->alignTop = false;
  Draw();
  EXPECT_EQ(Ink(-150, -100, 150, -30), 0);
  EXPECT_GT(Ink(-150, -15, 150, 15), 20);
}

// A bold title must still be read: heavier strokes than the regular face, but not so heavy that
// the strokes of a dense character (疯, 期) run together into blots.
TEST_F(Render, BoldTextIsHeavierWithoutFillingItsStrokes) {
  auto inkOf = [&](bool bold) {
    engine::Node* n = Label(root, {0, 0, 0}, {500, 60}, "疯狂星期四炸鸡狂欢", 30);
    n->Get<engine::Label>()->bold = bold;
    Draw();
    double ink = 0;
    for (int y = -30; y < 30; ++y)
      for (int x = -250; x < 250; ++x)
        ink += static_cast<double>(kGround.b) - (At(static_cast<float>(x), static_cast<float>(y)) & 0xFF);
    eng.scene().Destroy(n);
    eng.Frame(0);
    return ink;
  };
  const double regular = inkOf(false), bold = inkOf(true);
  ASSERT_GT(regular, 0);
  EXPECT_GT(bold / regular, 1.15) << "bold looks like the regular face: " << bold / regular << " times its ink";
  EXPECT_LT(bold / regular, 1.5) << "bold strokes run together: " << bold / regular << " times the regular ink";
}

TEST_F(Render, WrappedLabelsStayInsideTheirWidth) {
  engine::Node* n = Label(root, {0, 0, 0}, {150, 200}, "今天的小吃摊生意兴隆，顾客络绎不绝，材料很快就卖光了。");
  n->Get<engine::Label>()->wrap = true;
  Draw();
  EXPECT_GT(Ink(-75, -100, 75, 100), 200);
  EXPECT_EQ(Ink(-270, -100, -77, 100), 0);
  EXPECT_EQ(Ink(77, -100, 270, 100), 0);
  n->Get<engine::Label>()->wrap = false;
  Draw();
  EXPECT_GT(Ink(77, -20, 270, 20), 50) << "one long line runs past the node";
}

TEST_F(Render, ColouredRunsAreDrawnInTheirColour) {
  engine::Node* n = Label(root, {0, 0, 0}, {400, 60}, "<color=#FF0000>红红红</color><color=#0000FF>蓝蓝蓝</color>", 40);
  (void)n;
  Draw();
  int red = 0, blue = 0, tagInk = 0;
  for (int y = -30; y < 30; ++y)
    for (int x = -200; x < 200; ++x) {
      const uint32_t p = At(static_cast<float>(x), static_cast<float>(y));
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      if (r > 200 && g < 60 && b < 60) ++red, tagInk += x > 0;
      if (b > 200 && r < 60 && g < 60) ++blue, tagInk += x < 0;
    }
  EXPECT_GT(red, 100);
  EXPECT_GT(blue, 100);
  EXPECT_EQ(tagInk, 0) << "red belongs left, blue right";
}

TEST_F(Render, ScaledAndRotatedLabelsFollowTheirNode) {
  engine::Node* holder = Shape(root, {0, 0, 0}, {10, 10}, {0, 0, 0, 0}, engine::Shape::Rect);
  Label(holder, {0, -150, 0}, {200, 40}, "小吃摊", 32);
  holder->rotationZ = 180;  // the label now sits below the centre, upside down
  Draw();
  EXPECT_EQ(Ink(-100, -170, 100, -130), 0);
  EXPECT_GT(Ink(-60, 130, 60, 170), 50);
  holder->rotationZ = 0;
  holder->scale = {0.5f, 0.5f, 1};  // a panel half-way through opening
  Draw();
  EXPECT_EQ(Ink(-100, -175, 100, -95), 0) << "nothing left where the full-size label was";
  EXPECT_GT(Ink(-30, -85, 30, -65), 20);
  EXPECT_EQ(Ink(-100, -90, -35, -60), 0) << "half the width as well as half the height";
}

TEST_F(Render, AButtonThatCannotActIsGreyedTheOneUnderThePointerLitAndTheOneHeldSunk) {
  ButtonNode({0, -200, 0});  // as it is
  engine::Node* greyed = ButtonNode({0, -100, 0});
  engine::Node* lit = ButtonNode({0, 0, 0});
  engine::Node* held = ButtonNode({0, 100, 0});
  greyed->Get<engine::Button>()->available = false;
  off.scene().SetHovered(lit->id());
  off.scene().SetPressed(held->id());
  off.Draw(root);
  const Rgb p = RgbOf(At(0, -200)), d = RgbOf(At(0, -100)), l = RgbOf(At(0, 0)), h = RgbOf(At(0, 100));
  EXPECT_LT(Saturation(d), Saturation(p) / 2) << "greyed: most of the colour gone";
  EXPECT_GT(Lightness(l), Lightness(p)) << "lit: lighter";
  EXPECT_LT(Lightness(h), Lightness(p)) << "held: darker";
  // Held, the face sinks: its top edge row shows the ground, its bottom edge one more row.
  EXPECT_EQ(At(0, 100 - 30) & 0xFFFFFF, Argb(kGround) & 0xFFFFFF);
  EXPECT_NE(At(0, 100 + 31) & 0xFFFFFF, Argb(kGround) & 0xFFFFFF);
  EXPECT_EQ(At(0, -200 + 31) & 0xFFFFFF, Argb(kGround) & 0xFFFFFF)
      << "a plain button's bottom edge is where its node ends";
}

TEST_F(Render, ALabelsCaptionAndUnitAreDrawnAroundItsTextOnOneLine) {
  engine::Node* bare = Label(root, {0, -100, 0}, {400, 40}, "12");
  engine::Node* dressed = Label(root, {0, 0, 0}, {400, 40}, "12");
  auto* l = dressed->Get<engine::Label>();
  l->prefix = "售价 ";
  l->suffix = "元";
  l->prefixColor = {0, 128, 0, 255};
  off.Draw(root);
  const auto [b0, b1] = InkColumns(-120, -80);
  const auto [d0, d1] = InkColumns(-20, 20);
  EXPECT_GT(d1 - d0, 3 * (b1 - b0)) << "caption and unit widen the line";
  // The caption in its own colour, left of the text.
  int green = 0;
  for (int x = d0; x < d0 + 20; ++x)
    for (int y = -12; y < 12; ++y) {
      const Rgb c = RgbOf(At(static_cast<float>(x), static_cast<float>(y)));
      green += c.g > c.r + 40;
    }
  EXPECT_GT(green, 5);
  EXPECT_EQ(bare->Get<engine::Label>()->text, "12");
  EXPECT_EQ(l->text, "12") << "the game's text is left as it was written";
}

// A window that is not the canvas's size (the default one is 92% of the screen's height) draws
// at a fractional pixel scale. A rounded panel is pieced together from rectangles and corner
// fans there too, and no piece may leave a seam of the ground showing through.
TEST(RenderScaled, RoundedPanelsHaveNoSeamsAtAFractionalScale) {
  desktop::Offscreen fonts;
  std::string err;
  ASSERT_TRUE(fonts.Open("", err)) << err;
  for (const int windowH : {920, 700, 1111}) {
    const int windowW = windowH * 540 / 960;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, windowW, windowH, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    SDL_RenderSetLogicalSize(renderer, 540, 960);
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer, &sx, &sy);
    {
      desktop::SceneRenderer scene(renderer, fonts.fonts());
      scene.SetPixelScale(std::min(sx, sy));
      engine::Engine eng;
      engine::Node* root = eng.scene().root();
      engine::Node* ground = root->AddChild("Ground");
      ground->size = {540, 960};
      ground->Add<engine::Image>()->color = kGround;
      // Button-like panels at positions and sizes that fall between device pixels.
      struct Box {
        float x, y, w, h, r;
      };
      const Box boxes[] = {{175, 87, 110, 48, 14.4f},
                           {-3.3f, 201.7f, 517, 93, 12},
                           {-120.6f, -300.2f, 76, 24, 7.2f},
                           {60.5f, -33.3f, 221, 57, 17.1f}};
      for (const Box& b : boxes) {
        engine::Node* n = root->AddChild("Panel");
        n->position = {b.x, b.y, 0};
        n->size = {b.w, b.h};
        auto* img = n->Add<engine::Image>();
        img->color = kRed;
        img->shape = engine::Shape::RoundedRect;
        img->cornerRadius = b.r;
      }
      scene.DrawFrame(root);
      SDL_RenderPresent(renderer);
      const float s = std::min(sx, sy);
      for (const Box& b : boxes) {
        // Device pixels well inside the panel: two pixels in from its edges, and the corner
        // squares left out.
        const float left = (270 + b.x - b.w / 2) * s, right = (270 + b.x + b.w / 2) * s;
        const float top = (480 + b.y - b.h / 2) * s, bottom = (480 + b.y + b.h / 2) * s;
        const float corner = b.r * s + 2;
        int seams = 0;
        for (int y = static_cast<int>(std::ceil(top + 2)); y < static_cast<int>(bottom - 2); ++y)
          for (int x = static_cast<int>(std::ceil(left + 2)); x < static_cast<int>(right - 2); ++x) {
            const bool inCorner =
                (x < left + corner || x > right - corner) && (y < top + corner || y > bottom - corner);
            if (inCorner) continue;
            const auto* row = static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch;
            seams += reinterpret_cast<const uint32_t*>(row)[x] != Argb(kRed);
          }
        EXPECT_EQ(seams, 0) << "a " << b.w << " x " << b.h << " panel at (" << b.x << ", " << b.y << ") in a "
                            << windowW << " x " << windowH << " window";
      }
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
}

// On a software target at a whole scale the corners of rounded panels are blended straight into
// the target's pixels instead of drawn as fans of triangles with a feathered rim. Each panel
// must keep its area (a corner blended twice over a straight part, or a gap between them, shows
// in it, as does a rim shaded off its edge), be the mirror image of itself across both axes, touch
// nothing outside its box, and leave the straight parts as the triangles' drawing has them; a
// region redrawn alone must be the whole drawing's. Opaque and translucent, a corner's centre
// between pixels (a bar whose radius is half an odd height), an ellipse and a panel off the grid.
TEST(RenderDirect, CornersBlendedIntoTheTargetKeepThePanelsAreaAndShape) {
  desktop::Offscreen fonts;
  std::string err;
  ASSERT_TRUE(fonts.Open("", err)) << err;
  struct Panel {
    const char* what;
    float x, y, w, h, r, scaleX;
    Color color;
  };
  const Panel panels[] = {
      {"an opaque panel", -120, -300, 200, 80, 20, 1, kRed},
      {"a translucent panel", 90, -150, 180, 60, 16, 1, {200, 30, 30, 120}},
      {"a bar of an odd height", -60, 0, 300, 21, 10.5f, 1, kBlue},
      {"a panel stretched sideways", 40, 200, 120, 70, 14, 1.5f, kRed},
      {"a panel off the pixel grid", -100.3f, 330.6f, 151.2f, 47.7f, 12.4f, 1, kGreen},
  };
  const SDL_Rect region{240, 150, 100, 100};  // through the first panel's right corners
  for (const int scale : {1, 2}) {
    const int w = 540 * scale, h = 960 * scale;
    // [direct][region]: drawn as triangles or into the target, whole or a region alone.
    SDL_Surface* drawn[2][2] = {};
    for (int direct = 0; direct < 2; ++direct)
      for (int part = 0; part < 2; ++part) {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface, nullptr);
        SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(renderer, nullptr);
        SDL_RenderSetLogicalSize(renderer, 540, 960);
        {
          desktop::SceneRenderer scene(renderer, fonts.fonts());
          scene.SetPixelScale(static_cast<float>(scale));
          if (direct) scene.SetTarget(surface);
          engine::Engine eng;
          engine::Node* root = eng.scene().root();
          engine::Node* ground = root->AddChild("Ground");
          ground->size = {540, 960};
          ground->Add<engine::Image>()->color = kGround;
          for (const Panel& p : panels) {
            engine::Node* n = root->AddChild(p.what);
            n->position = {p.x, p.y, 0};
            n->size = {p.w, p.h};
            n->scale = {p.scaleX, 1, 1};
            auto* img = n->Add<engine::Image>();
            img->color = p.color;
            img->shape = engine::Shape::RoundedRect;
            img->cornerRadius = p.r;
          }
          scene.DrawFrame(root);
          if (part) {
            // Black over everything, then the region redrawn from the tree.
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
            scene.DrawRegions(root, {region});
          }
          SDL_RenderPresent(renderer);
        }
        SDL_DestroyRenderer(renderer);
        drawn[direct][part] = surface;
      }
    auto pixel = [](SDL_Surface* s, int x, int y) {
      return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                               static_cast<size_t>(y) * s->pitch)[x];
    };
    SDL_Surface* triangles = drawn[0][0];
    SDL_Surface* direct = drawn[1][0];
    for (const Panel& p : panels) {
      const std::string where = std::string(p.what) + " at scale " + std::to_string(scale);
      // The panel's box and corner radii in device pixels, snapped as the renderer snaps them.
      const float s = static_cast<float>(scale);
      auto snap = [s](float v) { return static_cast<int>(std::round(v * s)); };
      const float hw = p.w * p.scaleX / 2;
      const int x0 = snap(270 + p.x - hw), x1 = snap(270 + p.x + hw);
      const int y0 = snap(480 + p.y - p.h / 2), y1 = snap(480 + p.y + p.h / 2);
      const double rx = std::min(std::round(p.r * p.scaleX * s), (x1 - x0) / 2.0f);
      const double ry = std::min(std::round(p.r * s), (y1 - y0) / 2.0f);
      // A pixel's coverage by the panel, read from the channel where colour and ground differ
      // most, against the panel's middle.
      const int channel = std::abs(p.color.r - kGround.r) > std::abs(p.color.b - kGround.b) ? 16 : 0;
      const int ground = channel ? kGround.r : kGround.b;
      const int full = static_cast<int>((pixel(direct, (x0 + x1) / 2, (y0 + y1) / 2) >> channel) & 0xFF);
      const double contrast = full - ground;
      auto cover = [&](uint32_t px) { return (static_cast<int>((px >> channel) & 0xFF) - ground) / contrast; };
      double area = 0;
      int outside = 0, unlike = 0, straightApart = 0;
      for (int y = y0 - 3; y < y1 + 3; ++y)
        for (int x = x0 - 3; x < x1 + 3; ++x) {
          const uint32_t px = pixel(direct, x, y);
          area += cover(px);
          if (x < x0 || x >= x1 || y < y0 || y >= y1) {
            outside += px != Argb(kGround);
            continue;
          }
          unlike += px != pixel(direct, x1 - 1 - (x - x0), y) || px != pixel(direct, x, y1 - 1 - (y - y0));
          const bool inCorner = (x < x0 + rx + 1 || x >= x1 - rx - 1) && (y < y0 + ry + 1 || y >= y1 - ry - 1);
          if (!inCorner) straightApart += px != pixel(triangles, x, y);
        }
      const double exact = double(x1 - x0) * (y1 - y0) - (4 - 3.14159265358979) * rx * ry;
      // The shaded rims come within a few tenths of a pixel of each corner's true area.
      EXPECT_NEAR(area, exact, 1.6 * s) << where;
      EXPECT_EQ(outside, 0) << where;
      EXPECT_EQ(unlike, 0) << where << ": not its own mirror image";
      EXPECT_EQ(straightApart, 0) << where << ": the straight parts differ from the triangles' drawing";
    }
    // The region redrawn alone is the whole drawing's inside it, and nothing outside it moved.
    int inside = 0, spilt = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool in = x >= region.x * scale && x < (region.x + region.w) * scale && y >= region.y * scale &&
                        y < (region.y + region.h) * scale;
        if (in)
          inside += pixel(drawn[1][1], x, y) != pixel(direct, x, y);
        else
          spilt += pixel(drawn[1][1], x, y) != 0xFF000000u;
      }
    EXPECT_EQ(inside, 0) << "scale " << scale;
    EXPECT_EQ(spilt, 0) << "scale " << scale;
    for (auto& pair : drawn)
      for (SDL_Surface* surface : pair) SDL_FreeSurface(surface);
  }
}

}  // namespace
