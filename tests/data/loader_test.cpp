// The loader component: fills the five tables once per run, in its creation step, before any
// component starts; a missing table stays empty while the others load; and a broken shipped
// table stops the real game with a message naming file, line and column.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/tables.h"
#include "engine/engine.h"
#include "support/asset_files.h"
#include "support/game_fixture.h"

namespace {

namespace fs = std::filesystem;

// The tables are single instances shared by the whole process, so records outlive the engine that
// loaded them. Emptying them is what makes the loader read the files again.
void ClearTables() {
  LoadMealData::getInstance()->dbDictionary.clear();
  LoadMaterialData::getInstance()->dbDictionary.clear();
  LoadBuffData::getInstance()->dbDictionary.clear();
  LoadEventlData::getInstance()->dbDictionary.clear();
  LoadCrazyData::getInstance()->dbDictionary.clear();
}

using testing_support::WriteFile;

// Each a table the game could run on: the loader also checks what the cells mean.
const char kMeal[] =
    "id,name,type,spend,priceLevel,cycleLevel,cookPoint,buffTarget,buffId,\nx,x,x,x,x,x,x,x,x,\nx,x,x,x,x,x,x,x,x,\n"
    "5,煎饼果子,2,1~2|5~1,9|10|11|12,8|7|6|5,0|1|2|3,0,1,\n15,鸡蛋灌饼,2,1~1|5~1,9|10|11|12,8|7|6|5,0|1|2|3,0,1,\n"
    "20,葱油饼,2,1~1|5~1,9|10|11|12,8|7|6|5,0|1|2|3,0,1,\n";
// Holds the two materials the meals above spend, 1 and 5, but not 7, which is why the first test
// expects 7 to be reported as missing.
const char kMaterial[] = "id,name,price,priceRange,\nx,x,x,x,\nx,x,x,x,\n1,面粉,4,3~5,\n5,鸡蛋,3,2~4,\n";
// Ids 1 and 2 are the buffs that the meal, event and festival rows here refer to.
const char kBuff[] = "id,type,value,\nx,x,x,\nx,x,x,\n1,0,0,\n2,1,0.1,\n";
// Written only by the test of a second creation; elsewhere its absence is the point.
const char kEvent[] = "id,title,type,buffTarget,buffId,duration,\nx,x,x,x,x,x,\nx,x,x,x,x,x,\n1,城管,2,1000,2,60,\n";
const char kCrazy[] = "id,buffTarget,buffId,\nx,x,x,\nx,x,x,\n1,1000,2,\n2,0,1,\n";

// Reads the tables in its start step, as every screen does.
class TableReader : public engine::Component {
  ENGINE_COMPONENT(TableReader)
 public:
  // 99 is neither of the counts the test expects, 0 and 3, so a step that never ran cannot pass
  // for one that did.
  size_t mealsAtCreate = 99, mealsAtStart = 99;
  void OnCreate() override { mealsAtCreate = LoadMealData::getInstance()->dbDictionary.size(); }
  void OnStart() override { mealsAtStart = LoadMealData::getInstance()->dbDictionary.size(); }
  static void Reflect(engine::TypeBuilder<TableReader>&) {}
};

// Each test writes just the tables it wants into an empty assets directory and then loads the
// scene "Main", whose builder puts a reader and the loader in place.
class LoaderTest : public ::testing::Test {
 protected:
  // Another test in the same process may have left records behind, and a filled table would not be
  // read from this test's files.
  void SetUp() override { ClearTables(); }
  void TearDown() override { ClearTables(); }  // the next user reloads the shipped tables

