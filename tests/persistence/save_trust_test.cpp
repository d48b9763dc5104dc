// A saved game the player can trust: a document the game could never have written is refused
// (or, where the meaning is plain, brought into range) before it is restored; only documents
// that pass that check become the backup or a daily copy; copies of the last five game days can
// be restored; a game can be exported to a file and imported from one, and nothing changes
// unless the import passes the same check.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "data/tables.h"
#include "persistence/save_and_reload.h"
#include "support/game_fixture.h"
#include "ui/menu.h"

namespace {

using nlohmann::json;
using testing_support::Game;
using testing_support::GameOptions;
using testing_support::TempDir;

using testing_support::FirstOf;

// Prefs values are strings, so the document inside needs a second parse. The key must be present,
// because a missing one has no string to take.
json Stored(Game& g, const std::string& key = "data") {
  return json::parse(g.Ok("prefs")[key].get<std::string>());
}

// A document of a game under way: money, stock, sales, an offer of each starter material.
std::string PlayedDocument() {
  Game g;
  g.Ok("call Menu NewGame");
  g.Ok("set PlayerAttribute.money 5000");
  // Which material sits in which offer is up to the market's draw, so the starter materials are
  // found by id. Some stock has to outlast the sales, since the edits further down index
  // warehouseId[0] and warehouseCount[0].
  for (int i = 0; i < 10; ++i) {
    const json id = g.Get("Goods[" + std::to_string(i) + "].id");
    if (id == 1 || id == 5 || id == 7) g.Ok("call Goods[" + std::to_string(i) + "] BuyTen");
  }
  g.Advance(12, 0.1f);
  g.Ok("call SaveAndReload SaveData");
  return g.Ok("prefs")["data"].get<std::string>();
}

// A fresh game whose store holds `document`, continued from the menu.
struct Continued {
  // Held by pointer so that the running game outlives the helper and the test can go on querying
  // it.
  std::unique_ptr<Game> game;
  bool restored = false;
};
Continued ContinueWith(const std::string& document) {
  Continued c;
  c.game = std::make_unique<Game>();
  Game& g = *c.game;
  // dump() turns the text into one quoted JSON string, so the quotes and line breaks of an
  // indented document reach the console as a single argument.
  g.Ok("prefs-set data " + json(document).dump());
  g.Ok("set PlayerAttribute.money 77");  // a sentinel: a refused document restores nothing
  g.Ok("call Menu EnterContinueGamePanel");
  // saveCycle is off on the menu and goes on when a game is continued, so it tells a restored
  // document from a refused one.
  c.restored = FirstOf<SaveAndReload>(g)->saveCycle;
  return c;
}

// Works on a parsed copy, so the caller's text stays intact for the next case. The result is
// well-formed JSON again, which means a refusal comes from the edited values and not from the
// syntax.
std::string Edited(const std::string& document, const std::function<void(json&)>& edit) {
  json doc = json::parse(document);
  edit(doc);
  return doc.dump(4);
}

TEST(SaveTrust, ValuesTheGameCouldNeverReachAreRefusedBeforeAnythingIsRestored) {
  const std::string good = PlayedDocument();
  // The control: without it, every refusal below could be due to a fault in the base document.
  ASSERT_TRUE(ContinueWith(good).restored) << "the unedited document continues";
  struct Case {
    const char* what;
    std::function<void(json&)> edit;
    // The member the log has to name. Where a case edits several members, this is the one expected
    // to be reported, such as warehouseCount when stock and capacity disagree.
    const char* named;
  };
  const int32_t kMin = std::numeric_limits<int32_t>::min();
  const std::vector<Case> cases = {
      {"money -1", [](json& d) { d["money"] = -1; }, "money"},
      {"money -2^31", [&](json& d) { d["money"] = kMin; }, "money"},
      {"day 0", [](json& d) { d["day"] = 0; }, "day"},
      {"day -7", [](json& d) { d["day"] = -7; }, "day"},
      {"capacity -500", [](json& d) { d["capacityMax"] = -500; }, "capacityMax"},
      {"stock -5", [](json& d) { d["warehouseCount"][0] = -5; }, "warehouseCount"},
      {"stock 10^6 in capacity 10",
       [](json& d) {
         // Neither number is negative. They clash only together: 1000000 units cannot lie in a
         // warehouse for 10.
         d["capacityMax"] = 10;
         d["warehouseCount"][0] = 1000000;
       },
       "warehouseCount"},
      {"negative sales", [](json& d) { d["mealCount"][0] = -3; }, "mealCount"},
      {"negative cook points", [](json& d) { d["cookPoint"] = -1; }, "cookPoint"},
      {"negative spins used", [](json& d) { d["currntTurnTableTime"] = -4; }, "currntTurnTableTime"},
      {"negative empty weight", [](json& d) { d["emptyWeight"] = -100; }, "emptyWeight"},
      {"research state 7", [](json& d) { d["stateInCreate"] = 7; }, "stateInCreate"},
      {"a slot locked and filled",
       [](json& d) {
         // Both flags are written, so the contradiction is there whatever slot 0 held in the
         // played game.
         d["isLocks"][0] = true;
         d["isEmptys"][0] = false;
       },
       "isLocks"},
      {"a material stocked twice",
       [](json& d) {
         // The count is pushed along with the id so that the parallel arrays stay equally long and
         // the repeated id is the fault, not a length mismatch.
         d["warehouseId"].push_back(d["warehouseId"][0]);
         d["warehouseCount"].push_back(1);
       },
       "warehouseId"},
      {"a meal owned twice",
       [](json& d) {
         // Three arrays run in parallel for meals, so all three grow by one.
         d["mealsId"].push_back(d["mealsId"][0]);
         d["mealsLevel"].push_back(0);
         d["mealCount"].push_back(0);
       },
       "mealsId"},
  };
  for (const Case& c : cases) {
    // A new game for each case, so nothing a previous document did can hide or cause a refusal.
    Continued run = ContinueWith(Edited(good, c.edit));
    Game& g = *run.game;
    EXPECT_FALSE(run.restored) << c.what;
    // Apart from the two money cases, the money in these documents is valid, so a restore that
    // stopped at the bad member could already have written it. Finding 77 shows that the check
    // comes before the first write.
    EXPECT_EQ(g.State()["money"], 77) << c.what << ": nothing was restored";
    EXPECT_EQ(FirstOf<Menu>(g)->node()->scale.x, 1.0f) << c.what << ": the player stays on the menu";
    const std::string log = g.Ok("log").dump();
    EXPECT_NE(log.find(std::string("saved game refused, left as it is: ") + c.named), std::string::npos)
        << c.what << ": " << log;
  }
}

TEST(SaveTrust, ValuesWhoseMeaningIsPlainAreBroughtIntoRangeAndLogged) {
  const std::string good = PlayedDocument();
  const json base = json::parse(good);
  const int material = base["mealIdsInMarket"][0];
  const auto* m = LoadMaterialData::getInstance()->Find(material);
  ASSERT_NE(m, nullptr);
  // The range is text with a tilde between its ends: "3~8" would give lo 3 and hi 8. Prices
  // outside it are expected to move to the nearer end.
  const int lo = std::stoi(m->priceRange.substr(0, m->priceRange.find('~')));
  const int hi = std::stoi(m->priceRange.substr(m->priceRange.find('~') + 1));
  const std::string document = Edited(good, [&](json& d) {
    d["progressInDate"] = -1e30;
    // The negative times must become 0, while 0.5 is in range and must come through unchanged.
    d["times"] = {-3.4e38, -1.0, 0.5, 0, 0};
    d["mealPricesInMarket"][0] = std::numeric_limits<int32_t>::min();
    // Both parallel arrays are replaced by a single pair, so the recorded price for this material
    // can only be the far too high one, expected back as hi.
    d["currentId"] = {material};
    d["currentPrice"] = {1000000000};
    // Nine spins used out of five is lowered to 5, whereas a negative count is refused in the test
    // above.
    d["currntTurnTableTime"] = 9;
    d["turnTableMaxTime"] = 5;
    d["unlockProgresses"][2] = 1e9;
    d["progressInMarket"] = 1e9;
  });
  Continued run = ContinueWith(document);
  Game& g = *run.game;
  ASSERT_TRUE(run.restored) << g.Ok("log").dump();
  EXPECT_EQ(g.Get("Date.time"), 0);
  EXPECT_EQ(g.Get("Meal[0].time"), 0);
  EXPECT_EQ(g.Get("Meal[1].time"), 0);
  EXPECT_EQ(g.Get("Meal[2].time"), 0.5);
  EXPECT_EQ(g.Get("Goods[0].price"), lo);
  json recorded;
  // A named copy, so the loop does not run over a reference into a temporary State() result. The
  // entries are [id, price] pairs, and the fresh market may have recorded others, hence the search
  // by id.
  const json prices = g.State()["currentPrice"];
  for (const auto& entry : prices)
    if (entry[0] == material) recorded = entry[1];
  EXPECT_EQ(recorded, hi) << prices.dump();
  EXPECT_EQ(g.State()["currntTurnTableTime"], 5);
  EXPECT_EQ(g.Get("Market.time"), g.Get("Market.refreshTime"));
  const std::string log = g.Ok("log").dump();
  // Each adjustment must leave its own log line; a value changed silently fails here.
  for (const char* member : {"progressInDate", "times", "mealPricesInMarket", "currentPrice", "currntTurnTableTime",
                             "unlockProgresses", "progressInMarket"})
    EXPECT_NE(log.find(std::string("saved game: ") + member), std::string::npos) << member << ": " << log;

  // And the game plays: one purchase costs the price shown, the day turns after a day's length.
  const int money = g.State()["money"];
  g.Ok("call Goods[0] BuyOne");
  EXPECT_EQ(g.State()["money"], money - lo);
  const int day = g.State()["day"];
  // Date.time was brought to 0, so one day's length plus a second gets past the day's end. Had
  // -1e30 stayed, adding 0.25 a frame would vanish in rounding and the day would never turn.
  g.Advance(g.Get("Date.refreshTime").get<float>() + 1, 0.25f);
  EXPECT_EQ(g.State()["day"], day + 1);
}

// ---- the backup -----------------------------------------------------------------------------

TEST(SaveTrust, TheBackupIsTheLastDocumentThatPassedTheCheck) {
  TempDir dir;
  {
    Game g(GameOptions{.dataDir = dir.path()});
    g.Ok("call Menu NewGame");
    g.Ok("set PlayerAttribute.money 1111");
    g.Ok("call SaveAndReload SaveData");
    g.Ok("set PlayerAttribute.money 2222");
    g.Ok("call SaveAndReload SaveData");
    ASSERT_EQ(Stored(g, "data.backup")["money"], 1111);
    // Two save periods in a state a continue refuses: the running game is still written, but
    // neither document may push the good one out of the backup.
    g.Ok("set PlayerAttribute.money -5");
    // This save moves 2222, which passes the check, into the backup. The next one finds -5 stored,
    // which does not pass, so the backup stays at 2222 while -6 becomes the document.
    g.Ok("call SaveAndReload SaveData");
    g.Ok("set PlayerAttribute.money -6");
    g.Ok("call SaveAndReload SaveData");
    EXPECT_EQ(Stored(g)["money"], -6);
    EXPECT_EQ(Stored(g, "data.backup")["money"], 2222);
    EXPECT_NE(g.Ok("log").dump().find("does not pass the check"), std::string::npos);
  }
  Game g(GameOptions{.dataDir = dir.path()});
  g.Ok("call Menu EnterContinueGamePanel");
  EXPECT_EQ(g.State()["money"], 2222) << "the refused document gives way to the last good one";
  EXPECT_TRUE(FirstOf<SaveAndReload>(g)->saveCycle);
}

TEST(SaveTrust, WhenTheDocumentIsGoneTheBackupIsContinued) {
  TempDir dir;
  {
    Game g(GameOptions{.dataDir = dir.path()});
    g.Ok("call Menu NewGame");
    g.Ok("set PlayerAttribute.money 3333");
    g.Ok("call SaveAndReload SaveData");
    g.Ok("set PlayerAttribute.money 4444");
    // The second save pushes 3333 into the backup, so that is the money to expect once the
    // document holding 4444 is deleted.
    g.Ok("call SaveAndReload SaveData");
    g.Ok("prefs-delete data");  // as a store that lost the document's row
  }
  Game g(GameOptions{.dataDir = dir.path()});
  g.Ok("call Menu EnterContinueGamePanel");
  EXPECT_TRUE(FirstOf<SaveAndReload>(g)->saveCycle) << "not \"no saved game\"";
  EXPECT_EQ(g.State()["money"], 3333);
  g.Advance(0.35f, 0.05f);
  EXPECT_EQ(g.Text("Menu.SaveNoticeText"), ui::kSaveFromBackupText);
}

// ---- daily copies -----------------------------------------------------------------------------

// Plays day `day` of the running game to the money `money` and saves.
void SaveDay(Game& g, int day, int money) {
  // Both values are set directly instead of letting the day clock run, so the content of each save
  // is known exactly.
  g.Ok("set PlayerAttribute.day " + std::to_string(day));
  g.Ok("set PlayerAttribute.money " + std::to_string(money));
  g.Ok("call SaveAndReload SaveData");
}

TEST(SaveTrust, TheLastFiveGameDaysEachKeepTheirLastGoodDocument) {
  Game g;
  g.Ok("call Menu NewGame");
  for (int day = 1; day <= 8; ++day) {
    // Each day gets a later clock time, from 1700001000 for day 1 to 1700008000 for day 8.
    g.Ok("clock " + std::to_string(1700000000 + day * 1000));
    SaveDay(g, day, day * 100);
    SaveDay(g, day, day * 100 + 1);  // the day's last save is the one kept
  }
  g.Ok("set PlayerAttribute.money -1");  // refused: never copied
  g.Ok("call SaveAndReload SaveData");
  const json copies = g.Ok("call SaveAndReload CopyList");
  // Eight days were saved and five are kept, so days 1 to 3 have dropped out. The list runs from
  // day 8 with 801 down to day 4 with 401; the refused -1 save did not overwrite day 8's copy.
  ASSERT_EQ(copies.size(), 5u) << copies.dump();
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(copies[i]["day"], 8 - i) << copies.dump();
    EXPECT_EQ(copies[i]["money"], (8 - i) * 100 + 1) << copies.dump();
  }
}

