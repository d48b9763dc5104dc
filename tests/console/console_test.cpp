// The console protocol on the real Main scene: every command answers one JSON line, reaches
// components by type and index and the singletons by name, and a bad line answers an error
// and changes nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/prefs.h"
#include "engine/ui.h"
#include "support/game_fixture.h"

namespace {

using nlohmann::json;
using testing_support::Game;

// Walks the whole live scene and answers the first node whose path equals the given one, or null
// when none does. Tests use it to turn the path that get reports for a node reference back into
// the node, which they can then change directly.
engine::Node* NodeAt(Game& g, const std::string& path) {
  engine::Node* found = nullptr;
  g.engine().scene().ForEachNode([&](engine::Node* n) {
    // The callback can't stop the walk, so the check on found is what keeps the first match when
    // several nodes share a path.
    if (!found && n->Path() == path) found = n;
  });
  return found;
}

// TearDown runs after the test body has returned, so the body's local Game is already destroyed
// when the player state is reset. Tests here count on the starting values, 100 money and an empty
// warehouse, and would fail on what an earlier test left behind.
class ConsoleTest : public ::testing::Test {
 protected:
  void TearDown() override { testing_support::ResetPlayerState(); }
};

// These starting values are the baseline for other tests here: IfEnoughMoney is probed at 100 and
// 101, and the developer key is expected to give 10100.
TEST_F(ConsoleTest, StateOfANewGame) {
  Game g;
  json s = g.State();
  EXPECT_EQ(s["money"], 100);
  EXPECT_EQ(s["capacityMax"], 500);
  EXPECT_EQ(s["day"], 1);
  EXPECT_EQ(s["cookPoint"], 0);
  EXPECT_EQ(s["currntTurnTableTime"], 0);
  EXPECT_EQ(s["turnTableMaxTime"], 5);
  // Maps come out as arrays of [key, value] pairs, not as JSON objects, so the integer keys stay
  // integers. All three meal keys are present from the start with a count of 0.
  EXPECT_EQ(s["meals"], json::parse("[[5,0],[15,0],[20,0]]"));
  EXPECT_EQ(s["mealsCount"], json::parse("[[5,0],[15,0],[20,0]]"));
  EXPECT_EQ(s["warehouse"], json::array());
  EXPECT_TRUE(s["currentPrice"].is_array());
}

// Date.time shows how much time a frame was worth, and the frame counter shows how many frames
// ran. At time scale 1 a frame adds its own length to Date.time, up to the cap on a stalled frame.
TEST_F(ConsoleTest, FrameAndAdvanceRunFramesOfRealTime) {
  Game g;
  const int64_t frames0 = g.Ok("time")["frames"];
  const float t0 = g.Get("Date.time");
  EXPECT_TRUE(g.Ok("frame 0.25").is_null());
  EXPECT_FLOAT_EQ(g.Get("Date.time").get<float>(), t0 + 0.25f);
  g.Ok("frame");  // one sixtieth of a second
  EXPECT_FLOAT_EQ(g.Get("Date.time").get<float>(), t0 + 0.25f + 1.0f / 60);
  g.Ok("frame 5");  // a stalled frame counts a third of a second
  // Only a third of the 5 seconds may be added. The sum has gone through several float additions
  // by now, hence the tolerance instead of an exact comparison.
  EXPECT_NEAR(g.Get("Date.time").get<float>(), t0 + 0.25f + 1.0f / 60 + 1.0f / 3, 1e-5);
  // The answer of advance is the number of frames it ran: 1 / 0.25 gives 4. Without a step it uses
  // sixtieths, so 0.5 s gives 30, and 0.3 s in steps of 0.25 gives one full frame and one of 0.05.
  EXPECT_EQ(g.Ok("advance 1 0.25"), 4);
  EXPECT_EQ(g.Ok("advance 0.5"), 30);
  EXPECT_EQ(g.Ok("advance 0.3 0.25"), 2) << "the last frame takes what is left";
  // Three single frames, then 4, 30 and 2 from the advances, make 39. Reading fields in between
  // must not run any.
  EXPECT_EQ(g.Ok("time")["frames"].get<int64_t>(), frames0 + 3 + 4 + 30 + 2);
  EXPECT_EQ(g.Ok("time")["timeScale"], 1.0);
}

TEST_F(ConsoleTest, CallRunsOperationsWithJsonArgumentsAndAnswersTheirResult) {
  Game g;
  // The same question is asked before and after AddMaterial, so the change from false to true can
  // only come from the call. Exactly 10 held is enough for 10, just as 100 money is enough for 100
  // but not for 101.
  EXPECT_EQ(g.Ok("call PlayerAttribute ifEnoughMaterial 7 10"), false);
  EXPECT_TRUE(g.Ok("call PlayerAttribute AddMaterial 7 10").is_null());
  EXPECT_EQ(g.Ok("call PlayerAttribute ifEnoughMaterial 7 10"), true);
  EXPECT_EQ(g.Ok("call PlayerAttribute IfEnoughMoney 100"), true);
  EXPECT_EQ(g.Ok("call PlayerAttribute IfEnoughMoney 101"), false);
  EXPECT_EQ(g.Get("PlayerAttribute.warehouse"), json::parse("[[7,10]]"));
  // A string argument with blanks and Chinese text, as one JSON value.
  g.Ok("call Tips ShowTips \"资金 不足\"");
  EXPECT_THAT(g.Ok("tips").dump(), ::testing::HasSubstr("资金 不足"));
  // Indexed targets: instance [0] is the same as the bare type name.
  EXPECT_EQ(g.Get("Meal[0].id"), g.Get("Meal.id"));
}

TEST_F(ConsoleTest, TargetsCountLiveInstancesInTreeOrderAndNeverTemplates) {
  Game g;
  // Each slot's own order field must equal its index, which ties the console's numbering to the
  // order in the tree.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(g.Get("Meal[" + std::to_string(i) + "].order"), i) << "slot " << i;
  // Five slots have indexes 0 to 4, so 5 is the first one past the end, and the error has to say
  // how many there are.
  EXPECT_THAT(g.Err("get Meal[5].order"), ::testing::HasSubstr("there are 5"));
  // The number of offers is read from the market instead of being written here, so the test
  // follows the scene's setting. Index offers - 1 must resolve and index offers must not; a
  // counted template would make the second one resolve.
  const int offers = g.Get("Market.showMaterialCount");
  ASSERT_GE(offers, 10);
  EXPECT_EQ(g.Ok("get Goods[" + std::to_string(offers - 1) + "].id").is_number(), true);
  EXPECT_THAT(g.Err("get Goods[" + std::to_string(offers) + "].id"),
              ::testing::HasSubstr("there are " + std::to_string(offers)))
      << "the offer template is not an instance";
  // The warehouse rows and the catalogue entries exist only once their view is built: before
  // that the type is known but has no instance, which is not a misspelt target.
  for (const char* type : {"MaterialInWarehouse", "MealInCollection"})
    EXPECT_THAT(g.Err(std::string("get ") + type + "[0].id"),
                ::testing::HasSubstr(std::string("no ") + type + "[0] (there are 0)"))
        << type;
}

TEST_F(ConsoleTest, GetAndSetFieldsWithMapsAsArraysOfPairs) {
  Game g;
  EXPECT_EQ(g.Get("PlayerAttribute.money"), 100);
  g.Ok("set PlayerAttribute.money 250");
  EXPECT_EQ(g.State()["money"], 250);
  EXPECT_EQ(g.Get("PlayerAttribute.meals"), json::parse("[[5,0],[15,0],[20,0]]"));
  // The keys are given out of order on purpose: a container sorted by key would answer
  // [[1,5],[9,4]].
  g.Ok("set PlayerAttribute.warehouse [[9,4],[1,5]]");
  EXPECT_EQ(g.Get("PlayerAttribute.warehouse"), json::parse("[[9,4],[1,5]]")) << "order as given";
  EXPECT_EQ(g.Ok("call PlayerAttribute ifEnoughMaterial 9 4"), true);
  // A node reference reads as its path.
  EXPECT_EQ(g.Get("Sell.SelectMeal"), NodeAt(g, g.Get("Sell.SelectMeal").get<std::string>())->Path());
}

TEST_F(ConsoleTest, TablesReadAsArraysOfRecordsInFileOrder) {
  Game g;
  std::ifstream in(std::string(SNACK_SOURCE_ASSETS) + "/Data/Meal.csv", std::ios::binary);
  std::vector<int> fileIds;
  int line = 0;
  // The first three lines of the CSV are not records, so ids are collected from the fourth line
  // on, each being the text before the first comma. Reading the file separately gives an order to
  // compare with that doesn't depend on the game's loader.
  for (std::string l; std::getline(in, l);)
    if (++line >= 4) fileIds.push_back(std::stoi(l.substr(0, l.find(','))));
  json meals = g.Get("LoadMealData.dbDictionary");
  ASSERT_TRUE(meals.is_array());
  std::vector<int> ids;
  for (const auto& m : meals) ids.push_back(m["id"]);
  EXPECT_EQ(ids, fileIds);
  EXPECT_TRUE(meals[0]["name"].is_string());
  EXPECT_TRUE(meals[0]["cycle"].is_number_float());
  EXPECT_EQ(g.Get("LoadCrazyData.dbDictionary").size(), 2u);
  for (const char* table : {"LoadMaterialData", "LoadBuffData", "LoadEventlData"})
    EXPECT_FALSE(g.Get(std::string(table) + ".dbDictionary").empty()) << table;
  // Tables can't be written from the console. The read that follows makes sure the refused empty
  // array did not clear the table.
  EXPECT_THAT(g.Err("set LoadMealData.dbDictionary []"), ::testing::HasSubstr("read-only"));
  EXPECT_EQ(g.Get("LoadMealData.dbDictionary"), meals);
}

TEST_F(ConsoleTest, TextAndShownFollowTheReferencedNode) {
  Game g;
  engine::Node* price = NodeAt(g, g.Get("Meal[0].Price").get<std::string>());
  ASSERT_NE(price, nullptr);
  auto* label = price->Get<engine::Label>();
  ASSERT_NE(label, nullptr);
  // The text is written straight into the label and read back with no frame in between, so game
  // code has no chance to refresh it first.
  label->text = "<color=#FF0000>[食材不足] </color>16元";
  EXPECT_EQ(g.Text("Meal[0].Price"), "<color=#FF0000>[食材不足] </color>16元") << "mark-up comes back as it is";

  engine::Node* picker = NodeAt(g, g.Get("Sell.SelectMeal").get<std::string>());
  ASSERT_NE(picker, nullptr);
  // The original scale is kept and put back at the end. In between, each way of hiding the node
  // starts from a visible state, so each check of shown tests one cause alone: own scale, parent's
  // scale, then the active flag.
  const engine::Vec3 scale = picker->scale;
  picker->scale = {1, 1, 1};
  EXPECT_TRUE(g.Shown("Sell.SelectMeal"));
  picker->scale = {0, 0, 0};
  EXPECT_FALSE(g.Shown("Sell.SelectMeal")) << "scaled to zero is hidden";
  picker->scale = {1, 1, 1};
  picker->parent()->scale = {0, 0, 0};
  EXPECT_FALSE(g.Shown("Sell.SelectMeal")) << "a zero scale on the way to the root hides it too";
  picker->parent()->scale = {1, 1, 1};
  picker->SetActive(false);
  EXPECT_FALSE(g.Shown("Sell.SelectMeal"));
  picker->SetActive(true);
  picker->scale = scale;

  // text and shown need a field that refers to a node; plain numbers such as money or id are
  // refused.
  EXPECT_THAT(g.Err("text PlayerAttribute.money"), ::testing::HasSubstr("not a reference"));
  EXPECT_THAT(g.Err("shown Meal[0].id"), ::testing::HasSubstr("not a reference"));
}

TEST_F(ConsoleTest, KeyGoesDownInTheNextFrameOnce) {
  Game g;
  // The key command only queues the press. The frame after it delivers the press, and the one
  // after that must not deliver it again, so money goes 100, 10100, 10100.
  g.Ok("key A");  // the developer key that adds 10000 money
  EXPECT_EQ(g.State()["money"], 100) << "nothing happens before the next frame";
  g.Frame();
  EXPECT_EQ(g.State()["money"], 10100);
  g.Frame();
  EXPECT_EQ(g.State()["money"], 10100) << "down in one frame only";
  g.Ok("key a");  // letters are taken in either case
  g.Frame();
  EXPECT_EQ(g.State()["money"], 20100);
}

TEST_F(ConsoleTest, KeyIsRefusedWithoutDebugKeys) {
  testing_support::GameOptions o;
  o.debugKeys = false;
  Game g(o);
  EXPECT_THAT(g.Err("key A"), ::testing::HasSubstr("--debug-keys"));
  // The frame shows that the refused key was not queued all the same: money would become 10100 if
  // it had been.
  g.Frame();
  EXPECT_EQ(g.State()["money"], 100);
}

TEST_F(ConsoleTest, PauseResumeClockAndTime) {
  Game g;
  g.Ok("pause");
  EXPECT_TRUE(g.engine().inBackground());
  g.Ok("resume");
  EXPECT_FALSE(g.engine().inBackground());
  g.Ok("clock 1700000000");
  EXPECT_EQ(g.engine().clock().NowUnixSeconds(), 1700000000);
  const json t = g.Ok("time");
  EXPECT_TRUE(t["timeScale"].is_number());
  EXPECT_TRUE(t["frames"].is_number_integer());
}

TEST_F(ConsoleTest, PrefsAreDumpedWrittenAndDeletedOnDisk) {
  Game g;
  // The JSON type of the value decides how it is stored: a bare number as an integer, a quoted
  // value as a string.
  g.Ok("prefs-set Music 0");
  g.Ok("prefs-set note \"第3天 烤冷面\"");
  json p = g.Ok("prefs");
  EXPECT_EQ(p["Music"], 0);
  EXPECT_EQ(p["note"], "第3天 烤冷面");
  g.Ok("prefs-delete note");
  EXPECT_FALSE(g.Ok("prefs").contains("note"));
  // Each change went to storage: a second reader of the same store sees it.
  engine::Prefs reader;
  std::string err;
  ASSERT_TRUE(reader.OpenReadOnly(g.dataDir() + "/prefs.sqlite3", err)) << err;
  // The fallback of 7 differs from the stored 0, so a key missing on disk can't pass for a stored
  // value.
  EXPECT_EQ(reader.GetInt("Music", 7), 0);
  EXPECT_FALSE(reader.HasKey("note"));
}

TEST_F(ConsoleTest, LogShowsRecentLinesWithErrorsMarked) {
  Game g;
  g.engine().log().Info("第2天");
  g.engine().log().Error("no such meal 77");
  json log = g.Ok("log");
  ASSERT_GE(log.size(), 2u);
  // Counted from the end, newest last, because lines may have been logged before these two. Only
  // the error gets a prefix.
  EXPECT_EQ(log[log.size() - 2], "第2天");
  EXPECT_EQ(log[log.size() - 1], "error: no such meal 77");
}

TEST_F(ConsoleTest, ReloadingTheSceneRebuildsItAndKeepsTheSingletons) {
  Game g;
  g.Ok("set PlayerAttribute.money 777");
  g.Ok("call PlayerAttribute AddMaterial 5 3");
  const json meals = g.Get("LoadMealData.dbDictionary");
  engine::Node* oldPicker = NodeAt(g, g.Get("Sell.SelectMeal").get<std::string>());
  // Renaming the old node changes its path. If the reference still pointed into the old tree after
  // the reload, the path read below would contain this name. The pointer itself is not used again
  // once the scene is reloaded.
  oldPicker->name = "OldPicker";  // marks the old tree
  g.engine().LoadScene("Main");
  g.Frame();
  EXPECT_EQ(g.State()["money"], 777);
  EXPECT_EQ(g.Get("PlayerAttribute.warehouse"), json::parse("[[5,3]]"));
  EXPECT_EQ(g.Get("LoadMealData.dbDictionary"), meals) << "tables neither reread nor duplicated";
  EXPECT_EQ(g.Get("Sell.SelectMeal").get<std::string>().find("OldPicker"), std::string::npos)
      << "the scene is built anew";
  EXPECT_EQ(g.Get("Meal[4].order"), 4);
}

// quit doesn't end anything by itself: it answers like any other command and raises a flag that
// the front end has to look at.
TEST_F(ConsoleTest, QuitAnswersAndAsksTheFrontEndToStop) {
  Game g;
  EXPECT_FALSE(g.console().quitRequested());
  EXPECT_TRUE(g.Ok("quit").is_null());
  EXPECT_TRUE(g.console().quitRequested());
}

// Every one of these is refused with an error line, and the game is exactly as before.
TEST_F(ConsoleTest, BadLinesAnswerAnErrorAndChangeNothing) {
  Game g;
  // Gives the warehouse an entry, so a refused line that cleared or partly replaced it would show
  // in the state. One case has a good first pair and a bad second one, and must not be applied
  // halfway.
  g.Ok("call PlayerAttribute AddMaterial 7 10");
  // Each case is a console line and a piece of text its error must contain, so a line refused for
  // the wrong reason fails too.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "empty"},
      {"dance", "unknown command"},
      {"call Nobody Refresh", "unknown target"},
      {"call PlayerAttribute Vanish", "unknown operation"},
      {"call PlayerAttribute AddMaterial \"7\" 10", "argument 1"},
      {"call PlayerAttribute AddMaterial 7 10.5", "argument 2"},
      {"call PlayerAttribute AddMaterial 7", "argument"},
      {"call PlayerAttribute AddMaterial 7 10 3", "argument"},
      {"call PlayerAttribute AddMaterial [7 10", "unterminated"},
      {"call PlayerAttribute AddMaterial 7 1O", "malformed"},
      {"call PlayerAttribute", "expected"},
      {"call PlayerAttribute[1] InitAttribute", "only one"},
      {"call Meal[x] Refresh", "malformed"},
      {"call Meal[-1] Refresh", "malformed"},
      {"call Meal[0 Refresh", "malformed"},
      {"get PlayerAttribute", "TARGET.FIELD"},
      {"get PlayerAttribute.wealth", "unknown field"},
      {"set PlayerAttribute.money \"lots\"", "integer"},
      {"set PlayerAttribute.money 1.5", "integer"},
      {"set PlayerAttribute.money 99999999999", "range"},
      {"set PlayerAttribute.money", "expected"},
      {"set PlayerAttribute.money 5 6", "malformed"},
      {"set PlayerAttribute.warehouse [[1]]", "key, value"},
      {"set PlayerAttribute.warehouse [[1,2],[3,\"x\"]]", "integer"},
      {"set PlayerAttribute.meals {\"5\":1}", "array"},
      {"set Meal[0].time 1e300", "range"},
      // Nested a million deep: copying such a value recursed once per level and blew the stack.
      {"call PlayerAttribute AddMaterial " + std::string(1000000, '[') + std::string(1000000, ']') + " 1", "nested"},
      {"set PlayerAttribute.warehouse " + std::string(1000000, '[') + std::string(1000000, ']'), "nested"},
      {"prefs-set Music " + std::string(100, '{'), "nested"},
      {"set Sell.SelectMeal \"Root\"", "reference"},
      {"text Meal[0].Nope", "unknown field"},
      {"frame -1", "frame"},
      {"frame soon", "frame"},
      {"frame nan", "frame"},
      {"advance", "advance"},
      {"advance -2", "advance"},
      {"advance 1 0", "advance"},
      {"advance 1 2 3", "advance"},
      {"advance 1e9", "frames"},
      {"key", "key"},
      {"key AB", "key"},
      {"key !", "key"},
      {"pause now", "no arguments"},
      {"quit now", "quit takes no arguments"},
      {"state money", "state takes no arguments"},
      {"time 5", "time takes no arguments"},
      {"prefs Music", "prefs takes no arguments"},
      {"log 3", "log takes no arguments"},
      {"tips all", "tips takes no arguments"},
      {"toasts all", "toasts takes no arguments"},
      {"clock soon", "clock"},
      {"clock 1.5", "clock"},
      {"prefs-set Music", "expected"},
      {"prefs-set Music 1.5", "integer or a string"},
      {"prefs-set Music [1]", "integer or a string"},
      {"prefs-set Music 3000000000", "range"},
      {"prefs-delete", "expected"},
  };
  // Taken once before all the cases and compared once after them. The frame count is included
  // because a refused frame or advance must not have run even part of its time.
  const json state = g.State();
  const json prefs = g.Ok("prefs");
  const int64_t frames = g.Ok("time")["frames"];
  for (const auto& [line, expected] : cases) {
    // The line is cut in the failure message because some cases are two million characters long.
    const std::string err = g.Err(line);
    EXPECT_THAT(err, ::testing::HasSubstr(expected)) << "line: " << line.substr(0, 120);
  }
  EXPECT_EQ(g.State(), state);
  EXPECT_EQ(g.Ok("prefs"), prefs);
  EXPECT_EQ(g.Ok("time")["frames"], frames);
  EXPECT_FALSE(g.console().quitRequested());
}

