/*
 * Walks the records of the loaded tables and collects a DataError for each problem it finds,
 * without stopping at the first. CheckTables runs one lambda per table through EachRecord, which
 * hands it a Record that turns a field name into a line and column by way of the TableSource. Ids
 * that point into another table are looked up in the table singletons, so the five tables must be
 * filled before the call.
 */
#include "data/checks.h"

#include "data/lists.h"
#include "engine/reflect.h"

namespace data {

// The ranges have gaps: 1500 and 3000 are no codes, while 3001 is. Codes 1000 to 1007 pass
// although they are not meal ids.
bool IsTargetCode(int32_t code) {
  return code == 0 || (code >= 1 && code <= 1007) || (code >= 2000 && code <= 2005) || (code >= 3001 && code <= 3005) ||
         code == 4001 || code == 4002 || code == 9002;
}

namespace {

// The reasons are the ones a table's author can act on: which element, what it should be.
bool Int(const std::string& text, int32_t& out, std::string& why) {
  std::string expected;
  if (engine::ParseCell(text, out, expected)) return true;
  why = "\"" + text + "\" is not " + expected;
  return false;
}

bool Ints(const std::string& cell, std::vector<int32_t>& out, std::string& why) {
  out.clear();
  const auto parts = Split(cell, '|');
  for (size_t i = 0; i < parts.size(); ++i) {
    int32_t v = 0;
    // The comma operator stores the message, then returns false. Int has already put its reason in
    // `why`, and this adds the position in front: in "1|x" it is element 2. `out` keeps the
    // elements before the bad one.
    if (!Int(parts[i], v, why)) return why = "element " + std::to_string(i + 1) + " " + why, false;
    out.push_back(v);
  }
  return true;
}

bool Floats(const std::string& cell, std::vector<float>& out, std::string& why) {
  out.clear();
  const auto parts = Split(cell, '|');
  for (size_t i = 0; i < parts.size(); ++i) {
    float v = 0;
    std::string expected;
    if (!engine::ParseCell(parts[i], v, expected))
      return why = "element " + std::to_string(i + 1) + " \"" + parts[i] + "\" is not " + expected, false;
    out.push_back(v);
  }
  return true;
}

bool PairOf(const std::string& text, Pair& out, std::string& why) {
  const auto parts = Split(text, '~');
  // "7" and "7~2~1" are both refused here, whereas Pairs in lists.cpp reads a missing second
  // number as 0 and ignores a third.
  if (parts.size() != 2) return why = "\"" + text + "\" is not two integers joined by ~", false;
  return Int(parts[0], out.first, why) && Int(parts[1], out.second, why);
}

// One record's problems, each at its line and the column of its field.
class Record {
 public:
  // Keeps references to the source and the error list, so both must outlive the Record.
  Record(const TableSource& source, int32_t id, std::vector<DataError>& out) : source_(source), id_(id), out_(out) {}

  void Fail(const std::string& field, const std::string& what) {
    // An id or field the source does not list gets position 0, which no real line or column has,
    // as they count from 1.
    const auto line = source_.line.find(id_);
    const auto column = source_.column.find(field);
    out_.push_back({source_.file, line == source_.line.end() ? 0 : line->second,
                    column == source_.column.end() ? 0 : column->second, "column " + field + ": " + what});
  }
  void AtLeast(const std::string& field, int64_t value, int64_t least) {
    if (value < least) Fail(field, std::to_string(value) + " should be at least " + std::to_string(least));
  }
  // A list of exactly `count` integers, each at least `least`; empty when it is not one.
  std::vector<int32_t> Levels(const std::string& field, const std::string& cell, int32_t least) {
    std::vector<int32_t> v;
    std::string why;
    if (!Ints(cell, v, why) || v.size() != 4) {
      Fail(field, "should be 4 integers separated by | (one per quality level), found \"" + cell + "\"" +
                      (why.empty() ? "" : ": " + why));
      return {};
    }
    // Each low element is reported by itself and the list is still returned: "3|0|5|2" with a
    // least of 1 gives one error, for element 2.
    for (size_t i = 0; i < v.size(); ++i)
      if (v[i] < least)
        Fail(field, "element " + std::to_string(i + 1) + " is " + std::to_string(v[i]) + ", should be at least " +
                        std::to_string(least));
    return v;
  }

