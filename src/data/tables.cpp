/*
 * Turns the CSV text of the five tables into records and keeps the errors met on the way.
 * LoadData::OnCreate passes each text to a table's LoadDb, which goes through LoadInto to
 * LoadTextFile for the cutting and to FillTable for matching headings to reflected fields.
 * FillTable also notes lines and columns in a TableSource, which CheckTables uses once the tables
 * are in. The tables are singletons and the error list is one static vector, so all LoadData
 * components share them.
 */
#include "data/tables.h"

#include <initializer_list>
#include <unordered_set>

#include "data/checks.h"
#include "engine/engine.h"

namespace lib {

std::optional<CsvReadWrite::Lines> CsvReadWrite::LoadTextFile(const std::optional<std::string>& textFile,
                                                              engine::Log& log) {
  // An absent text gives no value, while an empty one gives a single line with one empty cell, so
  // a returned list is never empty.
  if (!textFile) {
    log.Info("File does not exist.");
    return std::nullopt;
  }
  Lines lines;
  const std::string& text = *textFile;
  // A UTF-8 byte order mark, as spreadsheet programs write one, belongs to no cell.
  size_t start = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
  // The piece after the last line feed is added as well: "a,b\nc\n" gives {a, b}, {c} and one line
  // with an empty cell, which FillTable skips. A carriage return before a line feed stays in the
  // last cell.
  while (true) {
    size_t lf = text.find('\n', start);
    std::string line = text.substr(start, lf == std::string::npos ? std::string::npos : lf - start);
    std::vector<std::string> cells;
    size_t cs = 0;
    while (true) {
      size_t comma = line.find(',', cs);
      cells.push_back(line.substr(cs, comma == std::string::npos ? std::string::npos : comma - cs));
      if (comma == std::string::npos) break;
      cs = comma + 1;
    }
    lines.push_back(std::move(cells));
    if (lf == std::string::npos) break;
    start = lf + 1;
  }
  return lines;
}

}  // namespace lib

namespace data {

std::string DataError::Describe() const {
  return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + message;
}

template <class R>
bool FillTable(RecordTable<R>& table, const lib::CsvReadWrite::Lines& lines, const std::string& file,
               std::vector<DataError>& errors, TableSource* source) {
  // `errors` may already hold entries from other tables, so success means that it did not grow.
  const size_t before = errors.size();
  if (source) source->file = file;
  if (lines.empty()) return true;
  const auto& header = lines[0];
  const engine::TypeInfo& type = engine::TypeOf<R>();
  std::vector<const engine::FieldInfo*> columns;
  // `columns` runs parallel to the header. A heading that matches no field gets null, and its
  // cells are skipped. If a heading appears twice, emplace keeps the first position.
  for (size_t j = 0; j < header.size(); ++j) {
    columns.push_back(type.Field(header[j]));
    if (source && columns.back()) source->column.emplace(header[j], static_cast<int>(j + 1));
  }
  // Lines 4 .. L-1 (1-based); the last element is the text after the final line feed.
  for (size_t li = 3; li + 1 < lines.size(); ++li) {
    const auto& cells = lines[li];
    const int line = static_cast<int>(li + 1);
    // One extra cell is allowed because the last cell is never read. With 5 headings, 6 cells
    // pass, and 7 are reported at column 7, the first one too many.
    if (cells.size() > header.size() + 1) {
      errors.push_back({file, line, static_cast<int>(header.size() + 2),
                        "a record line may have at most one cell more than the header (" +
                            std::to_string(header.size()) + " columns), found " + std::to_string(cells.size()) +
                            " cells"});
      continue;
    }
    // A lone "\r" is an empty line in a file with CRLF endings. The line is only noted here: it
    // still becomes a default record under id 0, and a second one is then reported as a duplicate.
    if (source && cells.size() == 1 && (cells[0].empty() || cells[0] == "\r")) source->blankLines.insert(line);
    R record{};
    bool good = true;
    // Stops before the last cell: of "1,2,3" only 1 and 2 are read, and the third field keeps its
    // default.
    for (size_t j = 0; j + 1 < cells.size(); ++j) {
      const engine::FieldInfo* f = j < columns.size() ? columns[j] : nullptr;
      if (!f || !f->setFromText) continue;
      std::string expected;
      if (!f->setFromText(&record, cells[j], expected)) {
        errors.push_back({file, line, static_cast<int>(j + 1),
                          "column " + f->name + ": expected " + expected + ", found \"" + cells[j] + "\""});
        // The loop goes on, so that every bad cell of the line is reported before the record is
        // dropped.
        good = false;
      }
    }
    if (!good) continue;
    // The first record of an id stays. Its line is stored only together with the record, so a
    // dropped duplicate cannot change where later errors point.
    if (table.contains(record.id)) {
      errors.push_back({file, line, 1, "duplicate id " + std::to_string(record.id)});
      continue;
    }
    table[record.id] = record;
    if (source) source->line[record.id] = line;
  }
  return errors.size() == before;
}

template <class R>
bool FillTable(RecordTable<R>& table, const lib::CsvReadWrite::Lines& lines, const std::string& file,
               DataError& error) {
  std::vector<DataError> errors;
  if (FillTable(table, lines, file, errors)) return true;
  // There is a first element here, because false means that errors were added. The good records
  // stay in `table` even so.
  error = errors.front();
  return false;
}

}  // namespace data