// Unlike the bad lines above, no particular outcome is asked for here: a line may be accepted or
// refused, as long as the answer is well formed and the state and prefs end up unchanged.
TEST_F(ConsoleTest, GarbageNeverCrashesAndAlwaysAnswersOneJsonLine) {
  Game g;
  std::vector<std::string> lines = {
      " ",
      "\t\t",
      "\x01\x02\x03",
      "\xff\xfe invalid utf-8 \xc3",
      "call",
      "call [",
      "call {\"a\":",
      "get .",
      "get [0].x",
      "get Meal[0]..id",
      "get Meal[0].",
      "get .money",
      "get Meal[99999999].id",
      "get Meal[].id",
      "get ]].[[",
      "set Meal[0].time {",
      "set Meal[0].time",
      "set .x 1",
      "text",
      "shown",
      "shown Meal[0]",
      "text Meal[0]",
      "call Meal[0] \"",
      "call \"PlayerAttribute\" InitAttribute",
      "key ä",
      "key 🍢",
      "prefs-set",
      "prefs-delete ",
      "tips extra",
      "frame 0x10",
      "frame 1/60",
      "frame 1e999",
      "advance 1e999",
      "advance 1 1e-400",
      "clock 1e30",
      "clock 18446744073709551615",
      "clock -",
      "call PlayerAttribute AddMaterial 1 \"unterminated",
      "call PlayerAttribute AddMaterial ] [",
      "set PlayerAttribute.money 18446744073709551615",
      "set PlayerAttribute.day -9223372036854775809",
      "prefs-set k 18446744073709551615",
      std::string(100000, 'x'),
      "call " + std::string(5000, '['),
      "set PlayerAttribute.warehouse " + std::string(20000, '[') + std::string(20000, ']'),
  };
  const json state = g.State();
  const json prefs = g.Ok("prefs");
  for (const auto& line : lines) {
    const std::string answer = g.console().Handle(line);
    EXPECT_EQ(answer.find('\n'), std::string::npos) << "one line per answer";
    // With exceptions turned off, a parse failure gives a discarded value that the next check can
    // report together with the line that caused it. The parser also rejects invalid UTF-8, so raw
    // bytes echoed from the input would be caught.
    json a = json::parse(answer, nullptr, false);
    ASSERT_FALSE(a.is_discarded()) << "not JSON for: " << line.substr(0, 80) << " -> " << answer.substr(0, 200);
    EXPECT_TRUE(a["ok"].is_boolean());
    if (a["ok"] == false) {
      EXPECT_TRUE(a["error"].is_string());
    }
  }
  EXPECT_EQ(g.State(), state);
  EXPECT_EQ(g.Ok("prefs"), prefs);
}

