// The tables shipped in assets/Data hold together: every id one table names exists in the
// table it names, every list parses the way its user reads it, and the content covers what the
// game refers to by number and every effect and target the buff evaluation knows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "data/lists.h"
#include "data/tables.h"
#include "engine/reflect.h"
#include "ui/pictures.h"

namespace {

template <class Table>
std::unique_ptr<Table> LoadShipped(const std::string& name, size_t& recordLines) {
  const std::string path = std::string(SNACK_SOURCE_ASSETS) + "/Data/" + name + ".csv";
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "cannot read " << path;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n') << name << ": the last record needs its line feed";
  recordLines = 0;
  std::stringstream lines(text);
  int n = 0;
  for (std::string l; std::getline(lines, l);)
    if (++n >= 4) ++recordLines;
  auto t = std::make_unique<Table>();
  engine::Log log;
  data::DataError error;
  EXPECT_TRUE(t->LoadDb(text, log, error)) << error.Describe();
  return t;
}

// Strict readers: unlike the lenient helpers the game uses at run time, these fail on anything
// that is not exactly what the format asks for.
bool StrictInts(const std::string& list, std::vector<int32_t>& out) {
  out.clear();
  for (const auto& e : data::Split(list, '|')) {
    int32_t v = 0;
    std::string err;
    if (!engine::ParseCell(e, v, err)) return false;
    out.push_back(v);
  }
  return true;
}

bool StrictFloats(const std::string& list, std::vector<float>& out) {
  out.clear();
  for (const auto& e : data::Split(list, '|')) {
    float v = 0;
    std::string err;
    if (!engine::ParseCell(e, v, err)) return false;
    out.push_back(v);
  }
  return true;
}

bool StrictPair(const std::string& text, int32_t& a, int32_t& b) {
  auto parts = data::Split(text, '~');
  std::string err;
  return parts.size() == 2 && engine::ParseCell(parts[0], a, err) && engine::ParseCell(parts[1], b, err);
}

// The groups of the buff evaluation's target codes; -1 for a code it does not know.
int TargetGroup(int32_t code) {
  if (code == 0) return 0;
  if (code >= 1 && code < 1000) return 1;  // a meal by id
  if (code == 1000) return 2;
  if (code >= 1001 && code <= 1005) return 3;
  if (code == 1006) return 4;
  if (code == 1007) return 5;
  if (code == 2000) return 6;
  if (code >= 2001 && code <= 2005) return 7;
  if (code >= 3001 && code <= 3005) return 8;
  if (code == 4001) return 9;
  if (code == 4002) return 10;
  if (code == 9002) return 11;
  return -1;
}
constexpr int kTargetGroups = 12;

TEST(ShippedTablesTest, EveryCrossReferenceHoldsAndTheContentCoversTheGame) {
  size_t mealLines, materialLines, buffLines, eventLines, crazyLines;
  auto meals = LoadShipped<LoadMealData>("Meal", mealLines);
  auto materials = LoadShipped<LoadMaterialData>("Material", materialLines);
  auto buffs = LoadShipped<LoadBuffData>("Buff", buffLines);
  auto events = LoadShipped<LoadEventlData>("Event", eventLines);
  auto crazy = LoadShipped<LoadCrazyData>("Crazy", crazyLines);
  // No blank line slipped in (it would load as a record under id 0) and no line was lost.
  EXPECT_EQ(meals->dbDictionary.size(), mealLines);
  EXPECT_EQ(materials->dbDictionary.size(), materialLines);
  EXPECT_EQ(buffs->dbDictionary.size(), buffLines);
  EXPECT_EQ(events->dbDictionary.size(), eventLines);
  EXPECT_EQ(crazy->dbDictionary.size(), crazyLines);
  EXPECT_FALSE(meals->dbDictionary.contains(0));
  EXPECT_FALSE(materials->dbDictionary.contains(0));
  EXPECT_FALSE(buffs->dbDictionary.contains(0));
  EXPECT_FALSE(events->dbDictionary.contains(0)) << "event 0 means no event";
  EXPECT_FALSE(crazy->dbDictionary.contains(0));

  std::set<int32_t> usedBuffs;
  std::set<int> groups;
  auto useTarget = [&](int32_t code, const std::string& who) {
    int g = TargetGroup(code);
    EXPECT_NE(g, -1) << who << ": target " << code << " selects nothing";
    if (g == 1) {
      EXPECT_NE(meals->Find(code), nullptr) << who << ": target names meal " << code;
    }
    groups.insert(g);
  };
  auto useBuff = [&](int32_t id, const std::string& who) {
    EXPECT_NE(buffs->Find(id), nullptr) << who << ": buff " << id;
    usedBuffs.insert(id);
  };
  auto pairedLists = [&](const std::string& targets, const std::string& ids, const std::string& who) {
    std::vector<int32_t> t, b;
    ASSERT_TRUE(StrictInts(targets, t)) << who << " buffTarget \"" << targets << "\"";
    ASSERT_TRUE(StrictInts(ids, b)) << who << " buffId \"" << ids << "\"";
    ASSERT_EQ(t.size(), b.size()) << who << ": buffTarget and buffId must pair up";
    for (size_t i = 0; i < t.size(); ++i) {
      useTarget(t[i], who);
      useBuff(b[i], who);
    }
  };

  // Meals.
  int dark = 0;
  for (auto [id, m] : meals->dbDictionary) {
    const std::string who = "meal " + std::to_string(id);
    EXPECT_FALSE(m.name.empty()) << who;
    EXPECT_TRUE(m.ifDark == 0 || m.ifDark == 1) << who;
    dark += m.ifDark == 1;
    std::vector<int32_t> types;
    ASSERT_TRUE(StrictInts(m.type, types)) << who << " type";
    for (int32_t k : types) EXPECT_TRUE(k >= 1 && k <= 5) << who << " category " << k;
    auto spend = data::Split(m.spend, '|');
    for (const auto& e : spend) {
      int32_t mat = 0, count = 0;
      ASSERT_TRUE(StrictPair(e, mat, count)) << who << " spend \"" << e << "\"";
      EXPECT_NE(materials->Find(mat), nullptr) << who << " spends material " << mat;
      EXPECT_GE(count, 1) << who;
    }
    std::vector<int32_t> prices, points;
    std::vector<float> cycles;
    ASSERT_TRUE(StrictInts(m.priceLevel, prices)) << who << " priceLevel";
    ASSERT_TRUE(StrictFloats(m.cycleLevel, cycles)) << who << " cycleLevel";
    ASSERT_TRUE(StrictInts(m.cookPoint, points)) << who << " cookPoint";
    EXPECT_EQ(prices.size(), 4u) << who;
    EXPECT_EQ(cycles.size(), 4u) << who;
    EXPECT_EQ(points.size(), 4u) << who;
    for (float c : cycles) EXPECT_GT(c, 0) << who;
    EXPECT_GE(m.weight, 0) << who;
    EXPECT_FALSE(m.buffDesc.empty()) << who;
    pairedLists(m.buffTarget, m.buffId, who);
  }
  EXPECT_GE(meals->dbDictionary.size(), 30u);
  EXPECT_GE(dark, 4);
  for (int32_t id : {5, 15, 20}) {
    const auto* m = meals->Find(id);
    ASSERT_NE(m, nullptr) << "starting meal " << id;
    EXPECT_EQ(m->ifDark, 0);
    // A new game has only the market's first-day materials to cook with.
    for (const auto& p : data::Pairs(m->spend))
      EXPECT_TRUE(p.first == 1 || p.first == 5 || p.first == 7) << "starting meal " << id << " needs " << p.first;
  }

  // Materials.
  for (auto [id, mat] : materials->dbDictionary) {
    const std::string who = "material " + std::to_string(id);
    int32_t lo = 0, hi = 0;
    ASSERT_TRUE(StrictPair(mat.priceRange, lo, hi)) << who << " priceRange \"" << mat.priceRange << "\"";
    EXPECT_GE(lo, 1) << who;
    EXPECT_LE(lo, hi) << who;
    EXPECT_GT(mat.price, 0) << who;
  }
  EXPECT_GE(materials->dbDictionary.size(), 12u);
  for (int32_t id : {1, 5, 7}) EXPECT_NE(materials->Find(id), nullptr) << "market staple " << id;

  // Events.
  for (auto [id, e] : events->dbDictionary) {
    const std::string who = "event " + std::to_string(id);
    EXPECT_TRUE(e.type == 1 || e.type == 2) << who;
    EXPECT_GT(e.duration, 0) << who;
    EXPECT_GT(e.weight, 0) << who;
    EXPECT_FALSE(e.desc.empty()) << who;
    EXPECT_TRUE(e.condition == 0 || meals->Find(e.condition) != nullptr) << who << " condition " << e.condition;
    useTarget(e.buffTarget, who);
    useBuff(e.buffId, who);
  }
  EXPECT_GE(events->dbDictionary.size(), 8u);

  // Festival sets.
  for (int32_t id : {1, 2}) EXPECT_NE(crazy->Find(id), nullptr) << "festival set " << id;
  for (auto [id, c] : crazy->dbDictionary) pairedLists(c.buffTarget, c.buffId, "festival " + std::to_string(id));

  // Coverage of the buff evaluation.
  std::set<int32_t> reachedEffects;
  for (int32_t b : usedBuffs)
    if (const auto* buff = buffs->Find(b)) reachedEffects.insert(buff->type);
  for (int32_t code = -4; code <= 17; ++code)
    EXPECT_TRUE(reachedEffects.count(code)) << "no meal, event or festival reaches effect " << code;
  for (auto [id, b] : buffs->dbDictionary)
    EXPECT_TRUE(b.type >= -4 && b.type <= 17) << "buff " << id << " has unknown effect " << b.type;
  for (int g = 0; g < kTargetGroups; ++g) EXPECT_TRUE(groups.count(g)) << "target group " << g << " unused";
}

// One code point from a UTF-8 text at `i` (advancing it); 0 for a malformed sequence.
char32_t NextCodePoint(const std::string& s, size_t& i) {
  const auto c = static_cast<unsigned char>(s[i]);
  const int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || i + len > s.size()) return i = s.size(), 0;
  char32_t cp = len == 1 ? c : c & (0xFF >> (len + 1));
  for (int k = 1; k < len; ++k) cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += len;
  return cp;
}

