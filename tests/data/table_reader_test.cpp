// The reader of the five comma-separated tables, exactly as the format reads them: lines cut at
// LF, cells at commas, header on line 1, records from line 4, the last cell of every record line
// and the text after the last LF never read; and the data errors that stop the game.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "data/tables.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Literal CSV text is fed to the table classes and the outcome is checked. Load runs one LoadDb on
// a fresh table and returns table, log, error and success flag together, so a test can inspect
// them all after the call. Two parameterised suites run over the buff table: ReaderCase pairs
// texts that must load with the records expected, ErrorCase pairs texts that must be refused with
// the position expected in the error. BuffRows turns loaded records into short strings, so content
// and order are compared at once.
template <class Table>
struct Loaded {
  Table table;
  engine::Log log;
  data::DataError error;
  bool ok = false;
};

// The table type must be named by the caller, as no argument lets it be deduced. Passing nullopt
// stands for a missing resource, which differs from an empty string: that is a file with no lines.
template <class Table>
Loaded<Table> Load(const std::optional<std::string>& text) {
  Loaded<Table> l;
  l.ok = l.table.LoadDb(text, l.log, l.error);
  return l;
}

// "id/type/value" of every buff record, in enumeration order.
std::vector<std::string> BuffRows(const LoadBuffData& t) {
  std::vector<std::string> out;
  for (auto [id, r] : t.dbDictionary) {
    std::ostringstream s;
    // Default stream formatting drops trailing zeros, so a value cell of "1" comes out as "1" and
    // "-.5" as "-0.5"; the expected rows are written in that form.
    s << r.id << "/" << r.type << "/" << r.value;
    EXPECT_EQ(id, r.id) << "a record is filed under its own id";
    out.push_back(s.str());
  }
  return out;
}

// ---- the cutting rules ------------------------------------------------------------------------

TEST(CsvReadWriteTest, CutsAtLineFeedAndCommaOnly) {
  engine::Log log;
  // Quotes protect nothing, so "x,y" in quotes is cut in two, and the CR stays in its cell. An
  // empty line still yields one empty cell, a lone comma two. "last" has no LF yet is returned
  // here; leaving it out is the table's doing, as TextAfterLastLineFeedIsLost shows.
  auto lines = lib::CsvReadWrite::LoadTextFile(std::string("a,b\r\n\"x,y\"，z;w\tq\n\n,\nlast"), log);
  ASSERT_TRUE(lines.has_value());
  using Cells = std::vector<std::string>;
  EXPECT_THAT(*lines,
              ElementsAre(Cells{"a", "b\r"}, Cells{"\"x", "y\"，z;w\tq"}, Cells{""}, Cells{"", ""}, Cells{"last"}));
  EXPECT_TRUE(log.lines().empty());
}

TEST(CsvReadWriteTest, MissingResourceGivesNoValueAndSaysSo) {
  engine::Log log;
  EXPECT_FALSE(lib::CsvReadWrite::LoadTextFile(std::nullopt, log).has_value());
  // Fatal on a wrong count, because the next line indexes the first entry.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].text, "File does not exist.");
}

struct ReaderCase {
  const char* name;
  const char* text;
  std::vector<std::string> rows;  // id/type/value in enumeration order
};

// GoogleTest finds this overload by argument type and prints the case name instead of the raw
// contents of the struct.
void PrintTo(const ReaderCase& c, std::ostream* os) {
  *os << c.name;
}

const char kHead[] = "id,type,value,\n编号,效果类型,数值,\nint,int,float,\n";

class BuffReaderTest : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(BuffReaderTest, ReadsTheRecordsTheFormatPromises) {
  const ReaderCase& c = GetParam();
  auto l = Load<LoadBuffData>(std::string(c.text));
  // Stops before the rows are compared, so a refused text reports its position and reason rather
  // than a confusing row mismatch.
  ASSERT_TRUE(l.ok) << l.error.Describe();
  EXPECT_THAT(BuffRows(l.table), ElementsAreArray(c.rows));
}

