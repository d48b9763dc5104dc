/*
 * Moves the running game into and out of one JSON document in the preference store. Both
 * directions begin with FindParts, which resolves the scene's nodes into a Parts. A save then runs
 * Capture and ToJson; a restore runs ReadDocument and, only if that succeeds, Apply, so a refused
 * document leaves the game untouched. Saving and restoring share lastGood_, the text already known
 * to pass, which spares a second parse. ReplayTimeAway belongs after a restore and before the next
 * save, because a save overwrites the time it reads.
 */
#include "persistence/save_and_reload.h"

#include <charconv>

#include "persistence/save_parts.h"

#include "calendar/date.h"
#include "calendar/event.h"
#include "calendar/sleep_controller.h"
#include "economy/market.h"
#include "economy/warehouse.h"
#include "economy/warehouse_major.h"
#include "engine/engine.h"
#include "research/create.h"
#include "research/progress.h"
#include "square/crazy_thursday.h"
#include "stall/meal.h"
#include "stall/sell.h"
#include "state/player_attribute.h"

namespace {
// An unassigned node gives a null component, so FindParts can test one pointer instead of the node
// and then its component.
template <class T>
T* On(engine::Node* node) {
  return node ? node->Get<T>() : nullptr;
}
}  // namespace

// Fills `p` with borrowed pointers into the scene. On false some of them may be null or unset, so
// callers must drop `p` and use only `why`.
bool SaveAndReload::FindParts(Parts& p, std::string& why) const {
  // Only the first failure writes `why`; later ones still return false but leave the first reason
  // standing.
  auto need = [&why](bool present, const char* what) {
    if (!present && why.empty()) why = std::string("the scene has no ") + what;
    return present;
  };
  why.clear();
  p.stockList = On<::Warehouse>(Warehouse);
  p.sell = On<::Sell>(Sell);
  p.major = On<::WarehouseMajor>(WarehouseMajor);
  p.majorBar = On<::Progress>(ProgressInWarehouse);
  p.create = On<::Create>(Create);
  p.createBar = On<::Progress>(ProgressInCreate);
  p.market = On<::Market>(Market);
  p.date = On<::Date>(Date);
  p.event = On<::Event>(Event);
  p.eventBar = On<::Progress>(ProgressInEvent);
  p.crazy = On<::CrazyThursday>(CrazyThursday);
  // The chain stops at the first missing part, so `why` names the earliest gap in this order.
  bool ok = need(p.stockList, "stock list (Warehouse)") && need(p.sell, "stall board (Sell)") &&
            need(p.major, "warehouse expansion (WarehouseMajor)") && need(p.majorBar, "expansion bar") &&
            need(p.create, "research screen (Create)") && need(p.createBar, "research bar") &&
            need(p.market, "market (Market)") && need(p.date, "day clock (Date)") && need(p.event, "event (Event)") &&
            need(p.eventBar, "event bar") && need(EventIcon, "event icon") && need(p.crazy, "festival (CrazyThursday)");
  // `&=` does not short-circuit, so this runs even after a failure above; the reason already in
  // `why` survives. The count is checked before the loop so that child(i) stays in range, and
  // children beyond the fifth are ignored.
  ok &= need(MealContent && MealContent->childCount() >= persistence::kSlots, "five stall slots");
  for (size_t i = 0; ok && i < persistence::kSlots; ++i) {
    p.slots[i] = On<::Meal>(MealContent->child(i));
    // The slot is tested before its UnlockProgress is read; a null slot gives a null bar, and the
    // line below reports both cases as one.
    p.unlockBars[i] = p.slots[i] ? On<::Progress>(p.slots[i]->UnlockProgress) : nullptr;
    ok &= need(p.slots[i] && p.unlockBars[i], "stall slot with an unlock bar");
  }
  ok &= need(MarketContent && MarketContent->childCount() >= persistence::kOffers, "ten market offers");
  for (size_t i = 0; ok && i < persistence::kOffers; ++i) {
    p.offers[i] = On<::Goods>(MarketContent->child(i));
    ok &= need(p.offers[i], "market offer (Goods)");
  }
  return ok;
}

