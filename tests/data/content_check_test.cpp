// The tables and settings are checked whole before the game starts: a list cell of the wrong
// kind or length, an id that names nothing, a number out of the range it works in, a cost
// below 0, a save period of 0; each is named by file, line and column (or by key) and says what
// is wrong. A byte order mark is no error, and a JSON syntax error says where it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "support/game_fixture.h"
#include "support/game_process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::GameProcess;
using testing_support::TempDir;

// The line of a text table whose first cell is `id`, with cell `column` (from 1) replaced.
std::string WithCell(const std::string& text, const std::string& id, int column, const std::string& cell) {
  // Matching the id together with its comma at the start of the line keeps id 1 from also matching
  // 10 or 15, and only the first match is changed.
  std::stringstream in(text);
  std::string out;
  bool found = false;
  for (std::string l; std::getline(in, l);) {
    if (!found && l.rfind(id + ",", 0) == 0) {
      found = true;
      size_t start = 0;
      // Each step moves past one comma. In "5,a,b," column 3 takes start from 0 to 2 to 4, and the
      // next comma at 5 ends the cell, so just "b" is replaced. The column has to exist in the
      // line.
      for (int c = 1; c < column; ++c) start = l.find(',', start) + 1;
      // A last cell without a comma after it works too: find gives npos, and the oversized count
      // makes replace stop at the end of the line.
      l.replace(start, l.find(',', start) - start, cell);
    }
    out += l + "\n";
  }
  // An edit that hit nothing would run the game on unchanged data, so it is recorded as a failure
  // here.
  EXPECT_TRUE(found) << "no record " << id;
  return out;
}

// Gives the line number of a record, counted from 1 as in the messages, or -1 if there is none.
// The first three lines are headings and cannot match.
int LineOf(const std::string& text, const std::string& id) {
  std::stringstream in(text);
  int n = 0;
  for (std::string l; std::getline(in, l);)
    if (++n > 3 && l.rfind(id + ",", 0) == 0) return n;
  return -1;
}

struct Outcome {
  // Stays -1 until the process has been waited for, so it cannot pass for the 0 or 2 the tests
  // expect.
  int code = -1;
  std::string err;
};

// Starts the game on a copy of the shipped assets changed by `edit`, and quits at once.
Outcome StartWith(const std::function<void(const fs::path& assets)>& edit) {
  TempDir dir;
  const fs::path assets = fs::path(dir.path()) / "assets";
  // The target does not exist yet, so the recursive copy creates it and puts the contents of the
  // source directly inside.
  fs::copy(SNACK_SOURCE_ASSETS, assets, fs::copy_options::recursive);
  // The edit has to come before the process is created, because the files are checked as the game
  // starts.
  edit(assets);
  GameProcess game(
      {testing_support::SnackBinary(), "--headless", "--assets", assets.string(), "--data-dir", dir.path() + "/data"});
  // A game that accepts its assets needs this command to end; otherwise the wait below would have
  // nothing to wait for.
  game.Cmd("quit");
  Outcome r;
  r.code = game.Wait();
  // Read after Wait, so the messages are taken when the process has already ended.
  r.err = game.Stderr();
  return r;
}

// Replaces a file by what `edit` makes of its text. Binary mode keeps line feeds and leading bytes
// exactly as given, which the line numbers and the byte order mark test depend on.
void Rewrite(const fs::path& file, const std::function<std::string(std::string)>& edit) {
  // The old text must be held in memory first, since opening the file with trunc empties it.
  const std::string text = testing_support::ReadFile(file);
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before a
  // game can read the file.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << edit(text);
}

// One changed cell and the pieces of text that must all appear on stderr; the pieces are looked
// for separately, so their order does not matter.
struct CellCase {
  const char* table;  // file under Data/
  const char* id;     // the record changed
  int column;
  const char* cell;
  std::vector<std::string> said;
};

