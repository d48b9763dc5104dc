/*
 * Runs the market screen: a timer draws a fresh set of priced materials, and an offer lets the
 * player buy units of its material. Market::Refresh draws ids without repeats, filters them
 * through ShownOffers and then KeepOneMealCookable, and copies one Goods per remaining id, handing
 * it an id and a price. Goods draws its count and buttons from the shared PlayerAttribute, then
 * sleeps until the state moves. A purchase tests money and room, changes PlayerAttribute and
 * refreshes the stock list.
 */
#include "economy/market.h"

#include <algorithm>
#include <cmath>

#include "data/lists.h"
#include "data/tables.h"
#include "economy/price_colour.h"
#include "economy/warehouse.h"
#include "engine/engine.h"
#include "engine/numbers.h"
#include "engine/ui.h"
#include "state/player_attribute.h"
#include "ui/feedback.h"
#include "ui/pictures.h"
#include "ui/tips.h"

namespace economy {

namespace {
bool IsStarter(int32_t id) {
  return std::find(std::begin(kStarterMaterials), std::end(kStarterMaterials), id) != std::end(kStarterMaterials);
}
}  // namespace

// With showCount 4 on day 1, a draw of {1, 2, 3, 4} grows to {1, 2, 3, 4, 7, 5}; two entries must
// go, 1 is passed over, 2 and 3 are dropped, and {1, 4, 7, 5} is shown.
std::vector<int32_t> ShownOffers(std::vector<int32_t> drawn, int32_t day, int32_t showCount) {
  const bool earlyDay = day <= kStarterDays;
  if (earlyDay)
    for (int32_t id : kStarterMaterials)
      if (std::find(drawn.begin(), drawn.end(), id) == drawn.end()) drawn.push_back(id);

  // A negative count is treated as 0; cast to size_t unclamped it would become a huge limit and
  // nothing would be dropped.
  const size_t keep = static_cast<size_t>(std::max(showCount, 0));
  if (drawn.size() <= keep) return drawn;
  size_t toDrop = drawn.size() - keep;

  // Dropping the first-drawn entries is the rule; on the early days a starter material the draw
  // brought is passed over, as long as enough ordinary entries are there to drop instead.
  const size_t ordinary =
      static_cast<size_t>(std::count_if(drawn.begin(), drawn.end(), [](int32_t id) { return !IsStarter(id); }));
  // With showCount 2 and a draw of {2, 3}, three of {2, 3, 7, 1, 5} must go but only two are
  // ordinary, so protection is off and {1, 5} remains. Protecting starters there would leave more
  // than showCount entries.
  const bool protectStarters = earlyDay && ordinary >= toDrop;
  std::vector<int32_t> shown;
  shown.reserve(keep);
  for (int32_t id : drawn) {
    if (toDrop > 0 && !(protectStarters && IsStarter(id))) {
      --toDrop;
      continue;
    }
    shown.push_back(id);
  }
  return shown;
}

// Keeps the length of the list, provided neither list repeats an id. Offers {2, 3, 4, 8} with
// meals {2, 9} and {3, 9, 6} pick the first meal, which lacks only 9; 3 is the earliest offer it
// does not use, so the result is {2, 4, 8, 9}.
std::vector<int32_t> KeepOneMealCookable(std::vector<int32_t> shown,
                                         const std::vector<std::vector<int32_t>>& ownedMeals) {
  auto offered = [&](int32_t id) { return std::find(shown.begin(), shown.end(), id) != shown.end(); };
  const std::vector<int32_t>* pick = nullptr;
  size_t fewest = SIZE_MAX;
  for (const auto& materials : ownedMeals) {
    // A meal without materials would count as cookable and end the search. One larger than the
    // list could not fit, and the size test also guarantees enough unused offers to drop below.
    if (materials.empty() || materials.size() > shown.size()) continue;
    const auto missing = static_cast<size_t>(
        std::count_if(materials.begin(), materials.end(), [&](int32_t id) { return !offered(id); }));
    if (missing == 0) return shown;
    // The strict comparison leaves a tie with the meal met first.
    if (missing < fewest) {
      fewest = missing;
      pick = &materials;
    }
  }
  if (!pick) return shown;
  const std::vector<int32_t>& need = *pick;
  auto used = [&](int32_t id) { return std::find(need.begin(), need.end(), id) != need.end(); };
  size_t toDrop = fewest;
  std::vector<int32_t> kept;
  kept.reserve(shown.size());
  for (int32_t id : shown) {
    if (toDrop > 0 && !used(id)) {
      --toDrop;
      continue;
    }
    kept.push_back(id);
  }
  for (int32_t id : need)
    if (std::find(kept.begin(), kept.end(), id) == kept.end()) kept.push_back(id);
  return kept;
}

}  // namespace economy

