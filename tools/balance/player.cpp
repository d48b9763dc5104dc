#include "balance/player.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <set>

#include "calendar/date.h"
#include "calendar/event.h"
#include "data/lists.h"
#include "data/tables.h"
#include "economy/market.h"
#include "economy/material_in_warehouse.h"
#include "economy/warehouse_major.h"
#include "engine/console.h"
#include "research/create.h"
#include "research/progress.h"
#include "scene/main_scene.h"
#include "square/crazy_thursday.h"
#include "square/turntable.h"
#include "stall/meal.h"
#include "stall/sell.h"
#include "state/player_attribute.h"

namespace balance {

namespace {

// How long a stocked material should last at the board's pace, in game seconds: a little more
// than two market redraws, so a material missing from one draw does not stop a stall.
constexpr double kHoldSeconds = 150;
// Money kept back for the next redraw's materials, in seconds of the board's material use.
constexpr double kReserveSeconds = 60;
// Stock bought whatever its price: to the next redraw and this much beyond it.
constexpr double kBridgeSeconds = 30;
// A new board must beat the one on sale by this much before the player rearranges the stalls.
constexpr double kSwitchGain = 1.03;
// How far ahead the player looks when it weighs a meal still to be levelled up, in sales.
constexpr int64_t kLookaheadSales = 100;
// A sensible idle player wants the warehouse to carry the stalls through the longest absence
// the game replays (twenty minutes).
constexpr double kAbsenceSeconds = 1200;

struct Offer {
  int32_t material = 0;
  int32_t price = 0;
  size_t index = 0;  // Goods[index]
};

class Player {
 public:
  explicit Player(const PlayOptions& o) : o_(o) {}
  SeedResult Run();

 private:
  // Setting up and talking to the game.
  bool Start(std::string& err);
  bool Do(const std::string& line);
  void Note(const std::string& what);

  // One frame, with the books kept.
  void Step();
  void CloseDay(int32_t endedDay);
  DayRow& Today() { return result_.days.back(); }

  // The player's look at the game.
  void Decide();
  void Watch();
  std::vector<Offer> Offers() const;
  int32_t Stock(int32_t material) const;
  bool Obtainable(int32_t meal, const std::vector<Offer>& offers) const;
  double PlanPrice(int32_t material, const std::vector<Offer>& offers) const;
  double MealCost(int32_t meal, const std::vector<Offer>& offers) const;
  std::array<bool, kSlots> OpenSlots() const;
  Board CurrentBoard() const;
  std::map<int32_t, double> Consumption() const;  // material -> units per second of the board
  double MaterialSpendRate(const std::vector<Offer>& offers) const;
  double NextWishCost() const;
  double Reserve(const std::vector<Offer>& offers) const;

  // What the player does.
  void HarvestResearch();
  void FollowWheel();
  void Replan(const std::vector<Offer>& offers);
  bool PlaceMeal(size_t slot, int32_t meal);
  void BuyMaterials(const std::vector<Offer>& offers);
  void Buy(const Offer& offer, int32_t units, bool forResale);
  void BuySaleSets(const std::vector<Offer>& offers);
  void Spend(const std::vector<Offer>& offers);
  void Arbitrage(const std::vector<Offer>& offers);
  void SellBack(int32_t material, int32_t units);
  double FestivalGain(const std::vector<Offer>& offers, int32_t set);

  PlayOptions o_;
  SeedResult result_;
  std::unique_ptr<BoardBench> bench_;
  std::unique_ptr<engine::Engine> eng_;
  std::unique_ptr<engine::Console> con_;
  PlayerAttribute* pa_ = nullptr;
  std::array<Meal*, kSlots> slots_{};
  Market* market_ = nullptr;
  Create* create_ = nullptr;
  Progress* createBar_ = nullptr;
  WarehouseMajor* major_ = nullptr;
  Date* date_ = nullptr;
  CrazyThursday* festival_ = nullptr;
  Turntable* wheel_ = nullptr;

