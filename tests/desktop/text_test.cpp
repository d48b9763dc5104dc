// Laying out and caching text: lines stay inside their width, Chinese is drawn with real glyphs,
// the mark-up is never drawn, and an unchanged label costs no rasterising.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/sdl/markup.h"
#include "engine/sdl/offscreen.h"
#include "engine/sdl/text.h"

namespace {

using desktop::LayoutText;
using desktop::ParseMarkup;

// Each test gets its own offscreen renderer, opened in SetUp, and reaches text through it in two
// ways. Lay runs the markup parser and the line breaker directly with a face from the font book,
// so it shows lines without drawing them. The cache tests call Get on the scene's text cache,
// which hands back finished pictures with their sizes. The last test draws a whole scene and reads
// pixels back.
class Text : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(off.Open("", err)) << err; }
  // A width of 0 turns wrapping off, so that only line feeds split the text.
  std::vector<desktop::LaidLine> Lay(const std::string& s, int width, int px = 24) {
    return LayoutText(off.fonts().Get(px), ParseMarkup(s, {0, 0, 0, 255}), width);
  }
  // A line comes back as several pieces, so they are joined before the text is compared.
  static std::string Joined(const desktop::LaidLine& l) {
    std::string s;
    for (const auto& p : l.pieces) s += p.text;
    return s;
  }
  desktop::Offscreen off;
  std::string err;
};

TEST_F(Text, FontconfigFindsAChineseFace) {
  desktop::FontFile f;
  ASSERT_TRUE(desktop::FindChineseFont(f, err)) << err;
  EXPECT_FALSE(f.path.empty());
  for (char32_t c : {U'小', U'吃', U'摊', U'资', U'金', U'不', U'足', U'元'}) EXPECT_TRUE(off.fonts().Provides(c));
}

TEST_F(Text, AMissingFontFileIsReportedByName) {
  desktop::FontBook book;
  EXPECT_FALSE(book.Open({"/nonexistent/font.ttf", 0}, err));
  EXPECT_NE(err.find("/nonexistent/font.ttf"), std::string::npos) << err;
}

TEST_F(Text, ChineseWrapsWithinTheWidthAndKeepsEveryCharacter) {
  const std::string s = "欧皇附体！！解锁了黑暗料理配方————<color=#666600>臭豆腐</color>，快去摊位上试试吧。";
  for (int width : {120, 200, 333}) {
    auto lines = Lay(s, width);
    EXPECT_GT(lines.size(), 1u) << width;
    std::string all;
    for (const auto& l : lines) {
      // The slack equals the pixel size Lay uses by default, about one full-width character: at
      // width 120 a line may reach 144.
      EXPECT_LE(l.width, width + 24) << "a line may only pass its width by one closing mark";
      all += Joined(l);
      size_t i = 0;
      std::string first = Joined(l);
      // The marks take several bytes in UTF-8, so a whole code point is decoded rather than the
      // first char compared.
      char32_t c = first.empty() ? 0 : desktop::NextCodePoint(first, i);
      EXPECT_TRUE(c != U'，' && c != U'。' && c != U'！') << "line starts with closing punctuation: " << first;
    }
    // The sample has no spaces that a break could swallow, so the joined lines must equal the text
    // without its tags, nothing lost or doubled.
    EXPECT_EQ(all, desktop::PlainText(s)) << width;
  }
}

TEST_F(Text, WordsBreakAtSpacesAndOverlongWordsAreCut) {
  auto lines = Lay("Snack Stall opens early", 130);
  ASSERT_GE(lines.size(), 2u);
  for (const auto& l : lines) {
    EXPECT_LE(l.width, 130);
    EXPECT_NE(Joined(l).front(), ' ');
    EXPECT_NE(Joined(l).back(), ' ');
  }
  // With no space to break at, the cut has to fall inside the word.
  auto cut = Lay("WWWWWWWWWWWWWWWWWWWW", 100);
  EXPECT_GT(cut.size(), 1u);
  for (const auto& l : cut) EXPECT_LE(l.width, 100);
}

TEST_F(Text, LineFeedsBreakEvenWithoutWrapping) {
  auto lines = Lay("第1天\n资金不足", 0);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(Joined(lines[0]), "第1天");
  EXPECT_EQ(Joined(lines[1]), "资金不足");
  EXPECT_EQ(Lay("一二三四五六七八九十一二三四五六七八九十", 0).size(), 1u);
}

TEST_F(Text, MarkupIsNeverDrawn) {
  desktop::TextStyle red;
  red.color = {255, 0, 0, 255};
  const auto& marked = off.scene().text().Get("<color=#FF0000>食材不足</color>", {});
  // The sizes are copied out before the next Get, so the comparison doesn't depend on the first
  // reference outliving a change to the cache.
  const int mw = marked.width, mh = marked.height;
  const auto& plain = off.scene().text().Get("食材不足", red);
  EXPECT_EQ(mw, plain.width);
  EXPECT_EQ(mh, plain.height);
}