// A line "1,2,0.5" has three cells and the last is skipped, so value keeps its default and the row
// is 1/2/0; a closing comma makes 0.5 readable. The same rule lets CRLF files load, since the CR
// sits alone in the skipped cell. A blank line is one skipped cell, hence a record of defaults,
// 0/0/0. In "1,2,0.5,extra," the word falls under the header's empty fourth cell and is ignored.
// Names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Format, BuffReaderTest,
    ::testing::Values(
        ReaderCase{"Plain", "id,type,value,\nx,x,x,\nx,x,x,\n1,2,0.5,\n2,-4,1.5,\n", {"1/2/0.5", "2/-4/1.5"}},
        ReaderCase{"CrlfLoadsLikeLf",
                   "id,type,value,\r\nx,x,x,\r\nx,x,x,\r\n1,2,0.5,\r\n2,-4,1.5,\r\n",
                   {"1/2/0.5", "2/-4/1.5"}},
        ReaderCase{"NotesLinesMayHoldAnything", "id,type,value,\n编号,类型,数值,\nint,int,float,\n7,1,2,\n", {"7/1/2"}},
        ReaderCase{"TextAfterLastLineFeedIsLost", "id,type,value,\nx,x,x,\nx,x,x,\n1,2,0.5,\n2,3,1.5,", {"1/2/0.5"}},
        ReaderCase{
            "TrailingEmptyLineAddsRecordZero", "id,type,value,\nx,x,x,\nx,x,x,\n1,2,0.5,\n\n", {"1/2/0.5", "0/0/0"}},
        ReaderCase{"BlankRecordLineGivesRecordZeroInPlace",
                   "id,type,value,\nx,x,x,\nx,x,x,\n1,2,0.5,\n\n3,4,1,\n",
                   {"1/2/0.5", "0/0/0", "3/4/1"}},
        ReaderCase{"LastCellOfARecordLineIsNeverRead", "id,type,value,\nx,x,x,\nx,x,x,\n1,2,0.5\n", {"1/2/0"}},
        ReaderCase{"LastCellMayHoldAnything", "id,type,value,\nx,x,x,\nx,x,x,\n1,2,0.5,not a number\n", {"1/2/0.5"}},
        ReaderCase{"ColumnsInAnyOrder", "value,id,type,\nx,x,x,\nx,x,x,\n0.5,1,2,\n", {"1/2/0.5"}},
        ReaderCase{
            "UnknownColumnIsIgnored", "id,comment,type,value,\nx,x,x,x,\nx,x,x,x,\n1,随便写,2,0.5,\n", {"1/2/0.5"}},
        ReaderCase{"MissingColumnKeepsDefaults", "id,value,\nx,x,\nx,x,\n1,0.5,\n", {"1/0/0.5"}},
        ReaderCase{"ShortRecordLineKeepsDefaults", "id,type,value,\nx,x,x,\nx,x,x,\n1,2,\n4,\n", {"1/2/0", "4/0/0"}},
        ReaderCase{"NamesCompareExactly", "ID,type , value,id,\nx,x,x,x,\nx,x,x,x,\n9,9,9,1,\n", {"1/0/0"}},
        ReaderCase{"OneCellBeyondTheHeaderIsFine", "id,type,value,\nx,x,x,\nx,x,x,\n1,2,0.5,extra,\n", {"1/2/0.5"}},
        ReaderCase{"BlanksAroundNumbersAndSigns",
                   "id,type,value,\nx,x,x,\nx,x,x,\n 1 ,\t-3,  +2.25 ,\n+2,+0,-.5,\n",
                   {"1/-3/2.25", "2/0/-0.5"}},
        ReaderCase{"EveryAsciiBlankAroundNumbers", "id,type,value,\nx,x,x,\nx,x,x,\n1\r,\v2\f, 0.5\r,\n", {"1/2/0.5"}},
        ReaderCase{"FileOrderNotIdOrder",
                   "id,type,value,\nx,x,x,\nx,x,x,\n30,1,1,\n4,1,1,\n17,1,1,\n",
                   {"30/1/1", "4/1/1", "17/1/1"}},
        ReaderCase{"HeaderOnly", "id,type,value,\n", {}}, ReaderCase{"NotesButNoRecords", kHead, {}},
        ReaderCase{"EmptyText", "", {}}),
    [](const ::testing::TestParamInfo<ReaderCase>& i) { return std::string(i.param.name); });

// The comma before each CR puts it in a cell of its own. Without that comma buffId would itself be
// the last cell and stay unread.
TEST(TableReaderTest, TextCellsAreTakenUnchangedAndCrFallsIntoTheUnreadCell) {
  const std::string text =
      "id,buffTarget,buffId,\r\n编号,buff目标,buff编号,\r\nint,string,string,\r\n1,1000|1005|3001, 3|14|8 ,\r\n";
  auto l = Load<LoadCrazyData>(text);
  ASSERT_TRUE(l.ok) << l.error.Describe();
  const auto* r = l.table.dbDictionary.find(1);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->buffTarget, "1000|1005|3001");
  EXPECT_EQ(r->buffId, " 3|14|8 ") << "text is not trimmed";

  auto meal = Load<LoadMealData>(
      std::string("id,name,desc,\nx,x,x,\nx,x,x,\n5,煎饼果子,天津的早点，绿豆面摊成薄饼；打上鸡蛋,\n"));
  ASSERT_TRUE(meal.ok) << meal.error.Describe();
  EXPECT_EQ(meal.table.dbDictionary.find(5)->desc, "天津的早点，绿豆面摊成薄饼；打上鸡蛋")
      << "the full-width comma is an ordinary character";
}

