// The pictures of meals and materials as the game draws them: in colour on every surface that
// shows a meal or a material, from the colour emoji font; text only, said once in the log, when
// that font is missing; each glyph rasterised once and then drawn from its texture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "economy/market.h"
#include "economy/material_in_warehouse.h"
#include "economy/warehouse.h"
#include "engine/sdl/desktop.h"
#include "engine/sdl/markup.h"
#include "engine/sdl/offscreen.h"
#include "engine/sdl/transform.h"
#include "research/create.h"
#include "square/turntable.h"
#include "stall/meal.h"
#include "stall/sell.h"
#include "support/game_fixture.h"
#include "support/scene_lookup.h"
#include "ui/collection.h"
#include "ui/pictures.h"

namespace {

using testing_support::Game;

using testing_support::Nth;

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

struct Box {
  int x0, y0, x1, y1;
};

// Where a node's rectangle lands on the 540 x 960 canvas.
Box ScreenBox(const engine::Node* n) {
  std::vector<const engine::Node*> chain;
  for (const engine::Node* p = n; p; p = p->parent()) chain.push_back(p);
  desktop::Affine m = desktop::Affine::Translate(270, 480);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) m = m * desktop::Affine::Local(**it);
  const engine::Vec2 a = m.Apply(-n->size.x / 2, -n->size.y / 2), b = m.Apply(n->size.x / 2, n->size.y / 2);
  return {static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x), static_cast<int>(b.y)};
}

// Pixels of strong colour (far from any grey) in a box of the last drawing.
int Colourful(const desktop::Offscreen& off, const Box& b) {
  int n = 0;
  for (int y = b.y0; y < b.y1; ++y)
    for (int x = b.x0; x < b.x1; ++x) {
      const uint32_t p = off.Pixel(x, y);
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, bl = p & 0xFF;
      n += std::max({r, g, bl}) - std::min({r, g, bl}) > 70;
    }
  return n;
}

// A game with every surface that shows a meal or a material filled.
void SetUpEverything(Game& g) {
  g.Ok("call Menu NewGame");
  g.Ok("set PlayerAttribute.money 100000");
  g.Ok("set PlayerAttribute.meals [[5,0],[15,0],[20,0],[1,0]]");
  g.Ok("set PlayerAttribute.mealsCount [[5,0],[15,0],[20,0],[1,0]]");
  for (int id = 1; id <= 8; ++id) {
    g.Ok("call PlayerAttribute RecordCurrentPrice " + std::to_string(id) + " 5");
    g.Ok("call PlayerAttribute AddMaterial " + std::to_string(id) + " 50");
  }
  g.Ok("call Warehouse Refresh");
  g.Advance(0.5f);
}

struct Surface {
  const char* what;
  std::function<engine::Node*(Game&)> show;  // brings it on screen; answers the picture's node
};

const std::vector<Surface>& Surfaces() {
  static const std::vector<Surface> all = {
      {"stall card", [](Game& g) { return Nth<Meal>(g)->Picture; }},
      {"stock strip",
       [](Game& g) {
         auto* stock = Nth<Warehouse>(g);
         return stock->Content->child(0)->child(0);
       }},
      {"meal picker",
       [](Game& g) {
         g.Ok("call Meal[1] ClickAddMeal");
         g.Advance(0.2f);
         return Nth<MealInSelect>(g)->Picture;
       }},
      {"market offer",
       [](Game& g) {
         g.Ok("call ModuleViewManager EnterMarket");
         g.Advance(0.8f);
         return Nth<Goods>(g)->Picture;
       }},
      {"warehouse row",
       [](Game& g) {
         g.Ok("call ModuleViewManager EnterWarehouse");
         g.Advance(0.2f);
         return Nth<MaterialInWarehouse>(g)->Picture;
       }},
      {"catalogue entry",
       [](Game& g) {
         g.Ok("call ModuleViewManager EnterCollection");
         g.Advance(0.2f);
         return Nth<MealInCollection>(g)->Picture;
       }},
      {"catalogue detail",
       [](Game& g) {
         g.Ok("call ModuleViewManager EnterCollection");
         g.Ok("call Collection ViewDetail 1");
         g.Advance(0.2f);
         return Nth<Collection>(g)->DetailPicture;
       }},
      {"research result",
       [](Game& g) {
         g.Ok("call ModuleViewManager EnterCreate");
         g.Ok("set Create.state 3");
         g.Ok("set Create.mealId 21");
         g.Ok("call Create CreateMeal");
         g.Advance(0.5f);
         return Nth<Create>(g)->NewMealPicture;
       }},
      {"wheel's recipe prize",
       [](Game& g) {
         g.Ok("set PlayerAttribute.day 6");
         g.Ok("call ModuleViewManager EnterSquare");
         g.Ok("call Square EnterTurnTable");
         g.Ok("call Turntable Award 350");
         g.Advance(0.5f);
         return Nth<Turntable>(g)->Gift5Picture;
       }},
  };
  return all;
}