// Appends to the lists of `d` without clearing them, so `d` must be freshly made: a reused one
// would hold its old entries as well. Changes nothing in the game.
void SaveAndReload::Capture(const Parts& p, Data& d) const {
  const PlayerAttribute* pa = PlayerAttribute::getInstance();
  d.day = pa->day;
  d.money = pa->money;
  d.cookPoint = pa->cookPoint;
  d.capacityMax = pa->capacityMax;
  d.currntTurnTableTime = pa->currntTurnTableTime;
  d.turnTableMaxTime = pa->turnTableMaxTime;
  // Both lists grow in the same pass, so index i pairs them: a warehouse holding 7 of id 3 and 2
  // of id 5 gives ids [3, 5] and counts [7, 2]. Apply relies on this pairing.
  for (auto [id, count] : pa->warehouse) {
    d.warehouseId.push_back(id);
    d.warehouseCount.push_back(count);
  }
  for (auto [id, price] : pa->currentPrice) {
    d.currentId.push_back(id);
    d.currentPrice.push_back(price);
  }
  for (auto [id, level] : pa->meals) {
    d.mealsId.push_back(id);
    d.mealsLevel.push_back(level);
    // A meal with no sales entry is written as 0 rather than skipped, which keeps mealCount as
    // long as mealsId.
    const int32_t* sold = pa->mealsCount.find(id);
    d.mealCount.push_back(sold ? *sold : 0);
  }
  for (size_t i = 0; i < persistence::kSlots; ++i) {
    const ::Meal* slot = p.slots[i];
    d.isLocks[i] = slot->isLock;
    d.isEmptys[i] = slot->isEmpty;
    d.isUnlockings[i] = slot->isUnlocking;
    d.unlockProgresses[i] = p.unlockBars[i]->time;
    d.ids[i] = slot->id;
    d.times[i] = slot->time;
    d.stops[i] = slot->stop;
  }
  d.progressInWarehouse = p.majorBar->time;
  d.ifUpgrading = p.major->ifUpgrading;
  d.stateInCreate = p.create->state;
  d.progressInCreate = p.createBar->time;
  d.mealId = p.create->mealId;
  d.emptyWeight = p.create->emptyWeight;
  for (size_t i = 0; i < persistence::kOffers; ++i) {
    d.mealIdsInMarket[i] = p.offers[i]->id;
    d.mealPricesInMarket[i] = p.offers[i]->price;
  }
  d.progressInMarket = p.market->time;
  d.progressInDate = p.date->time;
  d.eventId = p.event->eventId;
  d.progressInEvent = p.eventBar->time;
  // The event bar's full length is saved with its progress. The other bars save progress alone,
  // and Apply leaves their createTime as the scene has it.
  d.duration = p.eventBar->createTime;
  d.crazyBuffId = p.crazy->buffID;
  d.isPlaying = p.crazy->isPlaying;
}

// Writes without checking anything: `p` must come from a successful FindParts and `d` from a
// successful ReadDocument. The loops below take their length from the id list and index its
// partner with the same i, so a shorter partner would be read past its end.
void SaveAndReload::Apply(const Parts& p, const Data& d) {
  PlayerAttribute* pa = PlayerAttribute::getInstance();
  engine().log().Info(std::to_string(d.day));
  pa->day = d.day;
  pa->money = d.money;
  pa->cookPoint = d.cookPoint;
  pa->capacityMax = d.capacityMax;
  pa->currntTurnTableTime = d.currntTurnTableTime;
  pa->turnTableMaxTime = d.turnTableMaxTime;
  // Merged, never emptied first: what the document lacks keeps its value and its place.
  for (size_t i = 0; i < d.warehouseId.size(); ++i) pa->warehouse[d.warehouseId[i]] = d.warehouseCount[i];
  for (size_t i = 0; i < d.currentId.size(); ++i) pa->currentPrice[d.currentId[i]] = d.currentPrice[i];
  for (size_t i = 0; i < d.mealsId.size(); ++i) {
    pa->meals[d.mealsId[i]] = d.mealsLevel[i];
    pa->mealsCount[d.mealsId[i]] = d.mealCount[i];
  }
  // Comes after the maps are filled, so that the list refreshes against the restored stock.
  p.stockList->Refresh();

  // No event in the document leaves a running one alone.
  if (d.eventId != 0) {
    p.event->eventId = d.eventId;
    p.event->RefreshIcon();
    EventIcon->scale = {1, 1, 1};
    ProgressInEvent->SetActive(true);
    // Length and progress are both set before the refresh, so the bar is never refreshed with one
    // event's length and another's progress.
    p.eventBar->createTime = d.duration;
    p.eventBar->time = d.progressInEvent;
    p.eventBar->Refresh();
  }

  p.crazy->buffID = d.crazyBuffId;
  p.crazy->isPlaying = d.isPlaying;

  for (size_t k = 0; k < persistence::kSlots; ++k) {
    ::Meal* slot = p.slots[k];
    slot->isLock = d.isLocks[k];
    slot->isEmpty = d.isEmptys[k];
    slot->isUnlocking = d.isUnlockings[k];
    p.unlockBars[k]->time = d.unlockProgresses[k];
    p.unlockBars[k]->Refresh();
    slot->id = d.ids[k];
    slot->time = d.times[k];
    slot->stop = d.stops[k];
    // Refreshed only once all the slot's fields are in place; a call further up would work from a
    // mix of the old slot and the restored one.
    slot->RefreshData();
    slot->RefreshView();
  }
  // Runs after the loop because it concerns the whole board: by now all five slots hold restored
  // values.
  p.sell->RefreshAllMealAttribute();

  p.major->ifUpgrading = d.ifUpgrading;
  p.majorBar->time = d.progressInWarehouse;
  p.majorBar->Refresh();

  p.create->state = d.stateInCreate;
  p.createBar->time = d.progressInCreate;
  p.createBar->Refresh();
  p.create->mealId = d.mealId;
  p.create->emptyWeight = d.emptyWeight;
  // Panels that sleep while idle follow what was restored from the next frame on.
  p.create->Wake();
  p.major->Wake();

  p.market->time = d.progressInMarket;
  for (size_t i = 0; i < persistence::kOffers; ++i) {
    p.offers[i]->id = d.mealIdsInMarket[i];
    p.offers[i]->price = d.mealPricesInMarket[i];
    // Init follows the id and price so that each offer is set up from the restored pair.
    p.offers[i]->Init();
  }

  p.date->time = d.progressInDate;
  p.date->Refresh();
}

