// Colour mark-up: what is drawn in which colour, and that the tags themselves never are.
#include <gtest/gtest.h>

#include "engine/sdl/markup.h"

namespace {

using desktop::ParseMarkup;
using desktop::TextRun;
using engine::Color;

// In hex the channels are 0A 14 1E, so the tag #0A141E in the merging case below names exactly
// this colour.
constexpr Color kBase{10, 20, 30, 255};
constexpr Color kOlive{0x66, 0x66, 0x00, 255};

struct Case {
  const char* name;
  const char* text;
  std::vector<TextRun> runs;
};

// Each Case gives the whole expected list, so run order, count, text and colour must all match; an
// extra empty run or two unmerged neighbours would fail.
class MarkupCases : public ::testing::TestWithParam<Case> {};

TEST_P(MarkupCases, SplitsIntoColourRuns) {
  const Case& c = GetParam();
  EXPECT_EQ(ParseMarkup(c.text, kBase), c.runs) << c.name;
}

// In the malformed case no opening tag is accepted, so the valid closing tag after "a" has nothing
// to close and is dropped, while the bad tags stay as text in a single base-coloured run.
INSTANTIATE_TEST_SUITE_P(
    Texts, MarkupCases,
    ::testing::Values(
        Case{"plain", "小吃摊", {{"小吃摊", kBase}}},
        Case{"prize text",
             "欧皇附体！！获得了奖金<color=#666600>100000元</color>",
             {{"欧皇附体！！获得了奖金", kBase}, {"100000元", kOlive}}},
        Case{"tag in the middle", "a<color=#FF0000>b</color>c", {{"a", kBase}, {"b", {255, 0, 0, 255}}, {"c", kBase}}},
        Case{"lower-case hex and alpha", "<color=#ff000080>x</color>", {{"x", {255, 0, 0, 128}}}},
        Case{"nested tags return to the outer colour",
             "<color=#FF0000>a<color=#00FF00>b</color>c</color>d",
             {{"a", {255, 0, 0, 255}}, {"b", {0, 255, 0, 255}}, {"c", {255, 0, 0, 255}}, {"d", kBase}}},
        Case{"unclosed tag colours to the end", "a<color=#0000FF>bc", {{"a", kBase}, {"bc", {0, 0, 255, 255}}}},
        Case{"stray closing tag is dropped", "a</color>b", {{"ab", kBase}}},
        Case{"same colour runs merge", "<color=#0A141E>a</color>b", {{"ab", kBase}}},
        Case{"malformed tags stay text",
             "<color=#GG0000>a</color><color=#FFF>b<color=red>c",
             {{"<color=#GG0000>a<color=#FFF>b<color=red>c", kBase}}},
        Case{"empty tag pair leaves nothing", "<color=#FF0000></color>", {}},
        Case{"a lone angle bracket is text", "3 < 5", {{"3 < 5", kBase}}}),
    [](const auto& info) {
      // GoogleTest takes only letters, digits and underscores in these names, and each must be
      // unique: "3 < 5" would become "3___5", so case names must differ in more than punctuation.
      std::string n = info.param.name;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(Markup, TagAlphaFollowsTheLabelsAlpha) {
  // A label fading out to half takes its coloured words to half as well.
  auto runs = ParseMarkup("<color=#FF0000>a</color>", {0, 0, 0, 128});
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].color, (Color{255, 0, 0, 128}));
}

TEST(Markup, PlainTextIsWhatThePlayerReads) {
  EXPECT_EQ(desktop::PlainText("解锁了黑暗料理配方————<color=#666600>臭豆腐</color>"), "解锁了黑暗料理配方————臭豆腐");
}

TEST(Markup, CodePointsDecodeAndSurviveBadBytes) {
  // The first character takes three bytes, E5 90 83, so the string is six bytes long. FF never
  // occurs in UTF-8, and the last E5 lacks its two following bytes.
  std::string s = "吃a\xff\xe5";
  size_t i = 0;
  EXPECT_EQ(desktop::NextCodePoint(s, i), U'吃');
  EXPECT_EQ(desktop::NextCodePoint(s, i), U'a');
  EXPECT_EQ(desktop::NextCodePoint(s, i), 0xFFFDu);
  EXPECT_EQ(desktop::NextCodePoint(s, i), 0xFFFDu);  // truncated sequence at the end
  // Bad bytes must still move the index forward, or a loop over the text would never end, and it
  // must not pass the end.
  EXPECT_EQ(i, s.size());
}

}  // namespace