namespace {
template <class Table>
bool LoadInto(Table& t, const std::optional<std::string>& csv, engine::Log& log, std::vector<data::DataError>& errors,
              data::TableSource* source, const char* file) {
  // Set before the text is looked at, so a missing resource still leaves its name in the source.
  if (source) source->file = file;
  auto lines = lib::CsvReadWrite::LoadTextFile(csv, log);
  if (!lines) return true;  // missing resource: the table stays empty
  return data::FillTable(t.dbDictionary, *lines, file, errors, source);
}

// Passes no source, so a table loaded this way has no positions for CheckTables to report.
template <class Table>
bool LoadInto(Table& t, const std::optional<std::string>& csv, engine::Log& log, data::DataError& error,
              const char* file) {
  std::vector<data::DataError> errors;
  if (LoadInto(t, csv, log, errors, nullptr, file)) return true;
  error = errors.front();
  return false;
}

template <class Table>
const auto* FindIn(const Table& t, int32_t id) {
  return t.dbDictionary.find(id);
}
}  // namespace

// ---- records ------------------------------------------------------------------------------

void LoadMealData::MealData::Reflect(engine::TypeBuilder<MealData>& t) {
  // These names tie a CSV heading to its field: FillTable looks fields up by heading, and the
  // checks use the same names to find a column. If a name and its heading differ, the column is
  // skipped and the field keeps its default.
  t.field("id", &MealData::id)
      .field("name", &MealData::name)
      .field("desc", &MealData::desc)
      .field("type", &MealData::type)
      .field("ifDark", &MealData::ifDark)
      .field("price", &MealData::price)
      .field("cycle", &MealData::cycle)
      .field("spend", &MealData::spend)
      .field("priceLevel", &MealData::priceLevel)
      .field("cycleLevel", &MealData::cycleLevel)
      .field("cookPoint", &MealData::cookPoint)
      .field("weight", &MealData::weight)
      .field("buffDesc", &MealData::buffDesc)
      .field("buffTarget", &MealData::buffTarget)
      .field("buffId", &MealData::buffId);
}

void LoadMaterialData::MaterialData::Reflect(engine::TypeBuilder<MaterialData>& t) {
  t.field("id", &MaterialData::id)
      .field("name", &MaterialData::name)
      .field("price", &MaterialData::price)
      .field("priceRange", &MaterialData::priceRange);
}

void LoadBuffData::BuffData::Reflect(engine::TypeBuilder<BuffData>& t) {
  t.field("id", &BuffData::id).field("type", &BuffData::type).field("value", &BuffData::value);
}

// buffTarget and buffId are single integers here, but "|" lists in the meal and festival records.
void LoadEventlData::EventData::Reflect(engine::TypeBuilder<EventData>& t) {
  t.field("id", &EventData::id)
      .field("title", &EventData::title)
      .field("desc", &EventData::desc)
      .field("type", &EventData::type)
      .field("buffTarget", &EventData::buffTarget)
      .field("buffId", &EventData::buffId)
      .field("duration", &EventData::duration)
      .field("weight", &EventData::weight)
      .field("condition", &EventData::condition);
}

void LoadCrazyData::CrazyData::Reflect(engine::TypeBuilder<CrazyData>& t) {
  t.field("id", &CrazyData::id).field("buffTarget", &CrazyData::buffTarget).field("buffId", &CrazyData::buffId);
}

// ---- table singletons -----------------------------------------------------------------------

#define SNACK_TABLE(Class, Instance, File)                                                                  \
  Class* Class::Instance = nullptr;                                                                         \
  Class* Class::getInstance() {                                                                             \
    if (!Instance) Instance = new Class();                                                                  \
    return Instance;                                                                                        \
  }                                                                                                         \
  bool Class::LoadDb(const std::optional<std::string>& csvFile, engine::Log& log, data::DataError& error) { \
    return LoadInto(*this, csvFile, log, error, File);                                                      \
  }                                                                                                         \
  bool Class::LoadDb(const std::optional<std::string>& csvFile, engine::Log& log,                           \
                     std::vector<data::DataError>& errors, data::TableSource* source) {                     \
    return LoadInto(*this, csvFile, log, errors, source, File);                                             \
  }                                                                                                         \
  void Class::Reflect(engine::TypeBuilder<Class>& t) {                                                      \
    t.field("dbDictionary", &Class::dbDictionary);                                                          \
  }

