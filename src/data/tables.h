#pragma once
// The five data tables. Each table class holds its single instance in a short static field and
// hands it out through getInstance(); its `dbDictionary` maps id to record in file order.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/ordered_map.h"
#include "engine/services.h"

namespace lib {

// Reads the comma-separated text of a table: cut at every line feed, then at every comma,
// nothing else. A missing resource logs "File does not exist." and gives no value.
class CsvReadWrite {
 public:
  using Lines = std::vector<std::vector<std::string>>;
  static std::optional<Lines> LoadTextFile(const std::optional<std::string>& textFile, engine::Log& log);
};

}  // namespace lib

namespace data {

// Records keyed by id, enumerated in file order. Reads as a JSON array of records.
template <class R>
class RecordTable : public engine::OrderedMap<int32_t, R> {};

// A problem in a shipped table: where, and what was expected.
struct DataError {
  std::string file;
  int line = 0;    // counted from 1
  int column = 0;  // counted from 1
  std::string message;
  std::string Describe() const;
};

// Where the records of a table came from: for the checks that look at what a record means
// (data/checks.h), which must still name the line and column.
struct TableSource {
  std::string file;
  std::map<std::string, int> column;  // field -> its column in the header, from 1
  std::map<int32_t, int> line;        // record id -> its line, from 1
  std::set<int> blankLines;           // record lines that held nothing at all
};

// Fills `table` from the lines of a text table (header line 1, records from line 4, the last
// cell of every record line and the text after the last line feed unread). Every data error is
// added to `errors` (a malformed number, a duplicate id, a record line more than one cell
// longer than the header); a record with one is left out. False when there was any.
template <class R>
bool FillTable(RecordTable<R>& table, const lib::CsvReadWrite::Lines& lines, const std::string& file,
               std::vector<DataError>& errors, TableSource* source = nullptr);
// The same, keeping only the first error.
template <class R>
bool FillTable(RecordTable<R>& table, const lib::CsvReadWrite::Lines& lines, const std::string& file, DataError& error);

}  // namespace data

template <class R>
struct engine::JsonTraits<data::RecordTable<R>> {
  static Json To(const data::RecordTable<R>& t) {
    Json a = Json::array();
    for (auto [id, rec] : t) a.push_back(engine::TypeOf<R>().Dump(&rec));
    return a;
  }
  static bool From(const Json&, data::RecordTable<R>&, std::string& err) {
    err = "the data tables are read-only";
    return false;
  }
};

class LoadMealData {
  ENGINE_REFLECT(LoadMealData)
 public:
  class MealData {
    ENGINE_REFLECT(MealData)
   public:
    int32_t id = 0;
    std::string name;
    std::string desc;
    std::string type;
    int32_t ifDark = 0;
    int32_t price = 0;
    float cycle = 0;
    std::string spend;
    std::string priceLevel;
    std::string cycleLevel;
    std::string cookPoint;
    int32_t weight = 0;
    std::string buffDesc;
    std::string buffTarget;
    std::string buffId;
    static void Reflect(engine::TypeBuilder<MealData>& t);
  };

  data::RecordTable<MealData> dbDictionary;

  static LoadMealData* getInstance();
  bool LoadDb(const std::optional<std::string>& csvFile, engine::Log& log, data::DataError& error);
  bool LoadDb(const std::optional<std::string>& csvFile, engine::Log& log, std::vector<data::DataError>& errors,
              data::TableSource* source);
  // The record of `id`, or null when the table has none; the caller decides what to say.
  const MealData* Find(int32_t id) const;
  static void Reflect(engine::TypeBuilder<LoadMealData>& t);

 private:
  static LoadMealData* _lmd;
};

class LoadMaterialData {
  ENGINE_REFLECT(LoadMaterialData)
 public:
  class MaterialData {
    ENGINE_REFLECT(MaterialData)
   public:
    int32_t id = 0;
    std::string name;
    int32_t price = 0;
    std::string priceRange;
    static void Reflect(engine::TypeBuilder<MaterialData>& t);
  };

  data::RecordTable<MaterialData> dbDictionary;