TEST_F(Text, UnchangedTextIsNotRasterisedAgainAndUnusedTextIsEvicted) {
  desktop::TextCache& cache = off.scene().text();
  desktop::TextStyle s;
  const int64_t before = cache.rasterised();
  cache.Get("营业中", s);
  cache.EndFrame(3);
  cache.Get("营业中", s);
  cache.EndFrame(3);
  EXPECT_EQ(cache.rasterised(), before + 1);
  s.color = {0, 128, 0, 255};  // a price turning green is a new picture
  cache.Get("营业中", s);
  EXPECT_EQ(cache.rasterised(), before + 2);
  // The colour stays green, so the wrap width alone makes this a new picture; the cache then holds
  // three entries for one string.
  s.wrapWidth = 50;
  cache.Get("营业中", s);
  EXPECT_EQ(cache.rasterised(), before + 3);
  EXPECT_EQ(cache.size(), 3u);
  // Nothing is fetched during these five frames, so every entry ages out, whereas above a Get
  // between two EndFrame calls kept the entry alive.
  for (int i = 0; i < 5; ++i) cache.EndFrame(3);
  EXPECT_EQ(cache.size(), 0u);
}

// One face serves every size: going back to a size after others measures and draws as that size
// did the first time, and so does a label rasterised after labels of other sizes.
TEST_F(Text, AFaceSetToAnotherSizeAndBackMeasuresAsBefore) {
  auto width = [&](int px) {
    int w = 0, h = 0;
    EXPECT_EQ(TTF_SizeUTF8(off.fonts().Get(px), "小吃摊营业中", &w, &h), 0);
    return std::make_pair(w, h);
  };
  const auto at24 = width(24), at48 = width(48), at13 = width(13);
  EXPECT_GT(at48.first, at24.first * 3 / 2);
  EXPECT_LT(at13.first, at24.first);
  EXPECT_EQ(width(24), at24);
  EXPECT_EQ(width(48), at48);

  desktop::TextCache& cache = off.scene().text();
  desktop::TextStyle big, small;
  big.pixelSize = 48;
  small.pixelSize = 20;
  const auto first = cache.Get("今日营业额", small);
  const int fw = first.width, fh = first.height;
  cache.Get("第一天", big);
  // Without emptying the cache, the next Get could return the stored picture and prove nothing.
  // Now it must rasterise at 20 again after the face was last used at 48.
  cache.Clear();
  const auto& again = cache.Get("今日营业额", small);
  EXPECT_EQ(again.width, fw);
  EXPECT_EQ(again.height, fh);
}

TEST_F(Text, ChineseGlyphsAreNotTheMissingGlyphBox) {
  // Draw 小吃摊 and two characters the face has no glyph for: the boxes are all alike, real
  // glyphs are not alike, and not like a box.
  engine::Engine eng;
  engine::Node* ground = eng.scene().root()->AddChild("Ground");
  ground->size = {540, 960};
  ground->Add<engine::Image>();
  engine::Node* n = eng.scene().root()->AddChild("Text");
  n->size = {100, 60};
  auto* label = n->Add<engine::Label>();
  label->fontSize = 40;
  auto pixels = [&](const std::string& s) {
    label->text = s;
    off.Draw(eng.scene().root());
    std::vector<uint32_t> out;
    // A square of 60 by 60 pixels around the centre of the 540 by 960 picture, at 270, 480.
    for (int y = 450; y < 510; ++y)
      for (int x = 240; x < 300; ++x) out.push_back(off.Pixel(x, y));
    return out;
  };
  auto ink = [](const std::vector<uint32_t>& px) {
    size_t n = 0;
    // Only the lowest byte, one colour channel, is tested; a value under 128 counts as dark.
    for (uint32_t p : px) n += (p & 0xFF) < 128;
    return n;
  };
  // The comparison rests on this: U+E000 is in Unicode's private use area, and if the face had a
  // glyph there, the picture would not be the missing-glyph box.
  EXPECT_FALSE(off.fonts().Provides(0xE000));
  const auto box1 = pixels("\xEE\x80\x80"), box2 = pixels("\xEE\x80\x81");
  EXPECT_EQ(box1, box2) << "missing glyphs should all draw the same box";
  EXPECT_GT(ink(box1), 20u) << "the face draws missing glyphs as a visible box, the thing to tell apart";
  for (const char* ch : {"小", "吃", "摊"}) {
    const auto glyph = pixels(ch);
    EXPECT_NE(glyph, box1) << ch << " was drawn as a missing-glyph box";
    EXPECT_GT(ink(glyph), 20u) << ch << " left almost no ink";
  }
  // Differing from the box isn't enough, since one wrong picture drawn for every character would
  // pass that too.
  EXPECT_NE(pixels("小"), pixels("吃"));
}

}  // namespace