 private:
  const TableSource& source_;
  int32_t id_;
  std::vector<DataError>& out_;
};

struct Tables {
  const LoadMealData::MealData* Meal(int32_t id) const { return LoadMealData::getInstance()->Find(id); }
  bool Material(int32_t id) const { return LoadMaterialData::getInstance()->Find(id) != nullptr; }
  bool Buff(int32_t id) const { return LoadBuffData::getInstance()->Find(id) != nullptr; }
};

// A target code that selects something: a known code, and a meal id that is a meal.
void Target(Record& r, const std::string& field, int32_t code, const Tables& t) {
  if (!IsTargetCode(code)) return r.Fail(field, std::to_string(code) + " is not a target code");
  // Only 1 to 999 are meal ids that need a record; 0 and the codes from 1000 up have none to look
  // up.
  if (code >= 1 && code < 1000 && !t.Meal(code))
    r.Fail(field, "target " + std::to_string(code) + " names a meal that is not in Data/Meal.csv");
}

// The paired target and buff lists of a meal's effects or a festival set.
void BuffPairs(Record& r, const std::string& targets, const std::string& ids, const Tables& t) {
  std::vector<int32_t> codes, buffs;
  std::string why;
  const bool codesRead = Ints(targets, codes, why);
  if (!codesRead) r.Fail("buffTarget", "should be target codes separated by |, found \"" + targets + "\": " + why);
  const bool idsRead = Ints(ids, buffs, why);
  if (!idsRead) r.Fail("buffId", "should be buff ids separated by |, found \"" + ids + "\": " + why);
  // Both lists must have been read whole, since one cut short at a bad element would bring a false
  // count mismatch.
  if (!codesRead || !idsRead) return;
  // A mismatch does not end the checks: targets "5|7" with the single buff "3" give the count
  // error, and each code and id is still looked up.
  if (codes.size() != buffs.size())
    r.Fail("buffId", std::to_string(buffs.size()) + " buff ids for " + std::to_string(codes.size()) +
                         " targets (one per target)");
  for (int32_t code : codes) Target(r, "buffTarget", code, t);
  for (int32_t id : buffs)
    if (!t.Buff(id)) r.Fail("buffId", "buff " + std::to_string(id) + " is not in Data/Buff.csv");
}

void BlankLines(const TableSource& s, std::vector<DataError>& out) {
  for (int line : s.blankLines)
    out.push_back({s.file, line, 1, "a blank line (it would be a record with every field at its default, under id 0)"});
}

template <class Table, class F>
void EachRecord(const Table* table, const TableSource& source, std::vector<DataError>& out, F&& check) {
  BlankLines(source, out);
  for (auto [id, rec] : table->dbDictionary) {
    const auto line = source.line.find(id);
    // A blank line left a default record under id 0. BlankLines has reported it, and checking its
    // empty fields would only add errors with the same cause. An id of 0 written in a cell is not
    // skipped and fails the next check.
    if (line != source.line.end() && source.blankLines.count(line->second)) continue;
    Record r(source, id, out);
    r.AtLeast("id", id, 1);
    check(r, rec);
  }
}

}  // namespace

std::vector<DataError> CheckTables(const Sources& s) {
  std::vector<DataError> out;
  const Tables t;

  EachRecord(LoadMealData::getInstance(), s.meal, out, [&](Record& r, const LoadMealData::MealData& m) {
    std::string why;
    // Split returns at least one element, so an empty cell fails too. "1|3" passes; "13" and "6"
    // do not.
    const auto types = Split(m.type, '|');
    for (size_t i = 0; i < types.size(); ++i)
      if (types[i].size() != 1 || types[i][0] < '1' || types[i][0] > '5')
        r.Fail("type", "element " + std::to_string(i + 1) + " \"" + types[i] +
                           "\" is not a category (1 meat, 2 vegetable, 3 grilled, 4 fried, 5 chicken)");
    if (m.ifDark != 0 && m.ifDark != 1) r.Fail("ifDark", std::to_string(m.ifDark) + " should be 0 or 1");
    const auto pairs = Split(m.spend, '|');
    for (const auto& p : pairs) {
      Pair pair;
      if (!PairOf(p, pair, why)) {
        r.Fail("spend", "should be materialId~count pairs separated by |, found \"" + m.spend + "\": " + why);
        // The remaining pairs are still checked, but this one has no numbers worth testing.
        continue;
      }
      if (!t.Material(pair.first))
        r.Fail("spend", "material " + std::to_string(pair.first) + " in \"" + p + "\" is not in Data/Material.csv");
      if (pair.second < 1) r.Fail("spend", "the count in \"" + p + "\" should be at least 1");
    }
    r.Levels("priceLevel", m.priceLevel, 1);
    std::vector<float> cycles;
    if (!Floats(m.cycleLevel, cycles, why) || cycles.size() != 4) {
      r.Fail("cycleLevel", "should be 4 numbers separated by | (seconds, one per quality level), found \"" +
                               m.cycleLevel + "\"" + (why.empty() ? "" : ": " + why));
    } else {
      // The negated test also catches a NaN, for which `<= 0` would be false.
      for (size_t i = 0; i < cycles.size(); ++i)
        if (!(cycles[i] > 0)) r.Fail("cycleLevel", "element " + std::to_string(i + 1) + " should be above 0");
    }
    r.Levels("cookPoint", m.cookPoint, 0);
    r.AtLeast("weight", m.weight, 0);
    BuffPairs(r, m.buffTarget, m.buffId, t);
  });

  EachRecord(LoadMaterialData::getInstance(), s.material, out, [&](Record& r, const LoadMaterialData::MaterialData& m) {
    r.AtLeast("price", m.price, 1);
    Pair range;
    std::string why;
    // The bounds are tested only when both numbers were read: "3~3" passes, "5~2" does not.
    if (!PairOf(m.priceRange, range, why))
      r.Fail("priceRange", "should be min~max, found \"" + m.priceRange + "\": " + why);
    else if (range.first < 1 || range.first > range.second)
      r.Fail("priceRange", "\"" + m.priceRange + "\" should have 1 <= min <= max");
  });

  EachRecord(LoadBuffData::getInstance(), s.buff, out, [&](Record& r, const LoadBuffData::BuffData& b) {
    if (b.type < -4 || b.type > 17) r.Fail("type", std::to_string(b.type) + " is not an effect code (-4 to 17)");
  });

  EachRecord(LoadEventlData::getInstance(), s.event, out, [&](Record& r, const LoadEventlData::EventData& e) {
    if (e.type != 1 && e.type != 2) r.Fail("type", std::to_string(e.type) + " should be 1 (favourable) or 2");
    // An event holds one target and one buff as plain integers, so it calls Target directly
    // instead of BuffPairs.
    Target(r, "buffTarget", e.buffTarget, t);
    if (!t.Buff(e.buffId)) r.Fail("buffId", "buff " + std::to_string(e.buffId) + " is not in Data/Buff.csv");
    r.AtLeast("duration", e.duration, 1);
    r.AtLeast("weight", e.weight, 0);
    // A condition of 0 names no meal and skips the lookup.
    if (e.condition != 0 && !t.Meal(e.condition))
      r.Fail("condition", "meal " + std::to_string(e.condition) + " is not in Data/Meal.csv");
  });

  EachRecord(LoadCrazyData::getInstance(), s.crazy, out,
             [&](Record& r, const LoadCrazyData::CrazyData& c) { BuffPairs(r, c.buffTarget, c.buffId, t); });
  return out;
}

}  // namespace data