// The timer restarts from 0 and drops any overshoot: at 3.9 with a dt of 0.3 it reaches 4.2,
// passes a saveTime of 4, and starts again at 0, not 0.2. With saveCycle off it keeps turning but
// writes nothing.
void SaveAndReload::Update(float dt) {
  time += dt;
  if (time >= saveTime) {
    if (saveCycle) SaveData();
    time = 0;
  }
  auto& input = engine().input();
  // Both keys act whether or not saveCycle is on. Pressed in the same frame, the reload goes first
  // and the save then writes whatever state it left.
  if (input.GetKeyDown('R')) ReloadData();
  if (input.GetKeyDown('S')) SaveData();
}

// Looks only for the keys, not at what they hold, so Reload can still end in Refused after this
// returned true.
bool SaveAndReload::HasSavedGame(const engine::Prefs& prefs) {
  return prefs.HasKey(kDataKey) || prefs.HasKey(kBackupKey);
}

// The limits come from the scene, not the document, so a timer saved under a longer period is
// judged by the current one. The event bar has no entry, as its length travels in the document.
SaveAndReload::Data::Limits SaveAndReload::LimitsOf(const Parts& p) const {
  Data::Limits l;
  for (size_t k = 0; k < persistence::kSlots; ++k) l.unlockDuration[k] = p.unlockBars[k]->createTime;
  l.expansionDuration = p.majorBar->createTime;
  l.researchDuration = p.createBar->createTime;
  l.marketRefresh = p.market->refreshTime;
  l.dayLength = p.date->refreshTime;
  return l;
}

// Builds the result in a local and moves it out at the end, so `out` is untouched on failure.
// Values that Clamp can bring into range do not fail the document; they are corrected and logged.
bool SaveAndReload::ReadDocument(const std::string& text, const Parts& parts, Data& out, std::string& why) const {
  Data d;
  if (!Data::Parse(text, d, why)) return false;
  std::vector<std::string> notes;
  d.Clamp(LimitsOf(parts), notes);
  for (const auto& n : notes) engine().log().Error("saved game: " + n);
  out = std::move(d);
  return true;
}

bool SaveAndReload::IsGood(const std::string& text) const {
  // lastGood_ starts out empty and is emptied again by ClearData, so without the second test an
  // empty text would count as good.
  if (text == lastGood_ && !text.empty()) return true;
  Parts parts;
  Data ignored;
  std::string why;
  // The clamps need the scene's limits, so a scene with a missing part makes the answer false even
  // for a sound text.
  return FindParts(parts, why) && ReadDocument(text, parts, ignored, why);
}