TEST(ContentCheck, EveryCellIsCheckedForWhatItMeansAndNamedByLineAndColumn) {
  // Each case spoils one cell of one record. Some depend on a neighbouring cell: meal 2 has two
  // targets, so the single buff id 13 leaves one unpaired, and the message names the buffId
  // column. Target 999 falls among the codes that mean a meal id, so it fails for lack of that
  // meal, while 5555 is no code at all.
  const CellCase cases[] = {
      {"Meal", "1", 9, "a|b|c|d", {"column priceLevel", "element 1 \"a\" is not a decimal integer"}},
      {"Meal", "1", 9, "31|37|45", {"column priceLevel", "4 integers"}},
      {"Meal", "1", 9, "0|37|45|54", {"column priceLevel", "element 1 is 0, should be at least 1"}},
      {"Meal", "1", 10, "nan|7|6.5|5.5", {"column cycleLevel", "\"nan\" is not a decimal number"}},
      {"Meal", "1", 10, "8|0|6.5|5.5", {"column cycleLevel", "element 2 should be above 0"}},
      {"Meal", "1", 8, "1~-5", {"column spend", "the count in \"1~-5\" should be at least 1"}},
      {"Meal", "1", 8, "99~1", {"column spend", "material 99"}},
      {"Meal", "1", 8, "8~1~2", {"column spend", "two integers joined by ~"}},
      {"Meal", "1", 4, "1|6", {"column type", "element 2 \"6\" is not a category"}},
      {"Meal", "1", 11, "0|2|-5|10", {"column cookPoint", "element 3 is -5"}},
      {"Meal", "1", 14, "5555", {"column buffTarget", "5555 is not a target code"}},
      {"Meal", "1", 14, "999", {"column buffTarget", "target 999 names a meal"}},
      {"Meal", "1", 15, "77", {"column buffId", "buff 77 is not in Data/Buff.csv"}},
      {"Meal", "2", 15, "13", {"column buffId", "1 buff ids for 2 targets"}},
      {"Meal", "1", 5, "2", {"column ifDark", "should be 0 or 1"}},
      {"Material", "1", 4, "5~3", {"column priceRange", "1 <= min <= max"}},
      {"Material", "1", 4, "3-5", {"column priceRange", "min~max"}},
      {"Material", "1", 3, "99999999999", {"column price", "too large"}},
      {"Material", "1", 3, "-1", {"column price", "-1 should be at least 1"}},
      {"Buff", "2", 2, "18", {"column type", "18 is not an effect code"}},
      {"Event", "1", 6, "99", {"column buffId", "buff 99"}},
      {"Event", "1", 9, "999", {"column condition", "meal 999"}},
      {"Event", "1", 7, "0", {"column duration", "0 should be at least 1"}},
      {"Event", "1", 5, "4003", {"column buffTarget", "4003 is not a target code"}},
      {"Event", "1", 4, "3", {"column type", "should be 1 (favourable) or 2"}},
      {"Crazy", "1", 3, "3|14|99", {"column buffId", "buff 99"}},
  };
  for (const CellCase& c : cases) {
    const std::string file = std::string("Data/") + c.table + ".csv";
    SCOPED_TRACE(file + " record " + c.id + " column " + std::to_string(c.column) + " = " + c.cell);
    // Filled in by the edit below, which StartWith runs before it returns, so the number is ready
    // when the expected position is built.
    int line = -1;
    const Outcome r = StartWith([&](const fs::path& assets) {
      Rewrite(assets / file, [&](std::string text) {
        // Taken from the unchanged text; WithCell keeps the number of lines, so it still holds for
        // the edited file.
        line = LineOf(text, c.id);
        return WithCell(text, c.id, c.column, c.cell);
      });
    });
    EXPECT_EQ(r.code, 2) << r.err;
    const std::string where = file + ":" + std::to_string(line) + ":" + std::to_string(c.column) + ": ";
    EXPECT_NE(r.err.find(where), std::string::npos) << "not named at " << where << "\n" << r.err;
    for (const auto& words : c.said) EXPECT_NE(r.err.find(words), std::string::npos) << words << "\n" << r.err;
  }
}

TEST(ContentCheck, ABlankLineAmongTheRecordsIsNamed) {
  const Outcome r = StartWith([](const fs::path& assets) {
    Rewrite(assets / "Data/Material.csv", [](std::string text) {
      const size_t third = text.find("\n3,") + 1;
      return text.substr(0, third) + "\n" + text.substr(third);
    });
  });
  EXPECT_EQ(r.code, 2) << r.err;
  EXPECT_NE(r.err.find("Data/Material.csv:6:1: a blank line"), std::string::npos) << r.err;
}