namespace {
using engine::SetText;

// The distinct materials of each owned meal, in the order the meals were gained.
std::vector<std::vector<int32_t>> OwnedMealMaterials(const PlayerAttribute& player) {
  std::vector<std::vector<int32_t>> out;
  const LoadMealData* meals = LoadMealData::getInstance();
  for (auto [id, level] : player.meals) {
    const auto* rec = meals->Find(id);
    // A meal whose id has no record is left out and cannot be picked.
    if (!rec) continue;
    std::vector<int32_t> materials;
    // A repeated material is taken once; counted twice as missing, it would cost two offers and be
    // appended only once, shortening the list.
    for (const data::Pair& p : data::Pairs(rec->spend))
      if (std::find(materials.begin(), materials.end(), p.first) == materials.end()) materials.push_back(p.first);
    out.push_back(std::move(materials));
  }
  return out;
}
}  // namespace

// ---- Market -----------------------------------------------------------------------------------

void Market::OnCreate() {
  _loadMaterialData = LoadMaterialData::getInstance();
  _playerAttribute = PlayerAttribute::getInstance();
  Refresh();
}

// The progress is drawn before the timer is reset, so the redraw frame still shows a full bar.
// Resetting to 0 discards any overshoot instead of carrying it into the next round.
void Market::Update(float dt) {
  time += dt;
  RefreshProgress();
  if (time >= refreshTime) {
    time = 0;
    Refresh();
  }
}

void Market::RefreshProgress() {
  // Whole seconds, rounded up: the redraw comes when the count would show 0.
  const float left = std::max(0.0f, refreshTime - time);
  // With 2.1 seconds left the label reads 3, with 0.4 it reads 1.
  const auto seconds = static_cast<int64_t>(std::ceil(left));
  const engine::Label* label = engine::LabelOf(Countdown);  // the one SetText writes
  // shownSeconds_ starts at -1, which the clamped count never equals, so the first call writes the
  // label. Comparing the text as well restores a label that something else has changed.
  if (seconds != shownSeconds_ || (label && label->text != shownCountdown_)) {
    shownSeconds_ = seconds;
    shownCountdown_ = std::to_string(seconds) + "秒";
    SetText(Countdown, shownCountdown_);
  }
  if (!Full) return;
  if (auto* img = fullBar_.On(engine().scene(), Full)) img->fillAmount = refreshTime > 0 ? time / refreshTime : 1.0f;
}

