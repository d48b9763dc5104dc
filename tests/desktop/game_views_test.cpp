// Every screen of the game drawn as a player would see it: not blank, full of colour, and every
// character on it a real glyph of the font (no missing-glyph boxes). Set SNACK_SHOT_DIR to keep
// the pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>

#include "engine/sdl/markup.h"
#include "engine/sdl/offscreen.h"
#include "engine/sdl/transform.h"
#include "support/game_fixture.h"

namespace {

struct Picture {
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * w + x]; }
};

class GameViews : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(off.Open("", err)) << err;
    g.Ok("call Menu NewGame");
    g.Advance(0.5f);
  }

  Picture Shoot(const std::string& name, testing_support::Game* game = nullptr) {
    off.Draw((game ? *game : g).engine().scene().root());
    if (const char* dir = std::getenv("SNACK_SHOT_DIR")) off.SavePng(std::string(dir) + "/" + name + ".png", err);
    Picture p;
    SDL_Surface* s = off.surface();
    p.w = s->w;
    p.h = s->h;
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x) p.pixels.push_back(off.Pixel(x, y));
    return p;
  }

  // Colours in the view area (below the top bar, above the navigation bar).
  static size_t DistinctColours(const Picture& p) {
    std::set<uint32_t> c;
    for (int y = 140; y < 850; ++y)
      for (int x = 0; x < p.w; ++x) c.insert(p.At(x, y) | 0xFF000000u);
    return c.size();
  }
  // Fraction of the view area that differs from its most common colour (its ground).
  static double Busy(const Picture& p) {
    std::map<uint32_t, size_t> count;
    size_t total = 0;
    for (int y = 140; y < 850; ++y)
      for (int x = 0; x < p.w; ++x) ++count[p.At(x, y) | 0xFF000000u], ++total;
    size_t top = 0;
    for (auto& [c, n] : count) top = std::max(top, n);
    return 1.0 - static_cast<double>(top) / total;
  }
  static double Differ(const Picture& a, const Picture& b) {
    size_t d = 0, total = 0;
    for (int y = 140; y < 850; ++y)
      for (int x = 0; x < a.w; ++x) d += a.At(x, y) != b.At(x, y), ++total;
    return static_cast<double>(d) / total;
  }

  // Every text drawn now, the way the renderer walks the tree (active, not scaled to zero).
  void ForEachDrawnText(engine::Node* n, const std::function<void(const std::string&, const std::string&)>& fn) {
    if (!n->activeSelf() || n->scale.x == 0 || n->scale.y == 0) return;
    if (auto* l = n->Get<engine::Label>(); l && !l->text.empty() && l->color.a > 0) fn(n->Path(), l->text);
    if (auto* img = n->Get<engine::Image>(); img && img->shape == engine::Shape::Wheel)
      for (const auto& s : img->sectors) fn(n->Path() + " sector", s.caption);
    for (size_t i = 0; i < n->childCount(); ++i) ForEachDrawnText(n->child(i), fn);
  }
  void ExpectRealGlyphs(const std::string& view) {
    int texts = 0;
    ForEachDrawnText(g.engine().scene().root(), [&](const std::string& path, const std::string& text) {
      ++texts;
      const std::string plain = desktop::PlainText(text);
      size_t i = 0;
      while (i < plain.size()) {
        const char32_t cp = desktop::NextCodePoint(plain, i);
        if (cp == U' ' || cp == U'\n' || cp == U'\t') continue;
        EXPECT_TRUE(off.fonts().Provides(cp)) << view << ": " << path << " shows U+" << std::hex
                                              << static_cast<uint32_t>(cp) << " as a box in \"" << text << "\"";
      }
    });
    EXPECT_GT(texts, 10) << view << " shows almost no text";
  }
  void ExpectAScreen(const Picture& p, const std::string& view) {
    EXPECT_GT(DistinctColours(p), 60u) << view << " looks blank";
    EXPECT_GT(Busy(p), 0.04) << view << " is nearly all one colour";
    ExpectRealGlyphs(view);
  }

  testing_support::Game g;
  desktop::Offscreen off;
  std::string err;
};

TEST_F(GameViews, EachOfTheSixViewsIsDrawnWithRealGlyphs) {
  const char* views[] = {"Sell", "Warehouse", "Market", "Create", "Square", "Collection"};
  std::vector<Picture> shots;
  for (const char* v : views) {
    g.Ok(std::string("call ModuleViewManager Enter") + v);
    g.Advance(0.5f);
    shots.push_back(Shoot(std::string("view_") + v));
    ExpectAScreen(shots.back(), v);
  }
  for (size_t i = 0; i < shots.size(); ++i)
    for (size_t j = i + 1; j < shots.size(); ++j)
      EXPECT_GT(Differ(shots[i], shots[j]), 0.05) << views[i] << " and " << views[j] << " look the same";
}