  double t_ = 0;  // game seconds since the new game
  int64_t dayStartMoney_ = 0;
  double nextThink_ = 0;
  float lastMarketTime_ = 0;
  bool redrawn_ = true;
  bool replan_ = true;
  bool spinPending_ = false;
  bool awardSeen_ = false;
  std::array<bool, 6> closedSinceSpin_{};
  int32_t awardPanel_ = 0;
  size_t previousRow_ = 0;
  size_t mealsAtSpin_ = 0;
  double festivalShare_ = 0;  // part of the sales the joined festival adds
  double festivalExtraAcc_ = 0;
  std::map<int32_t, double> avgCost_;     // material -> cost of one stored unit
  std::map<int32_t, int32_t> forResale_;  // material -> units bought to sell back dearer
  std::map<int32_t, int32_t> lastLevels_, lastCounts_;
  size_t lastMealCount_ = 0;
  std::array<bool, kSlots> lastOpen_{};
};

// ---- setting up --------------------------------------------------------------------------

bool Player::Start(std::string& err) {
  PlayerAttribute* pa = PlayerAttribute::getInstance();
  pa->InitAttribute();
  pa->cookPoint = 0;  // a first install, not a new game started on an old one
  bench_ = std::make_unique<BoardBench>(o_.assetsDir, o_.seed, err);
  if (!bench_->ok()) return false;

  engine::EngineConfig cfg;
  cfg.assetsDir = o_.assetsDir;
  cfg.seed = o_.seed;
  eng_ = std::make_unique<engine::Engine>(cfg);
  if (!eng_->OpenPrefs(err)) return false;
  scene::RegisterGame(*eng_);
  if (!eng_->LoadSceneNow("Main", err)) return false;
  con_ = std::make_unique<engine::Console>(*eng_);
  scene::RegisterConsole(*con_, *eng_);

  engine::Scene& s = eng_->scene();
  auto slots = s.FindAll<Meal>();
  auto markets = s.FindAll<Market>();
  auto creates = s.FindAll<Create>();
  auto majors = s.FindAll<WarehouseMajor>();
  auto dates = s.FindAll<Date>();
  auto festivals = s.FindAll<CrazyThursday>();
  auto wheels = s.FindAll<Turntable>();
  if (slots.size() < kSlots || markets.empty() || creates.empty() || majors.empty() || dates.empty() ||
      festivals.empty() || wheels.empty()) {
    err = "the Main scene lacks a screen the player needs";
    return false;
  }
  for (size_t i = 0; i < kSlots; ++i) slots_[i] = slots[i];
  market_ = markets[0];
  create_ = creates[0];
  createBar_ = create_->Progress ? create_->Progress->Get<Progress>() : nullptr;
  major_ = majors[0];
  date_ = dates[0];
  festival_ = festivals[0];
  wheel_ = wheels[0];
  pa_ = PlayerAttribute::getInstance();
  result_.daySeconds = date_->refreshTime;

  if (!Do("call Menu NewGame")) {
    err = "the menu did not start a new game";
    return false;
  }
  result_.days.push_back({});
  Today().day = pa_->day;
  dayStartMoney_ = pa_->money;
  lastMarketTime_ = market_->time;
  lastMealCount_ = pa_->meals.size();
  return true;
}

bool Player::Do(const std::string& line) {
  const std::string answer = con_->Handle(line);
  if (o_.verbose) std::cerr << "[" << o_.seed << " t=" << static_cast<int64_t>(t_) << "] " << line << "\n";
  if (answer.rfind("{\"ok\":true", 0) == 0) return true;
  std::cerr << "balance: seed " << o_.seed << ": \"" << line << "\" refused: " << answer << "\n";
  return false;
}

void Player::Note(const std::string& what) {
  if (o_.verbose) std::cerr << "[" << o_.seed << " t=" << static_cast<int64_t>(t_) << "] " << what << "\n";
}

// ---- frames and books --------------------------------------------------------------------

void Player::Step() {
  const int64_t money0 = pa_->money;
  const int32_t day0 = pa_->day;
  std::vector<std::pair<int32_t, int32_t>> stock0;
  for (auto [id, n] : pa_->warehouse) stock0.emplace_back(id, n);

  eng_->Frame(o_.frameSeconds);
  const double dt = eng_->time().deltaTime;
  t_ += dt;

  // Between two of the player's actions money only comes from sales and the wheel's prizes;
  // a prize is moved out of the sales when its panel shows (FollowWheel).
  const int64_t gained = pa_->money - money0;
  DayRow& day = Today();
  day.sales += gained;
  if (festivalShare_ > 0 && festival_->isPlaying && festival_->buffID != 0) {
    festivalExtraAcc_ += static_cast<double>(gained) * festivalShare_;
    const auto whole = static_cast<int64_t>(festivalExtraAcc_);
    day.festivalExtra += whole;
    festivalExtraAcc_ -= static_cast<double>(whole);
  }
  for (auto [id, before] : stock0) {
    const int32_t now = Stock(id);
    if (now < before) day.materialsUsed += std::llround((before - now) * avgCost_[id]);
  }
  for (Meal* m : slots_)
    if (!m->isLock && !m->isUnlocking && !m->isEmpty && m->stop) day.starvedSlotSeconds += dt;

  // A prize is paid in the frame its spin ends and its panel opens in the next: the prize goes
  // back out of the sales of the day that frame was booked to.
  if (spinPending_ && !awardSeen_) {
    engine::Node* panels[6] = {wheel_->NoGiftPanle, wheel_->Gift1Panel, wheel_->Gift2Panel,
                               wheel_->Gift3Panel,  wheel_->Gift4Panel, wheel_->Gift5Panel};
    for (int32_t s = 0; s < 6 && !awardSeen_; ++s) {
      if (!panels[s]) continue;
      // A panel still closing from the spin before is not this spin's prize: it counts once it
      // opens from closed.
      if (panels[s]->scale.x <= 0) {
        closedSinceSpin_[static_cast<size_t>(s)] = true;
        continue;
      }
      if (!closedSinceSpin_[static_cast<size_t>(s)]) continue;
      int64_t prize = square::kSectorMoney[s];
      if (s == 5 && pa_->meals.size() == mealsAtSpin_) prize = square::kJackpotMoney;
      DayRow& paid = result_.days[previousRow_];
      paid.sales -= prize;
      paid.wheelPrizes += prize;
      awardSeen_ = true;
      awardPanel_ = s;
    }
  }
  previousRow_ = result_.days.size() - 1;
  if (result_.milestones.firstSale < 0 && gained > 0 && !spinPending_) result_.milestones.firstSale = t_;
  if (market_->time < lastMarketTime_) redrawn_ = true;
  lastMarketTime_ = market_->time;
  if (pa_->day != day0) CloseDay(day0);
}

void Player::CloseDay(int32_t endedDay) {
  DayRow& row = Today();
  row.day = endedDay;
  row.money = pa_->money;
  // The books must balance: money that moved without being booked means a source is missed.
  if (row.money - row.Flow() != dayStartMoney_ && result_.error.empty())
    result_.error = "day " + std::to_string(endedDay) + ": money " + std::to_string(row.money) + " but the books say " +
                    std::to_string(dayStartMoney_ + row.Flow());
  dayStartMoney_ = row.money;
  row.meals = static_cast<int32_t>(pa_->meals.size());
  row.slotsOpen = 0;
  for (Meal* m : slots_) row.slotsOpen += !m->isLock && !m->isUnlocking;
  row.capacity = pa_->capacityMax;
  row.cookPoint = pa_->cookPoint;
  const std::vector<Offer> offers = Offers();
  row.boardRate = bench_->Evaluate(CurrentBoard(), [&](int32_t meal) { return MealCost(meal, offers); }).rate;
  for (int32_t id : CurrentBoard()) {
    if (id == 0) continue;
    const int32_t* level = pa_->meals.find(id);
    if (!row.board.empty()) row.board += ' ';
    row.board += std::to_string(id) + "@" + std::to_string(level ? *level : 0);
  }
  result_.days.push_back({});
  Today().day = pa_->day;
}

// ---- looking at the game -----------------------------------------------------------------

std::vector<Offer> Player::Offers() const {
  std::vector<Offer> out;
  size_t k = 0;
  for (Goods* g : eng_->scene().FindAll<Goods>()) out.push_back({g->id, g->price, k++});
  return out;
}

int32_t Player::Stock(int32_t material) const {
  const int32_t* n = pa_->warehouse.find(material);
  return n ? *n : 0;
}

bool Player::Obtainable(int32_t meal, const std::vector<Offer>& offers) const {
  const auto* rec = LoadMealData::getInstance()->Find(meal);
  if (!rec) return false;
  for (const data::Pair& p : data::Pairs(rec->spend)) {
    const bool offered =
        std::any_of(offers.begin(), offers.end(), [&](const Offer& o) { return o.material == p.first; });
    if (!offered && Stock(p.first) < 3 * p.second) return false;
  }
  return true;
}

double Player::PlanPrice(int32_t material, const std::vector<Offer>& offers) const {
  for (const Offer& o : offers)
    if (o.material == material) return o.price;
  if (auto it = avgCost_.find(material); it != avgCost_.end() && Stock(material) > 0) return it->second;
  const auto* rec = LoadMaterialData::getInstance()->Find(material);
  return rec ? rec->price : 0;
}

double Player::MealCost(int32_t meal, const std::vector<Offer>& offers) const {
  const auto* rec = LoadMealData::getInstance()->Find(meal);
  if (!rec) return 0;
  double c = 0;
  for (const data::Pair& p : data::Pairs(rec->spend)) c += p.second * PlanPrice(p.first, offers);
  return c;
}

std::array<bool, kSlots> Player::OpenSlots() const {
  std::array<bool, kSlots> open{};
  for (size_t i = 0; i < kSlots; ++i) open[i] = !slots_[i]->isLock && !slots_[i]->isUnlocking;
  return open;
}

Board Player::CurrentBoard() const {
  Board b{};
  for (size_t i = 0; i < kSlots; ++i)
    if (!slots_[i]->isLock && !slots_[i]->isUnlocking && !slots_[i]->isEmpty) b[i] = slots_[i]->id;
  return b;
}

std::map<int32_t, double> Player::Consumption() const {
  std::map<int32_t, double> use;
  const LoadMealData* meals = LoadMealData::getInstance();
  for (Meal* m : slots_) {
    if (m->isLock || m->isUnlocking || m->isEmpty || m->cycle <= 0) continue;
    if (const auto* rec = meals->Find(m->id))
      for (const data::Pair& p : data::Pairs(rec->spend)) use[p.first] += p.second / m->cycle;
  }
  return use;
}

double Player::MaterialSpendRate(const std::vector<Offer>& offers) const {
  double rate = 0;
  for (auto [m, perSecond] : Consumption()) rate += perSecond * PlanPrice(m, offers);
  return rate;
}

// Milestones and the things that call for a new board.
void Player::Watch() {
  Milestones& ms = result_.milestones;
  const std::array<bool, kSlots> open = OpenSlots();
  for (size_t i = 0; i < kSlots; ++i) {
    if (open[i] && ms.slotOpen[i] < 0) ms.slotOpen[i] = t_;
    if (open[i] != lastOpen_[i]) replan_ = true;
  }
  lastOpen_ = open;

  const size_t owned = pa_->meals.size();
  if (owned >= 10 && ms.meals10 < 0) ms.meals10 = t_;
  if (owned >= 25 && ms.meals25 < 0) ms.meals25 = t_;
  if (ms.allResearchable < 0) {
    bool all = true;
    for (auto [id, rec] : LoadMealData::getInstance()->dbDictionary)
      if (rec.ifDark == 0 && !pa_->meals.contains(id)) all = false;
    if (all) ms.allResearchable = t_;
  }
  if (owned != lastMealCount_) replan_ = true;
  lastMealCount_ = owned;

  DayRow& day = Today();
  for (auto [id, level] : pa_->meals) {
    auto it = lastLevels_.find(id);
    if (it != lastLevels_.end()) {
      if (level < it->second) ++day.levelDrops;
      if (level != it->second) replan_ = true;
    }
    lastLevels_[id] = level;
  }
  for (auto [id, count] : pa_->mealsCount) {
    auto it = lastCounts_.find(id);
    if (it != lastCounts_.end() && count < it->second) ++day.salesDrops;
    lastCounts_[id] = count;
  }
}

// ---- deciding ----------------------------------------------------------------------------

void Player::Decide() {
  Watch();
  const std::vector<Offer> offers = Offers();
  if (redrawn_) {
    redrawn_ = false;
    replan_ = true;
    DayRow& day = Today();
    ++day.draws;
    bool covered = false;
    for (auto [id, level] : pa_->meals) {
      const auto* rec = LoadMealData::getInstance()->Find(id);
      if (!rec) continue;
      bool all = true;
      for (const data::Pair& p : data::Pairs(rec->spend))
        all &= std::any_of(offers.begin(), offers.end(), [&](const Offer& o) { return o.material == p.first; });
      covered |= all;
    }
    if (!covered) ++day.drawsWithoutAMeal;
  }
  HarvestResearch();
  FollowWheel();
  // A stall that waits for a material the market does not offer needs another meal.
  for (Meal* m : slots_)
    if (!m->isLock && !m->isUnlocking && !m->isEmpty && m->stop && !Obtainable(m->id, offers)) replan_ = true;
  if (replan_) Replan(offers);
  BuyMaterials(offers);
  Spend(offers);
  Arbitrage(offers);
}

void Player::HarvestResearch() {
  if (create_->state != 3) return;
  const size_t before = pa_->meals.size();
  Do("call Create CreateMeal");
  Do("call Create ConfirmNewMeal");
  if (pa_->meals.size() > before) {
    ++Today().researchHits;
    if (result_.milestones.firstResearch < 0) result_.milestones.firstResearch = t_;
    replan_ = true;
  }
}

void Player::FollowWheel() {
  if (!spinPending_ || !awardSeen_) return;
  Do("call Turntable Reset " + std::to_string(awardPanel_));
  Do("call Turntable Exit");
  spinPending_ = false;
  awardSeen_ = false;
  if (awardPanel_ == 5) replan_ = true;  // perhaps a dark meal's recipe
}

void Player::Replan(const std::vector<Offer>& offers) {
  replan_ = false;
  // Meals whose materials can be had, and (while money is short) paid for, one sale at least.
  std::vector<int32_t> candidates;
  for (auto [id, level] : pa_->meals) {
    if (!Obtainable(id, offers)) continue;
    double missing = 0;
    if (const auto* rec = LoadMealData::getInstance()->Find(id))
      for (const data::Pair& p : data::Pairs(rec->spend))
        missing += std::max(0, p.second - Stock(p.first)) * PlanPrice(p.first, offers);
    if (missing <= static_cast<double>(pa_->money)) candidates.push_back(id);
  }
  const std::array<bool, kSlots> open = OpenSlots();
  auto cost = [&](int32_t meal) { return MealCost(meal, offers); };
  Board current = CurrentBoard();
  Board kept = current;
  bool broken = false;
  for (size_t i = 0; i < kSlots; ++i) {
    if (kept[i] != 0 && std::find(candidates.begin(), candidates.end(), kept[i]) == candidates.end()) {
      kept[i] = 0;
      broken = true;
    }
    if (open[i] && kept[i] == 0) broken = true;  // an open stall with nothing to sell
  }
  // A sensible player sells a new meal to raise its level: boards are compared at the levels
  // the next kLookaheadSales sales of each meal would bring (the real levels come back after).
  std::vector<std::pair<int32_t, int32_t>> realLevels;
  for (auto [id, level] : pa_->meals) realLevels.emplace_back(id, level);
  const std::vector<int32_t>& thresholds = slots_[0]->levelCount;
  for (auto [id, level] : realLevels) {
    const int32_t* sold = pa_->mealsCount.find(id);
    const int64_t count = sold ? *sold : 0;
    int32_t l = level;
    while (l >= 0 && l < 3 && static_cast<size_t>(l) < thresholds.size() && count <= thresholds[l] &&
           count + kLookaheadSales >= thresholds[l])
      ++l;
    pa_->meals[id] = l;
  }
  const Board best = bench_->Best(open, candidates, kept, cost);
  const double rBest = bench_->Evaluate(best, cost).rate;
  const double rKept = bench_->Evaluate(kept, cost).rate;
  for (auto [id, level] : realLevels) pa_->meals[id] = level;
  if (best == current || (!broken && rBest <= rKept * kSwitchGain + 1e-6)) return;
  for (size_t i = 0; i < kSlots; ++i) {
    // Nothing better to sell: a stall keeps the meal it waits with, which starts again by
    // itself when its materials come back.
    if (best[i] == current[i] || !open[i] || best[i] == 0) continue;
    if (!slots_[i]->isEmpty) Do("call Meal[" + std::to_string(i) + "] DeleteMeal");
    PlaceMeal(i, best[i]);
  }
  // Materials bought to sell back that the new board cooks are stall stock from now on.
  for (auto [m, perSecond] : Consumption()) forResale_.erase(m);
}

bool Player::PlaceMeal(size_t slot, int32_t meal) {
  if (!Do("call Meal[" + std::to_string(slot) + "] ClickAddMeal")) return false;
  for (int32_t page = 0; page < 64; ++page) {
    const auto entries = eng_->scene().FindAll<MealInSelect>();
    for (size_t k = 0; k < entries.size(); ++k)
      if (entries[k]->id == meal) return Do("call MealInSelect[" + std::to_string(k) + "] Select");
    if (entries.empty()) break;
    Do("call Sell NextPage");
  }
  std::cerr << "balance: seed " << o_.seed << ": meal " << meal << " is not in the picker\n";
  Do("call Sell ExitSelectMeal");
  return false;
}

void Player::Buy(const Offer& offer, int32_t units, bool forResale) {
  if (units <= 0 || offer.price <= 0) return;
  const int32_t before = Stock(offer.material);
  const int64_t money0 = pa_->money;
  const std::string target = "call Goods[" + std::to_string(offer.index) + "] ";
  for (int32_t i = 0; i < units / 100; ++i) Do(target + "BuyOneHundred");
  for (int32_t i = 0; i < (units % 100) / 10; ++i) Do(target + "BuyTen");
  for (int32_t i = 0; i < units % 10; ++i) Do(target + "BuyOne");
  const int32_t got = Stock(offer.material) - before;
  Today().materialsBought += money0 - pa_->money;
  if (got <= 0) return;
  double& avg = avgCost_[offer.material];
  avg = (avg * before + static_cast<double>(money0 - pa_->money)) / (before + got);
  if (forResale) forResale_[offer.material] += got;
}

void Player::BuyMaterials(const std::vector<Offer>& offers) {
  const std::map<int32_t, double> use = Consumption();
  if (use.empty()) return;
  // Stock for kHoldSeconds, less when the warehouse cannot take it.
  double wanted = 0;
  for (auto [m, perSecond] : use) wanted += perSecond * kHoldSeconds;
  int64_t resale = 0;
  for (auto [m, n] : forResale_) resale += std::min(n, Stock(m));
  const double room = 0.9 * pa_->capacityMax - static_cast<double>(resale);
  const double hold = wanted > room && wanted > 0 ? kHoldSeconds * room / wanted : kHoldSeconds;
  // Enough to keep the stalls selling past the next redraw is bought whatever it costs; more
  // only when the offer is cheap and the money is not needed for the next purchase.
  const double bridge =
      std::min(hold, std::max(0.0, static_cast<double>(market_->refreshTime - market_->time)) + kBridgeSeconds);

  struct Want {
    const Offer* offer;
    int32_t units;
  };
  auto buyAll = [&](std::vector<Want>& wants, double money) {
    double cost = 0;
    for (const Want& w : wants) cost += static_cast<double>(w.units) * w.offer->price;
    const double share = cost > money ? std::max(0.0, money) / cost : 1.0;
    for (const Want& w : wants) {
      const int32_t units = static_cast<int32_t>(std::floor(w.units * share));
      const int64_t free = pa_->capacityMax - pa_->StoredUnits();
      Buy(*w.offer, static_cast<int32_t>(std::min<int64_t>(units, free)), false);
    }
  };
  std::vector<Want> needed, extra;
  for (const Offer& o : offers) {
    auto it = use.find(o.material);
    if (it == use.end()) continue;
    const auto* rec = LoadMaterialData::getInstance()->Find(o.material);
    const bool cheap = rec && o.price <= rec->price;
    const int32_t have = Stock(o.material);
    const int32_t toBridge = static_cast<int32_t>(std::ceil(it->second * bridge)) - have;
    // Small top-ups wait: they would cost a purchase at every look.
    if (toBridge > 0 && toBridge >= it->second * 10.0) needed.push_back({&o, toBridge});
    const int32_t toHold = static_cast<int32_t>(std::ceil(it->second * hold)) - std::max(have, have + toBridge);
    if (cheap && toHold >= it->second * 10.0) extra.push_back({&o, toHold});
  }
  // A warehouse clogged with what the stalls no longer cook is cleared: it is sold back.
  int64_t neededUnits = 0;
  for (const Want& w : needed) neededUnits += w.units;
  if (neededUnits > pa_->capacityMax - pa_->StoredUnits()) {
    std::vector<std::pair<int32_t, int32_t>> unused;
    for (auto [m, n] : pa_->warehouse)
      if (!use.count(m)) unused.emplace_back(m, n);
    for (auto [m, n] : unused) {
      SellBack(m, n);
      forResale_.erase(m);
    }
  }
  double neededCost = 0;
  for (const Want& w : needed) neededCost += static_cast<double>(w.units) * w.offer->price;
  if (neededCost > static_cast<double>(pa_->money)) {
    BuySaleSets(offers);  // short of money: whole sales first, or nothing sells at all
    return;
  }
  buyAll(needed, static_cast<double>(pa_->money));
  buyAll(extra, static_cast<double>(pa_->money) - NextWishCost());
}

void Player::BuySaleSets(const std::vector<Offer>& offers) {
  // Short of money: the materials of k more sales of every stall that can sell, for the largest
  // k the money pays for; failing one round, one sale of the stall that earns most on it.
  struct SlotSet {
    std::vector<data::Pair> spend;
    double gain = 0;  // money per second the stall makes
  };
  auto offerOf = [&](int32_t material) -> const Offer* {
    for (const Offer& o : offers)
      if (o.material == material) return &o;
    return nullptr;
  };
  std::vector<SlotSet> sets;
  for (Meal* m : slots_) {
    if (m->isLock || m->isUnlocking || m->isEmpty || m->cycle <= 0) continue;
    const auto* rec = LoadMealData::getInstance()->Find(m->id);
    if (!rec) continue;
    SlotSet set{data::Pairs(rec->spend), 0};
    double cost = 0;
    for (const data::Pair& p : set.spend) cost += p.second * PlanPrice(p.first, offers);
    set.gain = (m->price - cost) / m->cycle;
    sets.push_back(std::move(set));
  }
  // Units to buy of each material for `k` more sales of the stalls in `use`; empty when some
  // material is short and not on offer.
  auto needFor = [&](const std::vector<const SlotSet*>& use, int32_t k, double& cost) {
    std::map<int32_t, int32_t> want;
    for (const SlotSet* s : use)
      for (const data::Pair& p : s->spend) want[p.first] += p.second * k;
    std::map<int32_t, int32_t> buy;
    cost = 0;
    for (auto [m, units] : want) {
      const int32_t missing = units - Stock(m);
      if (missing <= 0) continue;
      const Offer* o = offerOf(m);
      if (!o) return std::map<int32_t, int32_t>{{-1, 0}};
      buy[m] = missing;
      cost += static_cast<double>(missing) * o->price;
    }
    return buy;
  };
  auto buyAll = [&](const std::map<int32_t, int32_t>& buy) {
    for (auto [m, units] : buy)
      if (const Offer* o = offerOf(m)) Buy(*o, units, false);
  };
  // Stalls whose next sale can be had at all.
  std::vector<const SlotSet*> able;
  for (const SlotSet& s : sets) {
    double cost = 0;
    if (!needFor({&s}, 1, cost).count(-1)) able.push_back(&s);
  }
  if (able.empty()) return;
  int32_t best = 0;
  for (int32_t k = 1; k <= 200; ++k) {
    double cost = 0;
    const auto buy = needFor(able, k, cost);
    if (buy.count(-1) || cost > static_cast<double>(pa_->money)) break;
    best = k;
  }
  if (best > 0) {
    double cost = 0;
    buyAll(needFor(able, best, cost));
    return;
  }
  const SlotSet* pick = nullptr;
  for (const SlotSet* s : able) {
    double cost = 0;
    needFor({s}, 1, cost);
    if (cost <= static_cast<double>(pa_->money) && (!pick || s->gain > pick->gain)) pick = s;
  }
  if (pick) {
    double cost = 0;
    buyAll(needFor({pick}, 1, cost));
  }
}

double Player::NextWishCost() const {
  if (create_->state == 1 && !create_->Candidates().empty()) return create_->CreateSpend;
  for (Meal* m : slots_)
    if (m->isLock) return m->unLockMoney;
  if (pa_->capacityMax < major_->maxCapacity) return major_->upgradeSpend;
  return 0;
}

double Player::Reserve(const std::vector<Offer>& offers) const {
  // What the stalls still need bought to sell until the redraw after next, less what is stored.
  double shortfall = 0;
  const double seconds = static_cast<double>(market_->refreshTime - market_->time) + kBridgeSeconds;
  for (auto [m, perSecond] : Consumption())
    shortfall += std::max(0.0, perSecond * seconds - Stock(m)) * PlanPrice(m, offers);
  return shortfall;
}

double Player::FestivalGain(const std::vector<Offer>& offers, int32_t set) {
  auto cost = [&](int32_t meal) { return MealCost(meal, offers); };
  const Board b = CurrentBoard();
  const BoardValue with = bench_->Evaluate(b, cost, set);
  const BoardValue without = bench_->Evaluate(b, cost, 0);
  // The share of the sales the festival's buffs bring (sales are counted before materials).
  festivalShare_ = with.revenue > 0 ? std::max(0.0, 1.0 - without.revenue / with.revenue) : 0;
  return (with.rate - without.rate) * std::max(0.0, static_cast<double>(date_->refreshTime - date_->time));
}

void Player::Spend(const std::vector<Offer>& offers) {
  // What the next redraw's materials need stays in hand; for the big purchases that can wait
  // (the warehouse, the wheel) a minute more of the stalls' materials does too.
  const double reserve = Reserve(offers);
  const double bigReserve = reserve + MaterialSpendRate(offers) * kReserveSeconds;
  DayRow& day = Today();
  auto afford = [&](int64_t price) { return static_cast<double>(pa_->money) >= static_cast<double>(price) + reserve; };
  auto affordBig = [&](int64_t price) {
    return static_cast<double>(pa_->money) >= static_cast<double>(price) + bigReserve;
  };
  auto saving = [&](const std::string& what) {
    if (day.savingFor.empty()) day.savingFor = what;
  };

  // Research and stalls in step: a new meal is worth most while there are stalls to sell it,
  // a new stall while there are meals to fill it. Research comes first in a new game.
  size_t locked = kSlots;
  for (size_t i = 0; i < kSlots; ++i)
    if (slots_[i]->isLock) {
      locked = i;
      break;
    }
  size_t open = 0;
  for (Meal* m : slots_) open += !m->isLock;
  const bool canResearch = create_->state == 1 && !create_->Candidates().empty();
  const bool stallFirst = locked < kSlots && pa_->meals.size() >= open + 2;
  auto research = [&] {
    if (!canResearch) return true;
    if (!afford(create_->CreateSpend)) {
      saving("research");
      return false;
    }
    const int64_t m0 = pa_->money;
    if (Do("call Create CreateMeal") && create_->state == 2) {
      ++day.researchTries;
      day.researchSpend += m0 - pa_->money;
    }
    return true;
  };
  auto stall = [&] {
    if (locked >= kSlots) return true;
    if (!afford(slots_[locked]->unLockMoney)) {
      saving("stall " + std::to_string(locked + 1));
      return false;
    }
    const int64_t m0 = pa_->money;
    Do("call Meal[" + std::to_string(locked) + "] ClickUnlock");
    day.unlockSpend += m0 - pa_->money;
    return true;
  };
  if (stallFirst ? !(stall() && research()) : !(research() && stall())) return;
  // The festival, when its buffs pay for the entry within the day that is left.
  const int32_t weekday = pa_->day % 7;
  if (weekday == 4 && festival_->buffID != 0 && !festival_->isPlaying &&
      FestivalGain(offers, festival_->buffID) > festival_->spend) {
    if (!afford(festival_->spend)) {
      saving("festival");
      return;
    }
    const int64_t m0 = pa_->money;
    Do("call Square EnterCrazyThursday");
    Do("call CrazyThursday Play");
    Do("call CrazyThursday Exit");
    day.festivalFees += m0 - pa_->money;
    Note("joined the festival, share " + std::to_string(festivalShare_));
  }
  // A warehouse that carries the stalls through a long absence.
  double perSecond = 0;
  for (auto [m, units] : Consumption()) perSecond += units;
  const bool wantRoom = pa_->capacityMax < major_->maxCapacity && pa_->capacityMax < perSecond * kAbsenceSeconds;
  if (wantRoom && !major_->ifUpgrading) {
    if (!affordBig(major_->upgradeSpend)) {
      saving("warehouse");
      return;
    }
    const int64_t m0 = pa_->money;
    Do("call WarehouseMajor Upgrade");
    day.expansionSpend += m0 - pa_->money;
  }
  // The wheel, while a spin's mean prize (a recipe counted as the top prize) is worth its price:
  // spun on the weekend, saved for during the week.
  double mean = 0;
  for (int32_t s = 1; s < 6; ++s) {
    const double width = square::kSectors[s].last - square::kSectors[s].first + 1;
    mean += (s == 5 ? square::kJackpotMoney : square::kSectorMoney[s]) * width / 360.0;
  }
  mean -= 8.0 / 360.0 * square::kJackpotMoney;  // 352..359 land on nothing instead
  if (mean < wheel_->spend) return;
  if (weekday != 6 && weekday != 0) {
    if (!affordBig(static_cast<int64_t>(wheel_->spend) * 5)) saving("wheel");
    return;
  }
  if (spinPending_ || pa_->currntTurnTableTime >= pa_->turnTableMaxTime) return;
  if (!affordBig(wheel_->spend)) {
    saving("wheel");
    return;
  }
  const int64_t m0 = pa_->money;
  mealsAtSpin_ = pa_->meals.size();
  closedSinceSpin_.fill(false);
  Do("call Square EnterTurnTable");
  Do("call Turntable Play");
  if (pa_->money < m0) {
    spinPending_ = true;
    day.wheelStakes += m0 - pa_->money;
    ++day.wheelSpins;
  }
}

void Player::SellBack(int32_t material, int32_t units) {
  units = std::min(units, Stock(material));
  if (units <= 0) return;
  Do("call ModuleViewManager EnterWarehouse");
  const auto rows = eng_->scene().FindAll<MaterialInWarehouse>();
  for (size_t k = 0; k < rows.size(); ++k) {
    if (rows[k]->id != material) continue;
    const int64_t m0 = pa_->money;
    const int32_t before = Stock(material);
    const std::string target = "call MaterialInWarehouse[" + std::to_string(k) + "] ";
    for (int32_t i = 0; i < units / 100; ++i) Do(target + "SellOneHundred");
    for (int32_t i = 0; i < (units % 100) / 10; ++i) Do(target + "SellTen");
    for (int32_t i = 0; i < units % 10; ++i) Do(target + "SellOne");
    const int32_t sold = before - Stock(material);
    DayRow& day = Today();
    day.sellBackRevenue += pa_->money - m0;
    day.sellBackBasis += std::llround(sold * avgCost_[material]);
    break;
  }
  Do("call ModuleViewManager EnterSell");
}

void Player::Arbitrage(const std::vector<Offer>& offers) {
  // Only right after a redraw: that is when prices move.
  if (lastMarketTime_ > o_.thinkSeconds * 1.5f) return;
  const LoadMaterialData* materials = LoadMaterialData::getInstance();
  // Sell what was bought cheap once the market's last price for it is higher.
  for (auto it = forResale_.begin(); it != forResale_.end();) {
    const int32_t* last = pa_->currentPrice.find(it->first);
    if (last && *last >= avgCost_[it->first] + 1) {
      SellBack(it->first, it->second);
      it = forResale_.erase(it);
    } else {
      ++it;
    }
  }
  // Buy materials the stalls do not use when they are offered in the bottom quarter of their
  // range, with money that nothing better is waiting for.
  const std::map<int32_t, double> use = Consumption();
  const double reserve = Reserve(offers) + MaterialSpendRate(offers) * kReserveSeconds;
  const double next = NextWishCost();
  for (const Offer& o : offers) {
    if (use.count(o.material)) continue;
    const auto* rec = materials->Find(o.material);
    if (!rec) continue;
    const std::vector<std::string> range = data::Split(rec->priceRange, '~');
    if (range.size() != 2) continue;
    const int32_t lo = data::ToInt(range[0]), hi = data::ToInt(range[1]);
    if (hi <= lo || (o.price - lo) * 4 > (hi - lo)) continue;
    const double budget = static_cast<double>(pa_->money) - reserve - next;
    double stallStock = 0;
    for (auto [m, perSecond] : use) stallStock += perSecond * kHoldSeconds;
    const double room = 0.9 * pa_->capacityMax - static_cast<double>(pa_->StoredUnits()) - stallStock;
    const auto units = static_cast<int32_t>(std::min(budget / o.price, room) / 10) * 10;
    if (units >= 10) Buy(o, units, true);
  }
}

SeedResult Player::Run() {
  result_.seed = o_.seed;
  std::string err;
  if (!Start(err)) {
    result_.error = err;
    return result_;
  }
  const double limit = static_cast<double>(o_.days + 1) * result_.daySeconds * 1.5;
  while (pa_->day <= o_.days && t_ < limit) {
    if (t_ >= nextThink_ || redrawn_) {
      Decide();
      nextThink_ = t_ + o_.thinkSeconds;
    }
    Step();
  }
  if (pa_->day <= o_.days) result_.error = "the game did not reach the end of day " + std::to_string(o_.days);
  // The row opened for the day after the last is not a played day.
  if (!result_.days.empty() && result_.days.back().day > o_.days) result_.days.pop_back();
  return result_;
}

}  // namespace

SeedResult PlaySeed(const PlayOptions& options) {
  Player p(options);
  return p.Run();
}

}  // namespace balance