  std::unique_ptr<engine::Engine> MakeEngine() {
    engine::EngineConfig cfg;
    cfg.assetsDir = assets.path();
    auto eng = std::make_unique<engine::Engine>(cfg);
    // The builder runs at each load of the scene and sets both pointers anew, so they refer to the
    // latest components. It captures the fixture, which therefore has to outlive the engine; the
    // tests hold the engine in a local variable.
    eng->RegisterScene("Main", [this](engine::Scene& s, std::string&) {
      reader = s.root()->AddChild("Early")->Add<TableReader>();  // before the loader in tree order
      loader = s.root()->AddChild("LoadData")->Add<LoadData>();
      return true;
    });
    return eng;
  }
  size_t FileMissingLines(engine::Engine& eng) {
    size_t n = 0;
    // The comparison adds 1 for each line with exactly this text, so the sum is the number of
    // files that were looked for and not found.
    for (const auto& l : eng.log().lines()) n += l.text == "File does not exist.";
    return n;
  }

  testing_support::TempDir assets;
  // Both pointers are borrowed: the components belong to the scene, and the pointers are null
  // until it is first built.
  TableReader* reader = nullptr;
  LoadData* loader = nullptr;
};

TEST_F(LoaderTest, FillsEveryTableAndAMissingOneStaysEmptyWhileTheOthersLoad) {
  WriteFile(fs::path(assets.path()) / "Data/Meal.csv", kMeal);
  WriteFile(fs::path(assets.path()) / "Data/Material.csv", kMaterial);
  WriteFile(fs::path(assets.path()) / "Data/Buff.csv", kBuff);
  WriteFile(fs::path(assets.path()) / "Data/Crazy.csv", kCrazy);  // no Event.csv
  auto eng = MakeEngine();
  std::string err;
  ASSERT_TRUE(eng->LoadSceneNow("Main", err)) << err;
  // The loader's members bear the names of the table classes; they must point to the shared
  // instances and not to tables of their own.
  EXPECT_EQ(loader->LoadMealData, LoadMealData::getInstance());
  EXPECT_EQ(loader->LoadEventlData, LoadEventlData::getInstance());
  // Compared as a list, so the order of the keys counts as well as their values.
  EXPECT_EQ(LoadMealData::getInstance()->dbDictionary.keys(), (std::vector<int32_t>{5, 15, 20}));
  EXPECT_EQ(LoadMaterialData::getInstance()->dbDictionary.keys(), (std::vector<int32_t>{1, 5}));
  EXPECT_EQ(LoadBuffData::getInstance()->dbDictionary.size(), 2u);
  EXPECT_TRUE(LoadEventlData::getInstance()->dbDictionary.empty());
  EXPECT_EQ(LoadCrazyData::getInstance()->dbDictionary.keys(), (std::vector<int32_t>{1, 2}))
      << "the festival table comes after the missing one and must still load";
  EXPECT_EQ(FileMissingLines(*eng), 1u);
  // A missing file is no data error: it shows in the log and in MissingContent, and this list
  // stays empty.
  EXPECT_TRUE(LoadData::errors().empty());
  EXPECT_EQ(LoadMealData::getInstance()->Find(15)->name, "鸡蛋灌饼");
  EXPECT_EQ(LoadMealData::getInstance()->Find(16), nullptr);
  // The loader itself carries on; what the game would lack is told apart for the start-up.
  EXPECT_THAT(LoadData::MissingContent(),
              ::testing::ElementsAre("Data/Material.csv: no id 7 (the market offers it in the first days)",
                                     "Data/Event.csv: no records (is the file there?)"));
}

TEST_F(LoaderTest, ComponentsSeeTheTablesFromTheirStartStepWhereverTheyStand) {
  WriteFile(fs::path(assets.path()) / "Data/Meal.csv", kMeal);
  auto eng = MakeEngine();
  std::string err;
  ASSERT_TRUE(eng->LoadSceneNow("Main", err)) << err;
  // Loading runs the creation step; the frame gives the start step its turn before the two counts
  // are read.
  eng->Frame(1.0f / 60);
  EXPECT_EQ(reader->mealsAtCreate, 0u) << "created before the loader, as the tree puts it first";
  EXPECT_EQ(reader->mealsAtStart, 3u);
}

TEST_F(LoaderTest, ASecondCreationReadsNoFilledTableAgain) {
  const fs::path dir = assets.path();
  WriteFile(dir / "Data/Meal.csv", kMeal);
  WriteFile(dir / "Data/Material.csv", kMaterial);
  WriteFile(dir / "Data/Buff.csv", kBuff);
  WriteFile(dir / "Data/Crazy.csv", kCrazy);
  auto eng = MakeEngine();
  std::string err;
  ASSERT_TRUE(eng->LoadSceneNow("Main", err)) << err;
  // Kept as a base for comparison, because the same engine and its log go on through the second
  // load.
  const size_t missingBefore = FileMissingLines(*eng);

  // Between the two creations the files change: new meal rows, the material file gone, and the
  // event file that was missing now present.
  WriteFile(dir / "Data/Meal.csv", std::string(kMeal) + "99,新菜,2,1~1,9|10|11|12,8|7|6|5,0|1|2|3,0,1,\n");
  // If the loader looked for this file again, the count of missing files would rise by one.
  fs::remove(dir / "Data/Material.csv");
  WriteFile(dir / "Data/Event.csv", kEvent);
  // The tables are deliberately not cleared before this second load, so what the first one filled
  // is still there.
  ASSERT_TRUE(eng->LoadSceneNow("Main", err)) << err;
  EXPECT_EQ(LoadMealData::getInstance()->dbDictionary.keys(), (std::vector<int32_t>{5, 15, 20}))
      << "not read again, not duplicated";
  EXPECT_EQ(LoadMaterialData::getInstance()->dbDictionary.size(), 2u);
  EXPECT_EQ(FileMissingLines(*eng), missingBefore) << "a filled table's file is not even looked for";
  EXPECT_EQ(LoadEventlData::getInstance()->dbDictionary.keys(), (std::vector<int32_t>{1}))
      << "an empty table is read at the next creation";
}

// ---- the real binary refuses broken data ----------------------------------------------------------

struct RunResult {
  int exitCode = -1;
  std::string output;
};

// Runs a shell command and collects its stdout and stderr together. Input comes from /dev/null, so
// a game started this way finds the end of its input at once; a command in brackets with its own
// pipe inside still feeds the game from that pipe.
RunResult RunCommand(const std::string& command) {
  RunResult r;
  FILE* p = popen((command + " </dev/null 2>&1").c_str(), "r");
  // If the shell cannot be started the code stays -1 and the output empty, which fails the
  // callers' checks.
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  // Called only after the output has been read to its end, so the child cannot be left blocked on
  // a full pipe. It waits for the child and returns its status.
  int status = pclose(p);
  // A process ended by a signal has no exit code and counts as -1, distinct from a refusal with 2.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Replaces cell `column` (from 1) of line `line` (from 1) of a text table.
std::string WithCell(const std::string& text, int line, int column, const std::string& cell) {
  // Choosing the record by line and not by id lets a case overwrite the id itself, as the
  // duplicate id case does.
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // A line number past the end throws here and fails the test instead of leaving the table
  // unchanged.
  std::string& target = lines.at(static_cast<size_t>(line - 1));
  size_t start = 0;
  // Counting bytes is enough although the names are Chinese: in UTF-8 a comma byte is never part
  // of a longer character.
  for (int c = 1; c < column; ++c) start = target.find(',', start) + 1;
  size_t end = target.find(',', start);
  target.replace(start, end - start, cell);
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

TEST(BrokenDataTest, TheGameRefusesToStartNamingFileLineAndColumn) {
  const char* binary = std::getenv("SNACK_BINARY");
  if (!binary || !*binary) GTEST_SKIP() << "SNACK_BINARY is not set (ctest sets it)";
  struct Case {
    const char* file;
    int line, column;
    std::string cell;
    std::string expect;
  };
  const Case cases[] = {
      {"Data/Material.csv", 6, 3, "12元", "Data/Material.csv:6:3"},
      {"Data/Buff.csv", 5, 3, "0.1.1", "Data/Buff.csv:5:3"},
      {"Data/Meal.csv", 7, 1, "3", "Data/Meal.csv:7:1"},  // the id of line 6 again
  };
  for (const Case& c : cases) {
    // Fresh directories for each case, so neither a spoiled table nor saved data carries over to
    // the next.
    testing_support::TempDir assets, data;
    testing_support::CopyShippedAssets(assets.path());
    testing_support::RewriteFile(assets.path() + "/" + c.file,
                                 [&](std::string text) { return WithCell(text, c.line, c.column, c.cell); });
    RunResult r =
        RunCommand(std::string(binary) + " --headless --assets " + assets.path() + " --data-dir " + data.path());
    EXPECT_EQ(r.exitCode, 2) << c.file << "\n" << r.output;
    EXPECT_NE(r.output.find(c.expect), std::string::npos) << r.output;
    // A refusal has to come before the console answers anything, so not even the start of a reply
    // may be in the output.
    EXPECT_EQ(r.output.find("{\"ok\""), std::string::npos) << "the console must not start: " << r.output;
  }
}

// The shipped table without the record line of `id`.
std::string WithoutId(const std::string& text, int id) {
  // The comma after the number keeps a call for id 2 from dropping 20 or 21 as well.
  std::stringstream in(text);
  std::string out;
  for (std::string l; std::getline(in, l);)
    if (l.rfind(std::to_string(id) + ",", 0) != 0) out += l + "\n";
  return out;
}

TEST(BrokenDataTest, AMissingTableOrANamedIdIsReportedAndTheGameStillStarts) {
  const char* binary = std::getenv("SNACK_BINARY");
  if (!binary || !*binary) GTEST_SKIP() << "SNACK_BINARY is not set (ctest sets it)";
  struct Case {
    const char* file;
    int dropId;  // 0: remove the whole file
    std::string expect;
  };
  const Case cases[] = {
      {"Data/Event.csv", 0, "Data/Event.csv: no records"},
      {"Data/Meal.csv", 15, "Data/Meal.csv: no id 15"},
      {"Data/Crazy.csv", 2, "Data/Crazy.csv: no id 2"},
  };
  for (const Case& c : cases) {
    testing_support::TempDir assets, data;
    testing_support::CopyShippedAssets(assets.path());
    const fs::path target = fs::path(assets.path()) / c.file;
    if (c.dropId == 0) {
      fs::remove(target);
    } else {
      const std::string text = testing_support::ReadFile(target.string());
      // Without this check, an id that left the shipped table would turn the case into a run on
      // unchanged data.
      ASSERT_NE(WithoutId(text, c.dropId), text) << c.file << " has no id " << c.dropId;
      WriteFile(target, WithoutId(text, c.dropId));
    }
    // The doubled backslashes leave \n for printf to turn into line feeds, so the game gets "log"
    // and then "quit". The game is last in the pipe, so its exit code is the one the shell
    // returns.
    RunResult r = RunCommand("(printf 'log\\nquit\\n' | " + std::string(binary) + " --headless --assets " +
                             assets.path() + " --data-dir " + data.path() + ")");
    // Missing content is reported but not refused: the code is 0 here, against 2 for a cell that
    // cannot be read.
    EXPECT_EQ(r.exitCode, 0) << c.file << "\n" << r.output;
    // Said once on stderr and once as an error line of the game's log, which the console lists.
    EXPECT_NE(r.output.find("snackstall: the game data is incomplete: " + c.expect), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("error: the game data is incomplete: " + c.expect), std::string::npos) << r.output;
  }
}

TEST(BrokenDataTest, TheShippedDataStartsTheGame) {
  const char* binary = std::getenv("SNACK_BINARY");
  if (!binary || !*binary) GTEST_SKIP() << "SNACK_BINARY is not set (ctest sets it)";
  testing_support::TempDir data;
  // No assets directory is given, so the game has to find its own, and with no input it must still
  // end with 0.
  RunResult r = RunCommand(std::string(binary) + " --headless --data-dir " + data.path());
  EXPECT_EQ(r.exitCode, 0) << r.output;
}

}  // namespace