TEST_F(GameViews, TheMainMenuCoversTheGameAtStart) {
  Picture board = Shoot("board");
  testing_support::Game fresh;
  Picture menu = Shoot("menu", &fresh);
  EXPECT_GT(DistinctColours(menu), 30u);
  EXPECT_GT(Differ(menu, board), 0.2) << "the menu should hide the stall board";
}

TEST_F(GameViews, TheMealPickerOpensOverTheBoard) {
  Picture before = Shoot("picker_before");
  g.Ok("call Meal[1] ClickAddMeal");
  g.Advance(0.5f);
  ASSERT_TRUE(g.Shown("Sell.SelectMeal"));
  Picture picker = Shoot("picker");
  ExpectAScreen(picker, "meal picker");
  EXPECT_GT(Differ(before, picker), 0.2);
}

TEST_F(GameViews, TheWheelTurnsWhileItSpins) {
  g.Ok("set PlayerAttribute.day 6");
  g.Ok("set PlayerAttribute.money 5000");
  g.Ok("call ModuleViewManager EnterSquare");
  g.Ok("call Square EnterTurnTable");
  g.Advance(0.2f);
  Picture rest = Shoot("wheel_rest");
  ExpectAScreen(rest, "wheel");
  g.Ok("call Turntable Play");
  g.Advance(1.0f);
  Picture spinning = Shoot("wheel_spin_1s");
  g.Advance(0.5f);
  Picture later = Shoot("wheel_spin_1_5s");
  ExpectAScreen(spinning, "spinning wheel");
  EXPECT_GT(Differ(rest, spinning), 0.03) << "the disc should have turned";
  EXPECT_GT(Differ(spinning, later), 0.03) << "the disc should keep turning";
}

TEST_F(GameViews, AnEventAnnouncementIsShown) {
  g.Ok("set Event.eventPro 100");
  Picture before = Shoot("event_before");
  // An event whose meal the player lacks is not announced: draw until one is.
  for (int i = 0; i < 30 && !g.Shown("Event.EventPanel"); ++i) {
    g.Ok("set Event.eventId 0");
    g.Ok("call Event GetBuff");
    g.Advance(0.5f);
  }
  ASSERT_TRUE(g.Shown("Event.EventPanel"));
  Picture shown = Shoot("event");
  ExpectAScreen(shown, "event announcement");
  EXPECT_GT(Differ(before, shown), 0.1) << "no announcement appeared";
}

TEST_F(GameViews, FloatingTipsAreDrawnOverEverything) {
  Picture before = Shoot("tips_before");
  g.Ok("call Tips ShowTips \"资金不足\"");
  g.Advance(0.6f);
  Picture tip = Shoot("tips");
  EXPECT_GT(Differ(before, tip), 0.003);
  ExpectRealGlyphs("tips");
}

// Views sit between the top bar and the navigation bar, which are drawn over them: a row, a
// button or a panel of a view that reaches past the view's edges is cut off under the bars or
// lies off screen. Checked with every list as long as the game's tables make it (every material
// in the warehouse, every meal owned) and with the wheel and the festival open.
class ViewBounds : public GameViews {
 protected:
  struct Rect {
    float x0, y0, x1, y1;
  };
  static Rect Bounds(const desktop::Affine& m, const engine::Node& n) {
    const float hw = n.size.x / 2, hh = n.size.y / 2;
    Rect r{1e9f, 1e9f, -1e9f, -1e9f};
    for (const auto& [x, y] : {std::pair{-hw, -hh}, {hw, -hh}, {-hw, hh}, {hw, hh}}) {
      const engine::Vec2 p = m.Apply(x, y);
      r = {std::min(r.x0, p.x), std::min(r.y0, p.y), std::max(r.x1, p.x), std::max(r.y1, p.y)};
    }
    return r;
  }
  // Every drawn image and button under `n` must lie within `view` (screen pixels).
  void ExpectInside(engine::Node* n, const desktop::Affine& parent, const Rect& view, const std::string& what) {
    if (!n->activeSelf() || n->scale.x == 0 || n->scale.y == 0) return;
    const desktop::Affine m = parent * desktop::Affine::Local(*n);
    if (n->Get<engine::Image>() || n->Get<engine::Button>()) {
      const Rect r = Bounds(m, *n);
      EXPECT_TRUE(r.x0 >= view.x0 - 0.5f && r.y0 >= view.y0 - 0.5f && r.x1 <= view.x1 + 0.5f && r.y1 <= view.y1 + 0.5f)
          << what << ": " << n->Path() << " spans (" << r.x0 << ", " << r.y0 << ") to (" << r.x1 << ", " << r.y1
          << "), the view (" << view.x0 << ", " << view.y0 << ") to (" << view.x1 << ", " << view.y1 << ")";
    }
    for (size_t i = 0; i < n->childCount(); ++i) ExpectInside(n->child(i), m, view, what);
  }
  static engine::Node* Child(engine::Node* n, const std::string& name) {
    for (size_t i = 0; n && i < n->childCount(); ++i)
      if (n->child(i)->name == name) return n->child(i);
    return nullptr;
  }
  void ExpectViewInside(const std::string& viewName, const std::string& what) {
    engine::Node* views = Child(Child(g.engine().scene().root(), "Canvas"), "Views");
    ASSERT_NE(views, nullptr);
    engine::Node* view = Child(views, viewName);
    ASSERT_NE(view, nullptr) << viewName;
    const desktop::Affine screen = desktop::Affine::Translate(270, 480) * desktop::Affine::Local(*views);
    const desktop::Affine m = screen * desktop::Affine::Local(*view);
    ExpectInside(view, screen, Bounds(m, *view), what);
  }
};