// Each surface drawn twice, with the emoji font and without it: where the picture is, the
// drawing with the font differs from the one without (the picture was drawn) and holds
// strong colour the other lacks (it was drawn in colour, not as a grey outline).
TEST(Pictures, EverySurfaceShowsItsPictureInColour) {
  for (const Surface& s : Surfaces()) {
    std::vector<uint32_t> shots[2];
    int saturated[2] = {0, 0};
    Box b{};
    for (const int pass : {0, 1}) {
      std::unique_ptr<ScopedEnv> off;
      if (pass == 1) off = std::make_unique<ScopedEnv>("SNACK_EMOJI_FONT", "");
      desktop::Offscreen screen;
      std::string err;
      ASSERT_TRUE(screen.Open("", err)) << err;
      EXPECT_EQ(screen.picturesNote().empty(), pass == 0) << screen.picturesNote();
      Game g;
      SetUpEverything(g);
      engine::Node* node = s.show(g);
      ASSERT_NE(node, nullptr) << s.what;
      ASSERT_TRUE(node->IsDrawn()) << s.what << " is not on screen";
      ASSERT_FALSE(node->Get<engine::Picture>()->glyph.empty()) << s.what << " has no glyph";
      screen.Draw(g.engine().scene().root());
      b = ScreenBox(node);
      saturated[pass] = Colourful(screen, b);
      for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x) shots[pass].push_back(screen.Pixel(x, y));
    }
    const int area = (b.x1 - b.x0) * (b.y1 - b.y0);
    ASSERT_GT(area, 100) << s.what;
    size_t changed = 0;
    for (size_t i = 0; i < shots[0].size(); ++i) changed += shots[0][i] != shots[1][i];
    EXPECT_GT(changed, static_cast<size_t>(area) / 4) << s.what << ": the picture's box looks the same without it";
    EXPECT_GT(saturated[0] - saturated[1], std::max(30, area / 50)) << s.what << ": the picture adds no colour";
  }
}

TEST(Pictures, EveryGlyphOfTheTableIsInTheEmojiFont) {
  desktop::Offscreen screen;
  std::string err;
  ASSERT_TRUE(screen.Open("", err)) << err;
  ASSERT_TRUE(screen.picturesNote().empty()) << screen.picturesNote() << " (scripts/setup installs the font)";
  Game g;  // loads the table
  const PictureTable* table = PictureTable::getInstance();
  ASSERT_FALSE(table->meals.empty());
  for (const auto* map : {&table->meals, &table->materials})
    for (auto [id, glyph] : *map) {
      size_t i = 0;
      const char32_t cp = desktop::NextCodePoint(glyph, i);
      EXPECT_TRUE(screen.fonts().ProvidesPicture(cp)) << "no glyph for " << id << " " << glyph;
    }
}

TEST(Pictures, EachGlyphIsTakenFromTheFontOnceAndDrawnFromItsTextureAfter) {
  desktop::Offscreen screen;
  std::string err;
  ASSERT_TRUE(screen.Open("", err)) << err;
  Game g;
  SetUpEverything(g);
  screen.Draw(g.engine().scene().root());
  const int64_t first = screen.scene().pictures().rasterised();
  EXPECT_GT(first, 5) << "the board shows a picture per stall and stocked material";
  EXPECT_GT(screen.scene().stats().pictures, 5);
  for (int i = 0; i < 5; ++i) {
    g.Frame();
    screen.Draw(g.engine().scene().root());
  }
  EXPECT_EQ(screen.scene().pictures().rasterised(), first);
}

// Without the emoji font the game draws its screens with names only and says so once.
TEST(Pictures, WithoutTheEmojiFontTheScreenshotIsTextOnlyAndTheLogSaysSoOnce) {
  for (const char* setting : {"", "/nonexistent/NoEmoji.ttf"}) {
    ScopedEnv env("SNACK_EMOJI_FONT", setting);
    Game g;
    testing_support::TempDir dir;
    desktop::Options options;
    options.screenshot = dir.path() + "/shot.png";
    options.frames = 3;
    ASSERT_EQ(desktop::RunScreenshot(g.engine(), options), 0) << "setting \"" << setting << "\"";
    int notes = 0;
    for (const auto& line : g.Ok("log"))
      notes += line.get<std::string>().find("shown by name only") != std::string::npos;
    EXPECT_EQ(notes, 1) << "setting \"" << setting << "\"";
  }
}

}  // namespace

namespace {

// A glyph drawn at one size, then a dozen others, then at a new size: the full-size glyph it is
// scaled from has been let go by then and is taken from the font again, and the picture is the
// one a fresh start draws at that size.
TEST(Pictures, AGlyphTakenFromTheFontAgainIsDrawnAsTheFirstTime) {
  const std::vector<std::string> glyphs = {"🍜", "🍙",    "🍢", "🍡",    "🥟", "🍤",    "🍳", "🥚",
                                           "🍚", "🥬", "🍅", "🥕", "🌶", "🧅", "🍗", "🦐"};
  auto shown = [](desktop::Offscreen& off, const std::string& glyph, float side) {
    engine::Engine eng;
    engine::Node* n = eng.scene().root()->AddChild("Picture");
    n->size = {side, side};
    n->Add<engine::Picture>()->glyph = glyph;
    off.Draw(eng.scene().root());
    std::vector<uint32_t> px;
    for (int y = 480 - 60; y < 480 + 60; ++y)
      for (int x = 270 - 60; x < 270 + 60; ++x) px.push_back(off.Pixel(x, y));
    return px;
  };
  desktop::Offscreen fresh, busy;
  std::string err;
  ASSERT_TRUE(fresh.Open("", err)) << err;
  ASSERT_TRUE(busy.Open("", err)) << err;
  ASSERT_TRUE(busy.picturesNote().empty()) << busy.picturesNote() << " (scripts/setup installs the font)";
  const auto expected = shown(fresh, glyphs[0], 100);
  for (const std::string& g : glyphs) shown(busy, g, 40);
  const int64_t before = busy.scene().pictures().rasterised();
  EXPECT_EQ(shown(busy, glyphs[0], 100), expected);
  EXPECT_EQ(busy.scene().pictures().rasterised(), before + 1) << "taken from the font again";
  EXPECT_EQ(shown(busy, glyphs[0], 100), expected);
}

}  // namespace