// The picture table beside the game's tables: every meal and every material has exactly one
// picture, each a single emoji (a new meal or material added without one is caught here), no
// picture names an id the tables lack, and no two meals or two materials look the same.
TEST(ShippedTablesTest, EveryMealAndMaterialHasItsOwnPicture) {
  size_t mealLines, materialLines, pictureLines;
  auto meals = LoadShipped<LoadMealData>("Meal", mealLines);
  auto materials = LoadShipped<LoadMaterialData>("Material", materialLines);
  const std::string path = std::string(SNACK_SOURCE_ASSETS) + "/Data/Picture.csv";
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "cannot read " << path;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(text.back(), '\n');
  PictureTable table;
  std::vector<std::string> problems;
  table.Load(text, problems);
  for (const auto& p : problems) ADD_FAILURE() << p;
  std::stringstream lines(text);
  pictureLines = 0;
  int n = 0;
  for (std::string l; std::getline(lines, l);)
    if (++n >= 4) ++pictureLines;
  EXPECT_EQ(table.meals.size() + table.materials.size(), pictureLines) << "a row did not load";

  auto check = [](const auto& records, const engine::OrderedMap<int32_t, std::string>& pictures, const char* kind) {
    std::map<std::string, int32_t> seen;
    for (auto [id, rec] : records) {
      const std::string* glyph = pictures.find(id);
      if (!glyph) {
        ADD_FAILURE() << kind << " " << id << " (" << rec.name << ") has no picture";
        continue;
      }
      size_t i = 0;
      const char32_t cp = NextCodePoint(*glyph, i);
      // One pictographic character, with at most the variation selector that asks for colour.
      const bool pictograph = (cp >= 0x1F300 && cp <= 0x1FAFF) || (cp >= 0x2600 && cp <= 0x27BF);
      EXPECT_TRUE(pictograph) << kind << " " << id << ": \"" << *glyph << "\" is not an emoji";
      if (i < glyph->size()) {
        const char32_t next = NextCodePoint(*glyph, i);
        EXPECT_TRUE(next == 0xFE0F && i == glyph->size())
            << kind << " " << id << ": \"" << *glyph << "\" is more than one picture";
      }
      const auto [it, fresh] = seen.emplace(*glyph, id);
      EXPECT_TRUE(fresh) << kind << "s " << it->second << " and " << id << " share the picture " << *glyph;
    }
    for (auto [id, glyph] : pictures)
      EXPECT_TRUE(records.contains(id)) << "a picture for " << kind << " " << id << ", which does not exist";
  };
  check(meals->dbDictionary, table.meals, "meal");
  check(materials->dbDictionary, table.materials, "material");
}

// A row the picture table cannot use is named with its line and skipped; the others load.
TEST(PictureTableTest, BadRowsAreReportedAndSkipped) {
  const std::string text =
      "kind,id,glyph,\n种类,编号,图案,\nstring,int,string,\n"
      "meal,1,🍢,\n"
      "dish,2,🍜,\n"
      "meal,x,🍜,\n"
      "meal,1,🥟,\n"
      "material,3,,\n"
      "material,3,🐔,\n";
  PictureTable table;
  std::vector<std::string> problems;
  table.Load(text, problems);
  EXPECT_EQ(table.Meal(1), "🍢");
  EXPECT_EQ(table.Material(3), "🐔");
  EXPECT_EQ(table.meals.size(), 1u);
  EXPECT_EQ(table.Meal(2), "");
  ASSERT_EQ(problems.size(), 4u);
  EXPECT_EQ(problems[0].rfind("Data/Picture.csv:5:", 0), 0u) << problems[0];
  EXPECT_NE(problems[2].find("second picture"), std::string::npos) << problems[2];
  EXPECT_NE(problems[3].find("no glyph"), std::string::npos) << problems[3];
}

}  // namespace