TEST_F(ViewBounds, EveryViewStaysBetweenTheBarsWithItsListsFull) {
  g.Ok("set PlayerAttribute.money 10000000");
  g.Ok("set PlayerAttribute.capacityMax 100000");
  for (const auto& rec : g.Get("LoadMaterialData.dbDictionary"))
    g.Ok("call PlayerAttribute AddMaterial " + std::to_string(rec.at("id").get<int>()) + " 5");
  nlohmann::json meals = nlohmann::json::array();
  for (const auto& rec : g.Get("LoadMealData.dbDictionary")) meals.push_back({rec.at("id"), 0});
  g.Ok("set PlayerAttribute.meals " + meals.dump());
  g.Ok("call Warehouse Refresh");

  const std::pair<const char*, const char*> views[] = {{"Sell", "SellView"},     {"Warehouse", "WarehouseView"},
                                                       {"Market", "MarketView"}, {"Create", "CreateView"},
                                                       {"Square", "SquareView"}, {"Collection", "CollectionView"}};
  for (const auto& [op, node] : views) {
    g.Ok(std::string("call ModuleViewManager Enter") + op);
    g.Advance(0.5f);
    ExpectViewInside(node, op);
  }
  g.Ok("call Collection ViewDetail 5");
  g.Advance(0.5f);
  ExpectViewInside("CollectionView", "catalogue detail");

  g.Ok("set PlayerAttribute.day 6");
  g.Ok("call ModuleViewManager EnterSquare");
  g.Ok("call Square EnterTurnTable");
  g.Advance(0.5f);
  ExpectViewInside("SquareView", "wheel");
  g.Ok("call Turntable Exit");
  g.Ok("set PlayerAttribute.day 4");
  g.Ok("call Square EnterCrazyThursday");
  g.Advance(0.5f);
  ExpectViewInside("SquareView", "festival");
}

// A caption has to stand out from the button it is printed on: at least 3 : 1 in contrast,
// the least that large text needs to be read easily. Checked on every button of the game,
// shown or not, and on the navigation bar's highlight of the view on screen.
double Luminance(engine::Color c) {
  auto channel = [](uint8_t v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}
double Contrast(engine::Color a, engine::Color b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void ExpectReadableCaptions(engine::Node* n, int& checked) {
  // The caption sits on the button's own picture or, for the navigation bar's buttons, on the
  // highlight drawn under it.
  const engine::Image* ground = nullptr;
  if (n->Get<engine::Button>()) {
    ground = n->Get<engine::Image>();
    for (size_t i = 0; !ground && i < n->childCount(); ++i)
      if (n->child(i)->name == "Selected") ground = n->child(i)->Get<engine::Image>();
  }
  if (ground && ground->color.a == 255) {
    // On a child "Text", or (rows made by the hundred) on the button's own node.
    std::vector<const engine::Label*> captions{n->Get<engine::Label>()};
    for (size_t i = 0; i < n->childCount(); ++i)
      if (n->child(i)->name == "Text") captions.push_back(n->child(i)->Get<engine::Label>());
    for (const engine::Label* label : captions) {
      if (!label || label->text.empty()) continue;
      ++checked;
      EXPECT_GE(Contrast(label->color, ground->color), 3.0)
          << n->Path() << ": \"" << label->text << "\" is hard to read on its button";
    }
  }
  for (size_t i = 0; i < n->childCount(); ++i) ExpectReadableCaptions(n->child(i), checked);
}

TEST_F(GameViews, EveryButtonCaptionIsReadableOnItsButton) {
  g.Ok("set PlayerAttribute.money 10000000");
  g.Ok("call PlayerAttribute AddMaterial 1 5");
  g.Ok("call Warehouse Refresh");
  g.Ok("call Meal[1] ClickAddMeal");
  g.Advance(0.5f);
  int checked = 0;
  ExpectReadableCaptions(g.engine().scene().root(), checked);
  EXPECT_GT(checked, 40) << "the walk missed the game's buttons";
}

}  // namespace