// LoadTextFile gives no value for a missing resource, but LoadDb still reports success: the log
// line is the only trace, and callers cannot tell this from an empty table by the flag.
TEST(TableReaderTest, MissingResourceLeavesTheTableEmptyWithoutAnError) {
  auto l = Load<LoadEventlData>(std::nullopt);
  EXPECT_TRUE(l.ok);
  EXPECT_TRUE(l.table.dbDictionary.empty());
  ASSERT_EQ(l.log.lines().size(), 1u);
  EXPECT_EQ(l.log.lines()[0].text, "File does not exist.");
}

// ---- data errors ------------------------------------------------------------------------------

struct ErrorCase {
  const char* name;
  std::string text;
  // Both count from 1. Lines include the three heading lines, and a column is a cell's place in
  // its line, not a character offset: in "2,abc,0.5," the bad cell is column 2.
  int line, column;
  std::vector<std::string> mentions;  // words the message must contain
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
  *os << c.name;
}

class DataErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(DataErrorTest, NamesFileLineColumnAndWhatWasExpected) {
  const ErrorCase& c = GetParam();
  auto l = Load<LoadBuffData>(c.text);
  ASSERT_FALSE(l.ok) << "should be refused";
  // The test passes only text, so the file name in the error has to come from the table class.
  EXPECT_EQ(l.error.file, "Data/Buff.csv");
  EXPECT_EQ(l.error.line, c.line);
  EXPECT_EQ(l.error.column, c.column);
  const std::string described = l.error.Describe();
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test, for example for "Data/Buff.csv:5:2:".
  EXPECT_EQ(described.rfind("Data/Buff.csv:" + std::to_string(c.line) + ":" + std::to_string(c.column) + ":", 0), 0u)
      << described;
  for (const auto& w : c.mentions) EXPECT_NE(described.find(w), std::string::npos) << described << " lacks " << w;
}

INSTANTIATE_TEST_SUITE_P(
    Refused, DataErrorTest,
    ::testing::Values(
        ErrorCase{
            "TextInIntegerColumn", std::string(kHead) + "1,2,0.5,\n2,abc,0.5,\n", 5, 2, {"type", "integer", "abc"}},
        ErrorCase{"FractionInIntegerColumn", std::string(kHead) + "1,2.5,0.5,\n", 4, 2, {"type", "integer", "2.5"}},
        ErrorCase{"EmptyIntegerCell", std::string(kHead) + "1,,0.5,\n", 4, 2, {"type", "integer"}},
        ErrorCase{"IntegerBeyond32Bits", std::string(kHead) + "3000000000,1,0.5,\n", 4, 1, {"id", "32"}},
        ErrorCase{"BadNumber", std::string(kHead) + "1,2,0.5x,\n", 4, 3, {"value", "number", "0.5x"}},
        ErrorCase{"NanIsNoNumber", std::string(kHead) + "1,2,nan,\n", 4, 3, {"value", "number", "nan"}},
        ErrorCase{"InfinityIsNoNumber", std::string(kHead) + "1,2,-inf,\n", 4, 3, {"value", "number", "inf"}},
        ErrorCase{"TwoSignsOnAnInteger", std::string(kHead) + "1,+-3,0.5,\n", 4, 2, {"type", "integer"}},
        ErrorCase{"TwoSignsOnANumber", std::string(kHead) + "1,2,+-0.5,\n", 4, 3, {"value", "number"}},
        ErrorCase{"FullWidthCommaIsNoDecimalPoint", std::string(kHead) + "1,2,0，5,\n", 4, 3, {"value", "number"}},
        ErrorCase{"DuplicateId", std::string(kHead) + "1,2,0.5,\n2,2,0.5,\n1,3,0.5,\n", 6, 1, {"duplicate", "1"}},
        ErrorCase{"TwoBlankLinesAreTwoRecordsZero", std::string(kHead) + "1,2,0.5,\n\n\n", 6, 1, {"duplicate", "0"}},
        ErrorCase{"TwoCellsBeyondTheHeader", std::string(kHead) + "1,2,0.5,,x,\n", 4, 6, {"cell", "4"}}),
    [](const ::testing::TestParamInfo<ErrorCase>& i) { return std::string(i.param.name); });

TEST(DataErrorTest, NotesLinesAndUnknownColumnsAreNeverChecked) {
  auto l = Load<LoadBuffData>(std::string("id,note,type,value,\nnot,a,number,here,\nint,?,int,float,\n1,abc,2,0.5,\n"));
  EXPECT_TRUE(l.ok) << l.error.Describe();
  EXPECT_THAT(BuffRows(l.table), ElementsAre("1/2/0.5"));
}

}  // namespace