// A counter a script has set to the edge of its range stops there when the game steps it,
// instead of wrapping round to the other end (undefined behaviour in C++).
TEST_F(ConsoleTest, ValuesAtTheEdgeOfTheirRangeSaturateInsteadOfWrapping) {
  Game g;
  // A field, the limit it is set to, and the command that would push it one step past that limit.
  // After the step the field must still read as the limit.
  struct Case {
    const char* field;
    const char* edge;
    const char* step;
  };
  const Case cases[] = {
      {"Collection.currentPage", "2147483647", "call Collection NextPage"},
      {"Collection.currentPage", "-2147483648", "call Collection PreviousPage"},
      {"Sell.currentPage", "2147483647", "call Sell NextPage"},
      {"Sell.currentPage", "-2147483648", "call Sell PreviousPage"},
      {"AudioSource.playCount", "2147483647", "call AudioSource Play"},
      {"PlayerAttribute.turnTableMaxTime", "2147483647", "call Turntable ADtime"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    g.Ok(std::string("set ") + c.field + " " + c.edge);
    g.Ok(c.step);
    EXPECT_EQ(g.Get(c.field), json::parse(c.edge));
  }
  // The same for a time past the int range shown as whole seconds: the largest count, not
  // whatever an out-of-range conversion happens to give.
  g.Ok("set Event.time 3e38");
  g.Ok("call Event RefreshTips");
  EXPECT_EQ(g.Text("Event.EventPanelTips"), "2147483647秒后自动关闭");
}

// Runs the built program as a separate process, covering the path from standard input to standard
// output that the in-process tests bypass.
TEST_F(ConsoleTest, TheRealBinaryAnswersStateAndQuits) {
  const char* binary = std::getenv("SNACK_BINARY");
  if (!binary || !*binary) GTEST_SKIP() << "SNACK_BINARY is not set (ctest sets it)";
  testing_support::TempDir data;
  // A second state follows quit to show that nothing more is answered. Error output is discarded
  // so that only the answers are parsed, and the temporary data directory keeps earlier saves out
  // of the expected 100 money.
  const std::string cmd = "printf 'state\\nquit\\nstate\\n' | " + std::string(binary) + " --headless --data-dir " +
                          data.path() + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  // The shell reports the status of the last command in a pipeline, so this is the exit code of
  // the game and not of printf.
  const int status = pclose(p);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::vector<json> answers;
  std::stringstream s(out);
  for (std::string l; std::getline(s, l);) answers.push_back(json::parse(l));
  ASSERT_EQ(answers.size(), 2u) << "nothing is answered after quit: " << out;
  EXPECT_EQ(answers[0]["ok"], true);
  EXPECT_EQ(answers[0]["value"]["money"], 100);
  EXPECT_EQ(answers[0]["value"]["meals"], json::parse("[[5,0],[15,0],[20,0]]"));
  EXPECT_EQ(answers[1], json::parse("{\"ok\":true,\"value\":null}"));
}

}  // namespace