// Replaces the whole set of offers. It leaves the timer alone, so a call from outside Update does
// not postpone the next timed redraw.
void Market::Refresh() {
  if (!_loadMaterialData) _loadMaterialData = LoadMaterialData::getInstance();
  if (!_playerAttribute) _playerAttribute = PlayerAttribute::getInstance();
  if (!Content || !GoodsTemplate) {
    engine().log().Error("Market: no offer container or offer template");
    return;
  }
  auto& scene = engine().scene();
  auto& random = engine().random();
  scene.DestroyChildren(Content);
  if (auto* flash = RedrawFlash ? RedrawFlash->Get<ui::Flash>() : nullptr) flash->Play();

  std::vector<int32_t> candidates = _loadMaterialData->dbDictionary.keys();
  size_t draws = static_cast<size_t>(std::max(showMaterialCount, 0));
  // Without this limit the loop below would go on drawing from an empty pool.
  if (draws > candidates.size()) {
    engine().log().Error("Market: " + std::to_string(showMaterialCount) + " offers wanted but only " +
                         std::to_string(candidates.size()) + " materials exist");
    draws = candidates.size();
  }
  std::vector<int32_t> drawn;
  // Leaves room for the three starters that ShownOffers may append.
  drawn.reserve(draws + 3);
  for (size_t i = 0; i < draws; ++i) {
    const int32_t k = random.Range(0, static_cast<int32_t>(candidates.size()));
    drawn.push_back(candidates[static_cast<size_t>(k)]);
    // Removing the drawn id keeps it from coming up twice. The order of drawn matters too, since
    // both filters drop the earliest entries first.
    candidates.erase(candidates.begin() + k);
  }

  // The meal filter runs last, so nothing after it can take away a material it has just added.
  const std::vector<int32_t> shown =
      economy::KeepOneMealCookable(economy::ShownOffers(std::move(drawn), _playerAttribute->day, showMaterialCount),
                                   OwnedMealMaterials(*_playerAttribute));
  for (int32_t id : shown) {
    const auto* record = _loadMaterialData->Find(id);
    if (!record) continue;  // Find has logged the missing id; an offer of nothing is no offer
    engine::Node* offer = scene.Copy(GoodsTemplate, Content);
    auto* goods = offer->Get<Goods>();
    if (!goods) {
      engine().log().Error("Market: the offer template carries no Goods");
      continue;
    }
    // A range of "3~8" gives prices from 3 to 8, both included. A single bound is a fixed price,
    // and with no bounds at all the record's standard price is used.
    const std::vector<std::string> bounds = data::Split(record->priceRange, '~');
    const int32_t lo = bounds.empty() ? record->price : data::ToInt(bounds[0]);
    const int32_t hi = bounds.size() < 2 ? lo : data::ToInt(bounds[1]);
    // The upper bound of Range is exclusive, hence hi plus 1; a plain + would overflow for the
    // largest int32_t.
    const int32_t price = random.Range(lo, engine::SatAdd(hi, 1));
    goods->id = id;
    goods->price = price;
    // WarehouseMajor reads the current price as the price at which stored units sell back, so a
    // redraw can also change what the player's stock is worth.
    _playerAttribute->RecordCurrentPrice(id, price);
  }
}

void Market::Reflect(engine::TypeBuilder<Market>& t) {
  t.field("Content", &Market::Content)
      .field("GoodsTemplate", &Market::GoodsTemplate)
      .field("showMaterialCount", &Market::showMaterialCount)
      .field("time", &Market::time)
      .field("refreshTime", &Market::refreshTime)
      .field("Full", &Market::Full)
      .field("Countdown", &Market::Countdown)
      .field("RedrawFlash", &Market::RedrawFlash)
      .op("Refresh", &Market::Refresh)
      .op("RefreshProgress", &Market::RefreshProgress);
}

// ---- Goods ------------------------------------------------------------------------------------

void Goods::OnStart() {
  _playerAttribute = PlayerAttribute::getInstance();
  _loadMaterialData = LoadMaterialData::getInstance();
  auto& scene = engine().scene();
  Warehouse = scene.FindWithTag("Warehouse");
  Tips = scene.FindWithTag("Tips");
  Init();
}

void Goods::Update(float) {
  Refresh();
  // Asleep until the money, the room or the stock move, the offer is given a material and price
  // (a redraw makes new offers, a restore calls Init) or the console reaches it.
  Sleep(Until::StateChange);
}

// Called at start and again when an offer is given another material or price. Waking it makes the
// next Update recheck the buttons against the new price. An id without a record leaves the
// previous name, picture and labels in place.
void Goods::Init() {
  Wake();
  // A restore may write into an offer copied earlier in the same frame, before its start step.
  if (!_loadMaterialData) _loadMaterialData = LoadMaterialData::getInstance();
  if (!_playerAttribute) _playerAttribute = PlayerAttribute::getInstance();
  const auto* record = _loadMaterialData->Find(id);
  if (!record) return;
  name = record->name;
  standardPrice = record->price;
  economy::ShowPricedMaterial(Name, Price, name, price, standardPrice);
  SetText(StandardPrice, std::to_string(standardPrice));
  ui::SetPicture(Picture, PictureTable::getInstance()->Material(id));
}

