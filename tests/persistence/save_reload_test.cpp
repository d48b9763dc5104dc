// Saving and restoring a running game through the console, as a player plays it: the round
// trip of every saved field, the merge rules, the save period, the debug keys, and the refusal
// of damaged documents without loss.
#include <gtest/gtest.h>

#include <filesystem>

#include "calendar/event.h"
#include "data/lists.h"
#include "data/tables.h"
#include "economy/warehouse_major.h"
#include "engine/prefs.h"
#include "persistence/save_and_reload.h"
#include "research/create.h"
#include "research/progress.h"
#include "stall/meal.h"
#include "state/player_attribute.h"
#include "support/game_fixture.h"
#include "support/scene_lookup.h"
#include "ui/menu.h"

namespace {

using nlohmann::json;
using testing_support::Game;
using testing_support::GameOptions;
using testing_support::TempDir;

using testing_support::One;

// Clicks the menu button at the end of `path`, as the player does.
void ClickButton(Game& g, const std::string& path) {
  engine::Node* found = nullptr;
  g.engine().scene().ForEachNode([&](engine::Node* n) {
    const std::string p = n->Path();
    if (!found && p.size() > path.size() && p.compare(p.size() - path.size(), path.size(), path) == 0) found = n;
  });
  ASSERT_NE(found, nullptr) << path;
  std::string err;
  EXPECT_TRUE(found->Get<engine::Button>()->Click(&err)) << err;
}

float BarTime(engine::Node* bar) {
  return bar->Get<Progress>()->time;
}

// The index of the market offer selling material `id`, or -1.
int OfferOf(Game& g, int id) {
  for (int i = 0; i < 10; ++i)
    if (g.Get("Goods[" + std::to_string(i) + "].id") == id) return i;
  return -1;
}

// Everything the saved game covers, as the running scene shows it.
json Snapshot(Game& g) {
  json s;
  s["state"] = g.State();
  auto meals = g.engine().scene().FindAll<Meal>();
  for (int i = 0; i < 5; ++i) {
    const std::string m = "Meal[" + std::to_string(i) + "].";
    json slot;
    for (const char* f : {"isLock", "isEmpty", "isUnlocking", "id", "time", "stop", "price", "cycle", "level", "name"})
      slot[f] = g.Get(m + f);
    slot["unlock"] = BarTime(meals[static_cast<size_t>(i)]->UnlockProgress);
    slot["priceText"] = g.Text(m + "Price");
    s["slots"].push_back(slot);
  }
  auto* major = One<WarehouseMajor>(g);
  s["upgrading"] = major->ifUpgrading;
  s["upgradeBar"] = BarTime(major->Progress);
  auto* create = One<Create>(g);
  s["create"] = {create->state, create->mealId, create->emptyWeight, BarTime(create->Progress)};
  s["marketTime"] = g.Get("Market.time");
  for (int i = 0; i < 10; ++i) {
    const std::string o = "Goods[" + std::to_string(i) + "].";
    s["offers"].push_back({g.Get(o + "id"), g.Get(o + "price"), g.Get(o + "name"), g.Text(o + "Name")});
  }
  s["dateTime"] = g.Get("Date.time");
  s["dayLabel"] = g.Text("Date.Day");
  auto* event = One<Event>(g);
  s["event"] = {event->eventId,
                BarTime(event->Progress),
                event->Progress->Get<Progress>()->createTime,
                event->Progress->activeSelf(),
                static_cast<float>(event->EventIcon->scale.x),
                g.Text("Event.EventIconText")};
  s["festival"] = {g.Get("CrazyThursday.buffID"), g.Get("CrazyThursday.isPlaying")};
  return s;
}

// A game played into every state the save has to carry: two slots selling, one mid-unlock,
// an expansion and a research under way, an event running and the festival joined.
void PlayAFewThingsAtOnce(Game& g) {
  g.Ok("call Menu EnterNewGamePanel");
  g.Ok("set PlayerAttribute.money 10000000");
  for (int material : {1, 5, 7}) {
    const int offer = OfferOf(g, material);
    ASSERT_GE(offer, 0) << "the first days' market offers material " << material;
    g.Ok("call Goods[" + std::to_string(offer) + "] BuyOneHundred");
  }
  g.Ok("call Meal[1] ClickAddMeal");
  g.Frame();
  g.Ok("call MealInSelect[1] Select");  // meal 15 into slot 1
  g.Ok("call Meal[2] ClickUnlock");
  g.Ok("call WarehouseMajor Upgrade");
  g.Ok("call Create CreateMeal");
  g.Ok("set Event.eventPro 0");  // no new draw: the event set here is announced
  g.Ok("set Event.eventId 3");
  g.Ok("call Event GetBuff");
  g.Ok("set CrazyThursday.buffID 2");
  g.Ok("call CrazyThursday Play");
  g.Ok("set PlayerAttribute.cookPoint 37");
  g.Ok("set PlayerAttribute.currntTurnTableTime 2");
  // Values a fresh scene would not have by chance.
  g.Ok("set PlayerAttribute.day 4");
  g.Ok("call Date Refresh");
  g.Ok("set PlayerAttribute.capacityMax 750");
  g.Ok("set PlayerAttribute.turnTableMaxTime 6");
  g.Ok("set Create.emptyWeight 35");
  g.Ok("set Create.mealId 12");
  // A price the market could draw (a saved price outside its material's range is brought
  // into it), other than the one drawn.
  const auto* offered = LoadMaterialData::getInstance()->Find(g.Get("Goods[0].id").get<int32_t>());
  ASSERT_NE(offered, nullptr);
  const auto range = data::Split(offered->priceRange, '~');
  const int32_t lo = data::ToInt(range[0]), hi = data::ToInt(range[1]);
  g.Ok("set Goods[0].price " + std::to_string(g.Get("Goods[0].price") == hi ? lo : hi));
  g.Advance(9.3f, 0.1f);
}

TEST(SaveAndReload, AFreshGameContinuesWithEveryFieldAsSaved) {
  TempDir dir;
  json saved, later;
  {
    Game a(GameOptions{.dataDir = dir.path()});
    PlayAFewThingsAtOnce(a);
    a.Ok("call SaveAndReload SaveData");
    saved = Snapshot(a);
    // The game really is in the states the test is about.
    ASSERT_EQ(saved["slots"][0]["stop"], false);
    ASSERT_EQ(saved["slots"][1]["id"], 15);
    ASSERT_EQ(saved["slots"][1]["stop"], false);
    ASSERT_EQ(saved["slots"][2]["isUnlocking"], true);
    ASSERT_GT(saved["state"]["mealsCount"][0][1].get<int>(), 0) << "slot 0 has sold";
    ASSERT_EQ(saved["upgrading"], true);
    ASSERT_EQ(saved["create"][0], 2);
    ASSERT_EQ(saved["event"][0], 3);
    ASSERT_EQ(saved["festival"], json({2, true}));
    a.Ok("set SaveAndReload.saveCycle false");  // the document stays the one just written
    a.Advance(5, 0.1f);
    later = a.Ok("state");
  }
  testing_support::ResetPlayerState();  // as a new process has it
  Game b(GameOptions{.dataDir = dir.path()});
  b.Ok("call Menu EnterContinueGamePanel");
  json restored = Snapshot(b);

  // The price map is merged into what the fresh market recorded: every saved price is back,
  // the fresh draw may add others.
  json savedPrices = saved["state"]["currentPrice"], restoredPrices = restored["state"]["currentPrice"];
  for (const auto& entry : savedPrices)
    EXPECT_NE(std::find(restoredPrices.begin(), restoredPrices.end(), entry), restoredPrices.end()) << entry;
  saved["state"].erase("currentPrice");
  restored["state"].erase("currentPrice");
  for (const auto& [key, value] : saved.items()) EXPECT_EQ(restored[key], value) << key;

  EXPECT_EQ(One<Menu>(b)->node()->scale.x, 0.0f);
  EXPECT_TRUE(One<SaveAndReload>(b)->saveCycle);
  // Continued, the stalls go on exactly as they did in the first game.
  b.Advance(5, 0.1f);
  EXPECT_EQ(b.State()["money"], later["money"]);
  EXPECT_EQ(b.State()["mealsCount"], later["mealsCount"]);
  EXPECT_EQ(b.State()["warehouse"], later["warehouse"]);
}

TEST(SaveAndReload, APlayerStartsPlaysQuitsAndContinuesWhereTheyWere) {
  TempDir dir;
  json document;
  {
    Game a(GameOptions{.debugKeys = false, .dataDir = dir.path()});
    ClickButton(a, "Menu/Buttons/NewGame");
    const int flour = OfferOf(a, 1), egg = OfferOf(a, 5), onion = OfferOf(a, 7);
    a.Ok("set PlayerAttribute.money 10000");  // more than a new game's purse, for five sales' materials
    for (int offer : {flour, egg, onion})
      for (int i = 0; i < 5; ++i) a.Ok("call Goods[" + std::to_string(offer) + "] BuyOne");  // five egg pancakes
    a.Advance(30, 0.1f);  // slot 0 sells egg pancakes; saves run every 4 seconds
    document = json::parse(a.Ok("prefs")["data"].get<std::string>());
    EXPECT_GT(document["money"].get<int>(), 0);
    EXPECT_GT(document["mealCount"][0].get<int>(), 0) << "sales were saved";
  }  // quit: nothing is saved on the way out
  Game b(GameOptions{.debugKeys = false, .dataDir = dir.path()});
  ClickButton(b, "Menu/Buttons/ContinueGame");
  const json state = b.State();
  EXPECT_EQ(state["money"], document["money"]);
  EXPECT_EQ(state["day"], document["day"]);
  EXPECT_EQ(state["mealsCount"][0][1], document["mealCount"][0]);
  json stock = json::array();
  for (size_t i = 0; i < document["warehouseId"].size(); ++i)
    stock.push_back({document["warehouseId"][i], document["warehouseCount"][i]});
  EXPECT_EQ(state["warehouse"], stock);
  EXPECT_EQ(b.Get("Meal[0].time"), document["times"][0]);
  EXPECT_EQ(b.Get("Date.time"), document["progressInDate"]);
  const int before = state["money"];
  b.Advance(20, 0.1f);
  EXPECT_GT(b.State()["money"].get<int>(), before) << "the stall sells on after continuing";
}

TEST(SaveAndReload, RestoreMergesIntoTheMapsInsteadOfReplacingThem) {
  Game g;
  g.Ok("call Menu EnterNewGamePanel");
  auto* pa = PlayerAttribute::getInstance();
  pa->warehouse.clear();
  pa->AddMaterial(5, 3);
  pa->AddMaterial(9, 2);
  g.Ok("call SaveAndReload SaveData");  // warehouse 5:3, 9:2; meals 5, 15, 20

  // Since the save: material 5 used up, 7 and 1 bought, 9 changed, a meal researched.
  pa->SpendMaterial(5, 3);
  pa->AddMaterial(7, 1);
  pa->AddMaterial(1, 4);
  pa->warehouse[9] = 11;
  pa->meals[27] = 2;
  pa->mealsCount[27] = 50;
  pa->meals[15] = 1;

  g.Ok("call SaveAndReload ReloadData");
  EXPECT_EQ(g.State()["warehouse"], json::parse("[[7,1],[9,2],[1,4],[5,3]]"))
      << "9 keeps its place with the saved count, 7 sits where 5 was freed, 5 comes back with its saved amount";
  EXPECT_EQ(g.State()["meals"], json::parse("[[5,0],[15,0],[20,0],[27,2]]"))
      << "a meal missing from the save keeps its level";
  EXPECT_EQ(g.State()["mealsCount"], json::parse("[[5,0],[15,0],[20,0],[27,50]]"));
  g.Ok("call SaveAndReload SaveData");
  json doc = json::parse(g.Ok("prefs")["data"].get<std::string>());
  EXPECT_EQ(doc["warehouseId"], json({7, 9, 1, 5})) << "the next save lists the merged order";
  EXPECT_EQ(doc["mealsId"], json({5, 15, 20, 27}));
}

TEST(SaveAndReload, ADocumentWithoutAnEventLeavesTheRunningEventAlone) {
  Game g;
  g.Ok("call Menu EnterNewGamePanel");
  g.Ok("call SaveAndReload SaveData");  // no event
  g.Ok("set Event.eventPro 0");
  g.Ok("set Event.eventId 4");
  g.Ok("call Event GetBuff");
  g.Advance(2, 0.1f);
  auto* event = One<Event>(g);
  const float elapsed = BarTime(event->Progress);
  g.Ok("call SaveAndReload ReloadData");
  EXPECT_EQ(event->eventId, 4);
  EXPECT_EQ(BarTime(event->Progress), elapsed);
  EXPECT_TRUE(event->Progress->activeSelf());
  EXPECT_EQ(event->EventIcon->scale.x, 1.0f);
}

TEST(SaveAndReload, ThePeriodRunsOnGameTimeAndOnlySavesOnceAGameIsUnderWay) {
  Game g;
  auto* save = One<SaveAndReload>(g);
  const float period = save->saveTime;
  ASSERT_GT(period, 0.5f);
  g.Advance(period + 0.05f, 0.1f);
  EXPECT_LT(save->time, 0.2f) << "the period restarts with saving off";
  EXPECT_FALSE(g.Ok("prefs").contains("data"));

  g.Ok("key S");  // the debug key saves even on the menu
  g.Frame();
  EXPECT_TRUE(g.Ok("prefs").contains("data"));
  g.Ok("prefs-delete data");

  g.Ok("call Menu EnterNewGamePanel");
  save->time = 0;
  g.engine().time().timeScale = 100;
  // At scale 100 a frame of 0.01 s is a second of game time: nothing before the period is up,
  // the save in the frame that completes it.
  const int framesBefore = static_cast<int>(period) - 1;
  for (int i = 0; i < framesBefore; ++i) g.Frame(0.01f);
  EXPECT_FALSE(g.Ok("prefs").contains("data")) << "after " << framesBefore << " s of game time";
  g.Frame(0.01f);
  g.Frame(0.01f);
  EXPECT_TRUE(g.Ok("prefs").contains("data"));
}

// The window closed, a signal or the display gone: the engine runs the game's quit hook once.
TEST(SaveAndReload, LeavingMidGameSavesItAndAtTheMenuSavesNothing) {
  {
    Game atMenu;
    EXPECT_FALSE(atMenu.engine().RunQuitHook());
    EXPECT_FALSE(atMenu.engine().prefs().HasKey("data"));
  }
  Game g;
  g.Ok("call Menu NewGame");
  g.Ok("set PlayerAttribute.money 4321");
  ASSERT_FALSE(g.engine().prefs().HasKey("data")) << "a new game starts without a saved game";
  EXPECT_TRUE(g.engine().RunQuitHook());
  ASSERT_TRUE(g.engine().prefs().HasKey("data"));
  EXPECT_EQ(json::parse(g.engine().prefs().GetString("data"))["money"], 4321);

  // A scene built anew (as after an ad) has a saver of its own: the hook finds that one.
  std::string err;
  ASSERT_TRUE(g.engine().LoadSceneNow("Main", err)) << err;
  EXPECT_FALSE(g.engine().RunQuitHook()) << "the new scene is at the menu";
  g.Ok("call Menu ContinueGame");
  g.Ok("set PlayerAttribute.money 777");
  EXPECT_TRUE(g.engine().RunQuitHook());
  EXPECT_EQ(json::parse(g.engine().prefs().GetString("data"))["money"], 777);
}

TEST(SaveAndReload, DebugKeyRRestoresAndWithoutADocumentOnlySaysSo) {
  Game g;
  g.Ok("call Menu EnterNewGamePanel");
  g.Ok("set PlayerAttribute.money 321");
  g.Ok("key R");
  g.Frame();
  EXPECT_EQ(g.State()["money"], 321);
  EXPECT_NE(g.Ok("log").dump().find("no saved game"), std::string::npos);

  g.Ok("call SaveAndReload SaveData");
  g.Ok("set PlayerAttribute.money 5");
  g.Ok("key R");
  g.Frame();
  EXPECT_EQ(g.State()["money"], 321);
}

// ---- damaged documents -------------------------------------------------------------------

std::string OnDisk(const std::string& dataDir, const std::string& key) {
  engine::Prefs disk;
  std::string err;
  EXPECT_TRUE(disk.OpenReadOnly((std::filesystem::path(dataDir) / "prefs.sqlite3").string(), err)) << err;
  return disk.GetString(key, "<absent>");
}

std::string GoodDocument() {
  Game g;
  g.Ok("call Menu EnterNewGamePanel");
  g.Ok("set PlayerAttribute.money 4242");
  g.Ok("call SaveAndReload SaveData");
  return g.Ok("prefs")["data"].get<std::string>();
}

TEST(DamagedSave, IsRefusedOnTheMenuAndLeftExactlyAsItWas) {
  const std::string good = GoodDocument();
  json wrongType = json::parse(good), shortArray = json::parse(good), unknownId = json::parse(good),
       missing = json::parse(good);
  wrongType["money"] = "lots";
  shortArray["isLocks"].erase(0);
  unknownId["mealsId"][0] = 999;
  missing.erase("eventId");
  const std::pair<const char*, std::string> cases[] = {
      {"not JSON", "this is no saved game"}, {"truncated", good.substr(0, good.size() * 2 / 3)},
      {"wrong type", wrongType.dump(4)},     {"short array", shortArray.dump(4)},
      {"unknown id", unknownId.dump(4)},     {"missing member", missing.dump(4)},
  };
  for (const auto& [what, text] : cases) {
    Game g;
    g.Ok("prefs-set data " + json(text).dump());
    g.Ok("set PlayerAttribute.money 77");
    g.Frame();
    g.Ok("call Menu EnterContinueGamePanel");
    auto* menu = One<Menu>(g);
    EXPECT_EQ(menu->node()->scale.x, 1.0f) << what << ": the player stays on the menu";
    EXPECT_FALSE(One<SaveAndReload>(g)->saveCycle) << what;
    EXPECT_EQ(g.State()["money"], 77) << what << ": nothing was restored";
    g.Advance(0.35f, 0.05f);
    EXPECT_EQ(menu->SaveNoticePanel->scale.x, 1.0f) << what;
    EXPECT_EQ(g.Text("Menu.SaveNoticeText"), ui::kSaveRefusedText) << what;
    EXPECT_EQ(menu->ContinueGamePanel->scale.x, 0.0f) << what << ": a saved game exists, it is only unreadable";
    g.Advance(10, 0.25f);
    EXPECT_EQ(g.Ok("prefs")["data"], text) << what;
    EXPECT_EQ(OnDisk(g.dataDir(), "data"), text) << what << ": byte for byte on disk";
    const std::string log = g.Ok("log").dump();
    EXPECT_NE(log.find("saved game refused"), std::string::npos) << what;

    // The notice closes, and a new game is still possible (after its confirmation).
    g.Ok("call Menu ExitSaveNoticePanel");
    g.Ok("call Menu EnterNewGamePanel");
    EXPECT_EQ(menu->node()->scale.x, 1.0f) << what;
    g.Ok("call Menu NewGame");
    EXPECT_FALSE(g.Ok("prefs").contains("data")) << what;
  }
}

TEST(DamagedSave, TheBackupOfTheLastGoodDocumentIsUsedAndThePlayerIsTold) {
  TempDir dir;
  {
    Game g(GameOptions{.dataDir = dir.path()});
    g.Ok("call Menu EnterNewGamePanel");
    g.Ok("set PlayerAttribute.money 1111");
    g.Ok("call SaveAndReload SaveData");
    g.Ok("call SaveAndReload SaveData");  // unchanged: the backup is not pushed out by a copy
    EXPECT_FALSE(g.Ok("prefs").contains("data.backup"));
    g.Ok("set PlayerAttribute.money 2222");
    g.Ok("call SaveAndReload SaveData");
    json backup = json::parse(g.Ok("prefs")["data.backup"].get<std::string>());
    EXPECT_EQ(backup["money"], 1111);
    g.Ok("prefs-set data \"{\\\"day\\\": 3\"");  // the document is damaged outside the game
  }
  Game g(GameOptions{.dataDir = dir.path()});
  g.Ok("call Menu EnterContinueGamePanel");
  EXPECT_EQ(g.State()["money"], 1111);
  EXPECT_EQ(One<Menu>(g)->node()->scale.x, 0.0f);
  EXPECT_TRUE(One<SaveAndReload>(g)->saveCycle);
  g.Advance(0.35f, 0.05f);
  EXPECT_EQ(One<Menu>(g)->SaveNoticePanel->scale.x, 1.0f);
  EXPECT_TRUE(One<Menu>(g)->SaveNoticePanel->IsDrawn()) << "the notice stays on screen over the game";
  EXPECT_EQ(g.Text("Menu.SaveNoticeText"), ui::kSaveFromBackupText);

  // The next periodic save replaces the damaged document.
  g.Advance(One<SaveAndReload>(g)->saveTime + 0.5f, 0.25f);
  json doc = json::parse(g.Ok("prefs")["data"].get<std::string>());
  EXPECT_EQ(doc["money"], 1111);
  json backup = json::parse(g.Ok("prefs")["data.backup"].get<std::string>());
  EXPECT_EQ(backup["money"], 1111) << "the damaged document never became the backup";
}

TEST(DamagedSave, AnIncompleteSceneNeitherSavesNorRestores) {
  Game g;
  g.Ok("call Menu EnterNewGamePanel");
  g.Ok("call SaveAndReload SaveData");
  const std::string before = g.Ok("prefs")["data"];
  auto* save = One<SaveAndReload>(g);
  engine::Node* offers = save->MarketContent;
  save->MarketContent = nullptr;
  g.Ok("set PlayerAttribute.money 9");
  g.Ok("call SaveAndReload SaveData");
  EXPECT_EQ(g.Ok("prefs")["data"], before) << "no half document replaces the good one";
  g.Ok("call SaveAndReload ReloadData");
  EXPECT_EQ(g.State()["money"], 9) << "nothing restored into a scene that cannot take it";
  EXPECT_NE(g.Ok("log").dump().find("ten market offers"), std::string::npos);
  save->MarketContent = offers;
}

}  // namespace
