// One data table read from any text, in place of the shipped one, and the whole set then
// checked for what its cells mean. The first byte picks the table.
#include "data/checks.h"
#include "fuzz_support.h"

namespace {

// The rows and sources of the five shipped tables, copied once. Try puts the rows back from here
// after each input, so that one input's text does not leak into the next run.
struct Shipped {
  data::Sources sources;
  data::RecordTable<LoadMealData::MealData> meals;
  data::RecordTable<LoadMaterialData::MaterialData> materials;
  data::RecordTable<LoadBuffData::BuffData> buffs;
  data::RecordTable<LoadEventlData::EventData> events;
  data::RecordTable<LoadCrazyData::CrazyData> crazy;
};

// Builds the copy on the first call and returns the same one afterwards; every input must go
// through here before a table is replaced.
const Shipped& TheShipped() {
  static const Shipped s = [] {
    fuzzing::TheGame();  // the tables are filled by the game's own loader
    Shipped made;
    engine::Log log;
    engine::Resources res;
    res.assetsDir = SNACK_SOURCE_ASSETS;
    std::vector<data::DataError> errors;
    auto reload = [&](auto* table, const char* name, data::TableSource& source) {
      // The game's loader has already filled this singleton, so it is emptied before the second
      // load, which also records the source that the later checks need.
      table->dbDictionary = {};
      table->LoadDb(res.LoadText(name), log, errors, &source);
    };
    reload(LoadMealData::getInstance(), "Data/Meal", made.sources.meal);
    reload(LoadMaterialData::getInstance(), "Data/Material", made.sources.material);
    reload(LoadBuffData::getInstance(), "Data/Buff", made.sources.buff);
    reload(LoadEventlData::getInstance(), "Data/Event", made.sources.event);
    reload(LoadCrazyData::getInstance(), "Data/Crazy", made.sources.crazy);
    made.meals = LoadMealData::getInstance()->dbDictionary;
    made.materials = LoadMaterialData::getInstance()->dbDictionary;
    made.buffs = LoadBuffData::getInstance()->dbDictionary;
    made.events = LoadEventlData::getInstance()->dbDictionary;
    made.crazy = LoadCrazyData::getInstance()->dbDictionary;
    return made;
  }();
  return s;
}

// Loads the text into one live table, checks the set, then restores the shipped rows. The source
// must be a member of all: CheckTables then sees the new source beside the four shipped ones.
template <class Table, class Records>
void Try(Table* table, const Records& shipped, data::TableSource& source, data::Sources& all, const std::string& text) {
  engine::Log log;
  std::vector<data::DataError> errors;
  table->dbDictionary = {};
  source = {};
  table->LoadDb(std::optional<std::string>(text), log, errors, &source);
  // The check across tables runs only when the load itself reported no error.
  if (errors.empty()) errors = data::CheckTables(all);
  // Describe is called on every error so that building the messages is exercised too; the sum only
  // uses the results.
  size_t length = 0;
  for (const auto& e : errors) length += e.Describe().size();
  (void)length;
  table->dbDictionary = shipped;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const Shipped& shipped = TheShipped();
  // A copy for this input, because Try overwrites one member and the shipped sources must stay as
  // they were.
  data::Sources sources = shipped.sources;
  const std::string text = fuzzing::Text(data + 1, size - 1);
  // The remainder picks the table: a first byte of 7 gives 2, the buff table, while 4 or 9 falls
  // to the default, the crazy table.
  switch (data[0] % 5) {
    case 0:
      Try(LoadMealData::getInstance(), shipped.meals, sources.meal, sources, text);
      break;
    case 1:
      Try(LoadMaterialData::getInstance(), shipped.materials, sources.material, sources, text);
      break;
    case 2:
      Try(LoadBuffData::getInstance(), shipped.buffs, sources.buff, sources, text);
      break;
    case 3:
      Try(LoadEventlData::getInstance(), shipped.events, sources.event, sources, text);
      break;
    default:
      Try(LoadCrazyData::getInstance(), shipped.crazy, sources.crazy, sources, text);
      break;
  }
  return 0;
}