// Compares a snapshot of all its inputs with the last one drawn and returns early when nothing
// differs. The button nodes are part of the snapshot, so assigning another button also forces a
// redraw.
void Goods::Refresh() {
  if (!_playerAttribute) _playerAttribute = PlayerAttribute::getInstance();
  const PlayerAttribute& pa = *_playerAttribute;  // read only: the stock's version stays put
  // No entry in the warehouse means none stored, shown as 0.
  const int32_t* have = pa.warehouse.find(id);
  const Shown now{have ? *have : 0, pa.money,       price,
                  pa.StoredUnits(), pa.capacityMax, {BuyOneButton, BuyTenButton, BuyOneHundredButton}};
  const engine::Label* haveLabel = haveLabel_.On(engine().scene(), Have);
  if (haveShown_ && now == shown_ && (!haveLabel || haveLabel->text == shownHave_)) return;
  shown_ = now;
  shownHave_ = std::to_string(now.have);
  haveShown_ = true;
  SetText(Have, shownHave_);
  // The same tests as a purchase: money first, then room.
  auto can = [&](int32_t count) {
    // Widened before multiplying: a price of 30,000,000 times 100 does not fit in 32 bits.
    return _playerAttribute->money >= static_cast<int64_t>(price) * count &&
           _playerAttribute->ifEnoughCapacityInWarehouse(count);
  };
  // The buttons are judged separately: at price 30 with 250 money, one unit is affordable while
  // ten, at 300, are not.
  ui::SetAvailable(BuyOneButton, can(1));
  ui::SetAvailable(BuyTenButton, can(10));
  ui::SetAvailable(BuyOneHundredButton, can(100));
}

void Goods::BuyOne() {
  Buy(1);
}
void Goods::BuyTen() {
  Buy(10);
}
void Goods::BuyOneHundred() {
  Buy(100);
}

// All or nothing: both tests come before the first change, so a refused purchase leaves money and
// stock untouched, and a count that does not fit is not cut down to one that does.
void Goods::Buy(int32_t count) {
  if (!_playerAttribute) _playerAttribute = PlayerAttribute::getInstance();
  const int64_t cost = static_cast<int64_t>(price) * count;
  // Money is tested first: a player short of both hears about the money.
  if (_playerAttribute->money < cost) {
    ShowTip("资金不足");
    return;
  }
  if (!_playerAttribute->ifEnoughCapacityInWarehouse(count)) {
    ShowTip("仓库容量不足");
    return;
  }
  _playerAttribute->AddMaterial(id, count);
  _playerAttribute->AddMoney(-cost, MoneyKind::Market);
  if (auto* figures = BoughtFigures ? BoughtFigures->Get<ui::RisingFigures>() : nullptr) figures->Add(count);
  if (!Warehouse) Warehouse = engine().scene().FindWithTag("Warehouse");
  // The stock list has to be told, as it does not poll. This offer's own count follows when the
  // state change wakes it.
  if (auto* stock = Warehouse ? Warehouse->Get<::Warehouse>() : nullptr)
    stock->Refresh();
  else
    engine().log().Error("Goods: no stock list tagged Warehouse");
}

// Without a tips node the text goes to the log, so the reason for a refusal is not lost.
void Goods::ShowTip(const std::string& text) {
  if (!Tips) Tips = engine().scene().FindWithTag("Tips");
  if (auto* tips = Tips ? Tips->Get<::Tips>() : nullptr)
    tips->ShowTips(text);
  else
    engine().log().Error("Goods: no floating tips tagged Tips for \"" + text + "\"");
}

// The cached pointers and the last drawn state are not registered; the methods fetch or rebuild
// them when needed.
void Goods::Reflect(engine::TypeBuilder<Goods>& t) {
  t.field("id", &Goods::id)
      .field("Name", &Goods::Name)
      .field("Price", &Goods::Price)
      .field("Have", &Goods::Have)
      .field("price", &Goods::price)
      .field("standardPrice", &Goods::standardPrice)
      .field("name", &Goods::name)
      .field("Warehouse", &Goods::Warehouse)
      .field("Tips", &Goods::Tips)
      .field("Picture", &Goods::Picture)
      .field("StandardPrice", &Goods::StandardPrice)
      .field("BuyOneButton", &Goods::BuyOneButton)
      .field("BuyTenButton", &Goods::BuyTenButton)
      .field("BuyOneHundredButton", &Goods::BuyOneHundredButton)
      .field("BoughtFigures", &Goods::BoughtFigures)
      .op("Init", &Goods::Init)
      .op("Refresh", &Goods::Refresh)
      .op("BuyOne", &Goods::BuyOne)
      .op("BuyTen", &Goods::BuyTen)
      .op("BuyOneHundred", &Goods::BuyOneHundred);
}