// The order matters: the stored document is read and perhaps moved to the backup before the new
// text overwrites it, and the copy is made before `text` is moved away. A missing scene part ends
// the save before anything is written.
void SaveAndReload::SaveData() {
  Parts parts;
  std::string why;
  if (!FindParts(parts, why)) {
    engine().log().Error("save skipped, the last saved game is kept: " + why);
    return;
  }
  Data d;
  Capture(parts, d);
  std::string text = d.ToJson();
  // The running game is always written, so no progress is lost; but only a document that
  // passes the check a continue applies may become the backup or a daily copy.
  Data check;
  const bool good = Data::Parse(text, check, why);
  if (!good) engine().log().Error("the running game does not pass the check of a saved game: " + why);

  auto& prefs = engine().prefs();
  // The document about to be replaced becomes the backup, if it is a good one and not the
  // same as the new one (an unchanged game would otherwise push the real backup out).
  if (prefs.HasKey(kDataKey)) {
    std::string previous = prefs.GetString(kDataKey);
    // With A stored and B new, A becomes the backup and B the document. Saving B again changes
    // neither. A stored text that fails the check is overwritten without reaching the backup.
    if (previous != text && IsGood(previous)) prefs.SetString(kBackupKey, previous);
  }
  prefs.SetString(kDataKey, text);
  // ReplayTimeAway later measures the absence from this second, so it has to be renewed with every
  // document written.
  prefs.SetString(kSavedAtKey, std::to_string(engine().clock().NowUnixSeconds()));
  prefs.SetInt(kResearchPaidKey, parts.create->resultPaid() ? 1 : 0);
  if (good) {
    KeepCopy(text, check, GameId());
    // Skipped for a document that failed the check, so the next save finds it differs from
    // lastGood_, parses it and keeps it out of the backup.
    lastGood_ = std::move(text);
  }
  // The disk's part goes to the store's own thread: a save costs this frame only the document.
  prefs.SaveInBackground(kNotWritten);
}

// Tries the document, then the backup, and calls Apply at most once. The refused document stays in
// the store; the next save replaces it.
SaveAndReload::ReloadResult SaveAndReload::Reload(std::string* whyOut) {
  std::string why;
  auto& prefs = engine().prefs();
  auto& log = engine().log();
  // Every return goes through here so that the caller gets the reason. After RestoredFromBackup it
  // tells why the main document was not used.
  auto result = [&](ReloadResult r) {
    if (whyOut) *whyOut = why;
    return r;
  };
  if (!HasSavedGame(prefs)) {
    why = "no saved game to restore";
    log.Info(why);
    return result(ReloadResult::NoDocument);
  }
  Parts parts;
  // Checked before any document is read, because Apply writes through these pointers without
  // testing them.
  if (!FindParts(parts, why)) {
    log.Error("restore refused, nothing changed: " + why);
    return result(ReloadResult::Refused);
  }
  Data d;
  if (prefs.HasKey(kDataKey)) {
    std::string text = prefs.GetString(kDataKey);
    if (ReadDocument(text, parts, d, why)) {
      Apply(parts, d);
      // Kept beside the document it belongs to; the backup has none, so a result restored from
      // it pays when shown, as before the flag was kept.
      parts.create->SetResultPaid(prefs.HasKey(kResearchPaidKey) && prefs.GetInt(kResearchPaidKey) == 1);
      // Keeps the text exactly as stored, before any clamping, so the next save recognises it as
      // the previous document and need not parse it.
      lastGood_ = std::move(text);
      return result(ReloadResult::Restored);
    }
    log.Error("saved game refused, left as it is: " + why);
  } else {
    why = "the saved game is gone";
    log.Error(why + "; its backup is still there");
  }
  if (prefs.HasKey(kBackupKey)) {
    std::string backup = prefs.GetString(kBackupKey);
    // A separate reason, so that `whyOut` still reports the main document's problem when the
    // backup fails as well.
    std::string backupWhy;
    if (ReadDocument(backup, parts, d, backupWhy)) {
      Apply(parts, d);
      parts.create->SetResultPaid(false);
      lastGood_ = std::move(backup);
      log.Info("restored the backup of the saved game instead");
      return result(ReloadResult::RestoredFromBackup);
    }
    log.Error("the backup was refused too: " + backupWhy);
  }
  return result(ReloadResult::Refused);
}