TEST(SaveTrust, RestoringACopyReplacesTheGameAndKeepsTheOneItReplaced) {
  TempDir dir;
  {
    Game g(GameOptions{.dataDir = dir.path()});
    g.Ok("call Menu NewGame");
    for (int day = 1; day <= 6; ++day) {
      g.Ok("clock " + std::to_string(1700000000 + day * 1000));
      SaveDay(g, day, day * 1000);
    }
    // A new game by mistake: its first save is in, the old game only in its copies.
    g.Ok("clock 1700009000");
    // Starting a new game removes the stored document but must leave the daily copies, which are
    // then the only trace of the old game.
    g.Ok("call Menu NewGame");
    g.Ok("call SaveAndReload SaveData");
    ASSERT_EQ(Stored(g)["money"], 100);
  }
  Game g(GameOptions{.dataDir = dir.path()});
  g.Ok("clock 1700010000");
  const json copies = g.Ok("call SaveAndReload CopyList");
  // The order follows when a copy was made, not its day number, so day 1 of the new game stands
  // ahead of day 6 of the old one.
  ASSERT_EQ(copies[0]["day"], 1) << "the new game's copy is the newest: " << copies.dump();
  ASSERT_EQ(copies[1]["day"], 6) << copies.dump();
  // Restored from the menu: the old game's day 6 is back and under way.
  EXPECT_EQ(g.Ok("call SaveAndReload RestoreCopy 1"), true);
  EXPECT_EQ(g.State()["day"], 6);
  EXPECT_EQ(g.State()["money"], 6000);
  EXPECT_TRUE(FirstOf<SaveAndReload>(g)->saveCycle);
  // No time has passed since the restore, so the restore itself must have written the document.
  EXPECT_EQ(Stored(g)["money"], 6000) << "the restored game is the saved game at once";
  // Long enough for a periodic save, which must not push the replaced game out of the copies.
  g.Advance(4.5f, 0.25f);
  const json after = g.Ok("call SaveAndReload CopyList");
  bool replacedKept = false;
  // Day and money are both compared because the old game had a day 1 too, with 1000.
  for (const auto& c : after) replacedKept = replacedKept || (c["day"] == 1 && c["money"] == 100);
  EXPECT_TRUE(replacedKept) << "the game that was replaced is among the copies: " << after.dump();

  EXPECT_EQ(g.Ok("call SaveAndReload RestoreCopy 9"), false);
  EXPECT_EQ(g.State()["day"], 6) << "no such copy changes nothing";
}