// Each use defines the instance pointer, getInstance, both LoadDb overloads and Reflect for one
// class. The file name only labels errors; the text comes from the caller, so a renamed file must
// be changed in OnCreate too.
SNACK_TABLE(LoadMealData, _lmd, "Data/Meal.csv")
SNACK_TABLE(LoadMaterialData, _lmad, "Data/Material.csv")
SNACK_TABLE(LoadBuffData, _lbd, "Data/Buff.csv")
SNACK_TABLE(LoadEventlData, _led, "Data/Event.csv")
SNACK_TABLE(LoadCrazyData, _lcd, "Data/Crazy.csv")
#undef SNACK_TABLE

const LoadMealData::MealData* LoadMealData::Find(int32_t id) const {
  return FindIn(*this, id);
}
const LoadMaterialData::MaterialData* LoadMaterialData::Find(int32_t id) const {
  return FindIn(*this, id);
}
const LoadBuffData::BuffData* LoadBuffData::Find(int32_t id) const {
  return FindIn(*this, id);
}
const LoadEventlData::EventData* LoadEventlData::Find(int32_t id) const {
  return FindIn(*this, id);
}
const LoadCrazyData::CrazyData* LoadCrazyData::Find(int32_t id) const {
  return FindIn(*this, id);
}

// ---- the loader component -------------------------------------------------------------------

namespace {
// A function-local static is built on first use and gathers the errors of every LoadData created
// in the run.
std::vector<data::DataError>& LoadErrors() {
  static std::vector<data::DataError> errors;
  return errors;
}
}  // namespace

// The leading :: is needed because the members have the same names as the classes.
LoadData::LoadData()
    : LoadMealData(::LoadMealData::getInstance()),
      LoadMaterialData(::LoadMaterialData::getInstance()),
      LoadBuffData(::LoadBuffData::getInstance()),
      LoadEventlData(::LoadEventlData::getInstance()),
      LoadCrazyData(::LoadCrazyData::getInstance()) {}

// Returns the live list, which OnCreate fills, so it says nothing about the tables before that has
// run.
const std::vector<data::DataError>& LoadData::errors() {
  return LoadErrors();
}

std::vector<std::string> LoadData::MissingContent() {
  std::vector<std::string> missing;
  auto need = [&](const auto* table, const char* file, std::initializer_list<int32_t> ids, const char* what) {
    if (table->dbDictionary.empty()) {
      missing.push_back(std::string(file) + ": no records (is the file there?)");
      return;
    }
    for (int32_t id : ids)
      if (!table->dbDictionary.contains(id))
        missing.push_back(std::string(file) + ": no id " + std::to_string(id) + " (" + what + ")");
  };
  need(::LoadMealData::getInstance(), "Data/Meal.csv", {5, 15, 20}, "a new game starts with it");
  need(::LoadMaterialData::getInstance(), "Data/Material.csv", {1, 5, 7}, "the market offers it in the first days");
  // With no ids listed, one record of any id is enough, and the last argument is not used.
  need(::LoadBuffData::getInstance(), "Data/Buff.csv", {}, "");
  need(::LoadEventlData::getInstance(), "Data/Event.csv", {}, "");
  need(::LoadCrazyData::getInstance(), "Data/Crazy.csv", {1, 2}, "the Thursday festival draws it");
  return missing;
}

void LoadData::OnCreate() {
  auto& res = engine().resources();
  auto& log = engine().log();
  mealFile = res.LoadText("Data/Meal");
  materialFile = res.LoadText("Data/Material");
  buffFile = res.LoadText("Data/Buff");
  eventFile = res.LoadText("Data/Event");
  crazyFile = res.LoadText("Data/Crazy");
  data::Sources sources;
  bool read = false;
  std::vector<data::DataError> errors;
  auto load = [&](auto* table, const std::optional<std::string>& file, data::TableSource& source) {
    // A table with records is skipped, since reading it again would report its ids as duplicates.
    // One left empty, by a missing file for instance, is tried again by the next component.
    if (!table->dbDictionary.empty()) return;
    read = true;
    table->LoadDb(file, log, errors, &source);
  };
  // All five loads come before the checks, because meals name materials and buffs, and events name
  // meals and buffs.
  load(LoadMealData, mealFile, sources.meal);
  load(LoadMaterialData, materialFile, sources.material);
  load(LoadBuffData, buffFile, sources.buff);
  load(LoadEventlData, eventFile, sources.event);
  load(LoadCrazyData, crazyFile, sources.crazy);
  // What the cells mean is checked once every cell could be read: a record left out for a bad
  // cell would otherwise show up again as an unknown id.
  if (read && errors.empty()) errors = data::CheckTables(sources);
  // `errors` holds the findings of this call only; they are added to the shared list behind
  // errors().
  for (const auto& e : errors) {
    log.Error("data error: " + e.Describe());
    LoadErrors().push_back(e);
  }
}

// Registers no field, so the table pointers and the kept texts stay out of reflection.
void LoadData::Reflect(engine::TypeBuilder<LoadData>& t) {
  (void)t;
}