TEST(ContentCheck, AByteOrderMarkIsNoError) {
  const Outcome r = StartWith([](const fs::path& assets) {
    for (const char* file :
         {"Data/Meal.csv", "Data/Material.csv", "Data/Buff.csv", "Data/Event.csv", "Data/Crazy.csv", "settings.json"})
      Rewrite(assets / file, [](std::string text) { return "\xEF\xBB\xBF" + text; });
  });
  EXPECT_EQ(r.code, 0) << r.err;
  // Checked apart from the exit code, so that a complaint about ids is caught even when the game
  // starts.
  EXPECT_EQ(r.err.find("duplicate id"), std::string::npos) << r.err;
}

TEST(ContentCheck, SettingsThatOnlyWorkInARangeAreRefusedByKey) {
  struct Case {
    const char* section;
    const char* key;
    nlohmann::json value;
    const char* said;
  };
  // The value is JSON, so a case can hold a wrong type as well as a wrong number. The list 20, 10,
  // 400 has the right length but falls at its second element. The twenty nines go through parse
  // because no C++ integer literal can hold them; the library keeps them as a floating-point
  // number.
  const Case cases[] = {
      {"Turntable", "spend", -1, "Turntable.spend should be at least 0, found -1"},
      {"CrazyThursday", "spend", -1, "CrazyThursday.spend should be at least 0, found -1"},
      {"WarehouseMajor", "upgradeSpend", -1000, "WarehouseMajor.upgradeSpend should be at least 0"},
      {"Create", "CreateSpend", -300, "Create.CreateSpend should be at least 0"},
      {"Sell", "maxSell", 4, "Sell.maxSell should be 5, the slots on the board, found 4"},
      {"SaveAndReload", "saveTime", 0, "SaveAndReload.saveTime should be at least 1, found 0"},
      {"Event", "eventPro", 150, "Event.eventPro should be from 0 to 100"},
      {"Event", "barFullTime", 0, "Event.barFullTime should be above 0"},
      {"Meal", "levelCount", nlohmann::json::array({20, 10, 400}), "Meal.levelCount should be 3 rising"},
      {"Create", "CreateSpend", nlohmann::json::parse("99999999999999999999"), "Create.CreateSpend is too large"},
      {"Create", "CreateSpend", 2.5, "Create.CreateSpend should be an integer, found 2.5"},
      {"Create", "CreateSpend", "300", "Create.CreateSpend should be an integer, found \"300\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "." + c.key + " = " + c.value.dump());
    const Outcome r = StartWith([&](const fs::path& assets) {
      Rewrite(assets / "settings.json", [&](std::string text) {
        nlohmann::json doc = nlohmann::json::parse(text);
        doc[c.section][c.key] = c.value;
        // Writing the document out again changes its layout, which does no harm here because these
        // messages name a key and not a line.
        return doc.dump(2);
      });
    });
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
  }
  // A slot's meal is one a new game owns.
  const Outcome r = StartWith([](const fs::path& assets) {
    // Done apart from the table above because this id lies one level deeper than a section and its
    // key.
    Rewrite(assets / "settings.json", [](std::string text) {
      nlohmann::json doc = nlohmann::json::parse(text);
      doc["Meal"]["slot0"]["id"] = 99;
      return doc.dump(2);
    });
  });
  EXPECT_EQ(r.code, 2) << r.err;
  EXPECT_NE(r.err.find("Meal.slot0.id should be one of 5, 15, 20, found 99"), std::string::npos) << r.err;
}

TEST(ContentCheck, AJsonSyntaxErrorSaysWhereItIs) {
  const Outcome r = StartWith([](const fs::path& assets) {
    Rewrite(assets / "settings.json", [](std::string text) {
      const size_t at = text.find("\"Sell\"");
      return text.replace(text.rfind(',', at), 1, "");  // the comma before "Sell" is gone
    });
  });
  EXPECT_EQ(r.code, 2) << r.err;
  // The parser notices the gap only at the next token, so the position is that of "Sell" and not
  // of the removed comma. After an indent of two, its six characters with quotes end in column 8.
  EXPECT_NE(r.err.find("settings.json: not valid JSON: parse error at line 10, column 8"), std::string::npos) << r.err;
}

}  // namespace