  static LoadMaterialData* getInstance();
  bool LoadDb(const std::optional<std::string>& csvFile, engine::Log& log, data::DataError& error);
  bool LoadDb(const std::optional<std::string>& csvFile, engine::Log& log, std::vector<data::DataError>& errors,
              data::TableSource* source);
  const MaterialData* Find(int32_t id) const;
  static void Reflect(engine::TypeBuilder<LoadMaterialData>& t);

 private:
  static LoadMaterialData* _lmad;
};

class LoadBuffData {
  ENGINE_REFLECT(LoadBuffData)
 public:
  class BuffData {
    ENGINE_REFLECT(BuffData)
   public:
    int32_t id = 0;
    int32_t type = 0;
    float value = 0;
    static void Reflect(engine::TypeBuilder<BuffData>& t);
  };

  data::RecordTable<BuffData> dbDictionary;

  static LoadBuffData* getInstance();
  bool LoadDb(const std::optional<std::string>& csvFile, engine::Log& log, data::DataError& error);
  bool LoadDb(const std::optional<std::string>& csvFile, engine::Log& log, std::vector<data::DataError>& errors,
              data::TableSource* source);
  const BuffData* Find(int32_t id) const;
  static void Reflect(engine::TypeBuilder<LoadBuffData>& t);

 private:
  static LoadBuffData* _lbd;
};

class LoadEventlData {
  ENGINE_REFLECT(LoadEventlData)
 public:
  class EventData {
    ENGINE_REFLECT(EventData)
   public:
    int32_t id = 0;
    std::string title;
    std::string desc;
    int32_t type = 0;
    int32_t buffTarget = 0;
    int32_t buffId = 0;
    int32_t duration = 0;
    int32_t weight = 0;
    int32_t condition = 0;
    static void Reflect(engine::TypeBuilder<EventData>& t);
  };

  data::RecordTable<EventData> dbDictionary;

  static LoadEventlData* getInstance();
  bool LoadDb(const std::optional<std::string>& csvFile, engine::Log& log, data::DataError& error);
  bool LoadDb(const std::optional<std::string>& csvFile, engine::Log& log, std::vector<data::DataError>& errors,
              data::TableSource* source);
  const EventData* Find(int32_t id) const;
  static void Reflect(engine::TypeBuilder<LoadEventlData>& t);

 private:
  static LoadEventlData* _led;
};

class LoadCrazyData {
  ENGINE_REFLECT(LoadCrazyData)
 public:
  class CrazyData {
    ENGINE_REFLECT(CrazyData)
   public:
    int32_t id = 0;
    std::string buffTarget;
    std::string buffId;
    static void Reflect(engine::TypeBuilder<CrazyData>& t);
  };

  data::RecordTable<CrazyData> dbDictionary;

  static LoadCrazyData* getInstance();
  bool LoadDb(const std::optional<std::string>& csvFile, engine::Log& log, data::DataError& error);
  bool LoadDb(const std::optional<std::string>& csvFile, engine::Log& log, std::vector<data::DataError>& errors,
              data::TableSource* source);
  const CrazyData* Find(int32_t id) const;
  static void Reflect(engine::TypeBuilder<LoadCrazyData>& t);

 private:
  static LoadCrazyData* _lcd;
};

// The loader component: fills the five tables from "Data/Meal" ... "Data/Crazy" in its
// creation step, once per run (a table that already holds records is not read again).
class LoadData : public engine::Component {
  ENGINE_COMPONENT(LoadData)
 public:
  LoadData();
  ::LoadMealData* LoadMealData;
  ::LoadMaterialData* LoadMaterialData;
  ::LoadBuffData* LoadBuffData;
  ::LoadEventlData* LoadEventlData;
  ::LoadCrazyData* LoadCrazyData;

  void OnCreate() override;
  static void Reflect(engine::TypeBuilder<LoadData>& t);

  // Data errors found by the loads of this run; the game refuses to start when there are any.
  static const std::vector<data::DataError>& errors();

  // What the loaded tables lack for a game to run: a table without records (its file missing,
  // for one) or an id the game names by number (the starting meals 5, 15 and 20, the market's
  // first-day materials 1, 5 and 7, the festival sets 1 and 2). Empty when nothing is lacking.
  static std::vector<std::string> MissingContent();

 private:
  std::optional<std::string> mealFile;
  std::optional<std::string> materialFile;
  std::optional<std::string> buffFile;
  std::optional<std::string> eventFile;
  std::optional<std::string> crazyFile;
};