// ---- export and import ------------------------------------------------------------------------

TEST(SaveTrust, AnExportedGameImportsBackAndADamagedFileChangesNothing) {
  TempDir dir;
  Game g(GameOptions{.dataDir = dir.path()});
  g.Ok("call Menu NewGame");
  g.Ok("set PlayerAttribute.money 2500");
  g.Ok("set PlayerAttribute.day 9");
  g.Ok("clock 1766491512");
  const std::string file = g.Ok("call SaveAndReload ExportData \"\"");
  // An empty path means the export failed, and LastRefusal then gives the reason.
  ASSERT_FALSE(file.empty()) << g.Ok("call SaveAndReload LastRefusal");
  EXPECT_EQ(std::filesystem::path(file).parent_path(), std::filesystem::path(dir.path()) / "exports");
  // rfind with position 0 is a starts-with test. The clock is set near midday UTC, so the local
  // date can differ by a day with the time zone; the prefix therefore stops before the last digit
  // of the day.
  EXPECT_EQ(std::filesystem::path(file).filename().string().rfind("snackstall-2025122", 0), 0u) << file;
  std::ifstream in(file);
  const json exported = json::parse(in);
  // SaveData was not called before the export, so these values come from the running game and not
  // from a stored document.
  EXPECT_EQ(exported["money"], 2500);
  EXPECT_EQ(exported["day"], 9);

  g.Ok("set PlayerAttribute.money 10");
  g.Ok("set PlayerAttribute.day 11");
  // Saved so that the store holds day 11, which lets the loop below check the stored document as
  // well as the running game.
  g.Ok("call SaveAndReload SaveData");

  // Files that are no saved game, or one the game could never have written, change nothing.
  const std::string bad = dir.path() + "/bad.json";
  // In turn: no JSON at all, JSON without the members, a complete document with an impossible
  // value, and two mebibytes of blanks.
  for (const std::string& text :
       {std::string("not json"), std::string("{}"), Edited(exported.dump(), [](json& d) { d["money"] = -1; }),
        std::string(2 << 20, ' ')}) {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // import reads it.
    std::ofstream(bad, std::ios::trunc) << text;
    EXPECT_EQ(g.Ok("call SaveAndReload ImportData " + json(bad).dump()), false);
    EXPECT_FALSE(g.Ok("call SaveAndReload LastRefusal").get<std::string>().empty());
    EXPECT_EQ(g.State()["money"], 10);
    EXPECT_EQ(Stored(g)["day"], 11);
  }
  EXPECT_EQ(g.Ok("call SaveAndReload ImportData " + json(dir.path() + "/none.json").dump()), false);

  EXPECT_EQ(g.Ok("call SaveAndReload ImportData " + json(file).dump()), true);
  EXPECT_EQ(g.State()["money"], 2500);
  EXPECT_EQ(g.State()["day"], 9);
  EXPECT_EQ(Stored(g)["money"], 2500);
  bool replacedKept = false;
  const json copyList = g.Ok("call SaveAndReload CopyList");
  for (const auto& c : copyList) replacedKept = replacedKept || c["day"] == 11;
  EXPECT_TRUE(replacedKept) << "the replaced game goes to the copies";
}

TEST(SaveTrust, AnImportStartsFromANewGameNotFromTheReplacedOne) {
  Game source;
  source.Ok("call Menu NewGame");
  source.Ok("call SaveAndReload SaveData");
  const std::string fresh = source.Ok("prefs")["data"];

  Game g;
  g.Ok("call Menu NewGame");
  g.Ok("call PlayerAttribute AddMaterial 9 40");
  g.Ok("set Event.eventPro 0");
  g.Ok("set Event.eventId 4");
  g.Ok("call Event GetBuff");
  ASSERT_EQ(g.Get("Event.eventId"), 4);
  // A plain ReloadData merges into the maps and leaves a running event alone if the document has
  // none. Without a reset first, the 40 units of material 9 and event 4 would survive into the
  // imported game.
  EXPECT_EQ(g.Ok("call SaveAndReload ReplaceGame " + json(fresh).dump()), true);
  EXPECT_EQ(g.State()["warehouse"], json::array()) << "no stock the document lacks";
  EXPECT_EQ(g.Get("Event.eventId"), 0) << "no event the document lacks";
}

}  // namespace