void SaveAndReload::ReplayTimeAway() {
  auto& prefs = engine().prefs();
  if (!prefs.HasKey(kSavedAtKey)) return;
  const std::string text = prefs.GetString(kSavedAtKey);
  int64_t savedAt = 0;
  const char* end = text.data() + text.size();
  const auto [at, ec] = std::from_chars(text.data(), end, savedAt);
  // The whole text must be one number: "1200s" yields 1200 but stops at the "s", so it is refused.
  // A value too large for 64 bits is refused through `ec`.
  if (ec != std::errc() || at != end || text.empty()) {
    engine().log().Error("the saved game's time \"" + text + "\" is not a number of seconds; nothing replayed");
    return;
  }
  const int64_t now = engine().clock().NowUnixSeconds();
  if (now <= savedAt) return;  // a clock set back has no absence to replay
  auto idle = engine().scene().FindAll<SleepController>();
  if (idle.empty()) {
    engine().log().Error("no idle mode in the scene; the time away is not replayed");
    return;
  }
  // Only the first controller found replays the absence; a second one would make the same time
  // count twice.
  idle.front()->ReplayAbsence(savedAt, now);
}

// Drops the outcome, which Reload has already logged; callers that must react to it use Reload.
void SaveAndReload::ReloadData() {
  Reload();
}

// Leaves the running game and saveCycle alone, so with saveCycle on the next periodic save writes
// a document again.
void SaveAndReload::ClearData() {
  auto& prefs = engine().prefs();
  prefs.DeleteKey(kDataKey);
  // The backup belongs to the game being replaced; keeping it would bring that game back. Its
  // daily copies stay, for the settings to restore: a new game started by mistake is undone.
  prefs.DeleteKey(kBackupKey);
  prefs.DeleteKey(kSavedAtKey);
  prefs.DeleteKey(kResearchPaidKey);
  // KeepCopy matches copies by game and day, so under a new id day 1 of the new game does not take
  // the place of the old game's day 1 as a match. Once all the places are full, the oldest copy
  // still gives way.
  prefs.SetString(kGameKey, NewGameId());
  lastGood_.clear();
  prefs.SaveInBackground("the saved game could not be deleted from storage");
}

void SaveAndReload::InitData() {
  ClearData();
  PlayerAttribute::getInstance()->InitAttribute();
  // The day clock has been running behind the menu: a new game starts at the beginning of its
  // Monday, with labels that say so, not on whatever day the menu had reached.
  if (auto* date = On<::Date>(Date)) {
    // A scene without a day clock just skips this step, whereas FindParts would refuse it.
    date->time = 0;
    date->Refresh();
    date->RefreshProgress();
  }
}

// The names are plain strings, separate from the member pointers: renaming a member in C++ leaves
// its registered name unchanged until the string is edited too.
void SaveAndReload::Reflect(engine::TypeBuilder<SaveAndReload>& t) {
  t.field("time", &SaveAndReload::time)
      .field("saveTime", &SaveAndReload::saveTime)
      .field("saveCycle", &SaveAndReload::saveCycle)
      .field("Warehouse", &SaveAndReload::Warehouse)
      .field("MealContent", &SaveAndReload::MealContent)
      .field("Sell", &SaveAndReload::Sell)
      .field("WarehouseMajor", &SaveAndReload::WarehouseMajor)
      .field("ProgressInWarehouse", &SaveAndReload::ProgressInWarehouse)
      .field("Create", &SaveAndReload::Create)
      .field("ProgressInCreate", &SaveAndReload::ProgressInCreate)
      .field("Market", &SaveAndReload::Market)
      .field("MarketContent", &SaveAndReload::MarketContent)
      .field("Date", &SaveAndReload::Date)
      .field("Event", &SaveAndReload::Event)
      .field("ProgressInEvent", &SaveAndReload::ProgressInEvent)
      .field("EventIcon", &SaveAndReload::EventIcon)
      .field("CrazyThursday", &SaveAndReload::CrazyThursday)
      .op("SaveData", &SaveAndReload::SaveData)
      .op("ReloadData", &SaveAndReload::ReloadData)
      .op("ClearData", &SaveAndReload::ClearData)
      .op("InitData", &SaveAndReload::InitData)
      .op("CurrentDocument", &SaveAndReload::CurrentDocument)
      .op("ReplaceGame", &SaveAndReload::ReplaceGame)
      .op("RestoreCopy", &SaveAndReload::RestoreCopy)
      .op("ExportData", &SaveAndReload::ExportData)
      .op("ImportData", &SaveAndReload::ImportData)
      .op("CopyList", &SaveAndReload::CopyList)
      .op("LastRefusal", &SaveAndReload::LastRefusal);
}
