/*
 * Runs the research panel, where the player pays for a random chance at a new meal. The state goes
 * from 1 (idle) to 2 (bar running) when CreateMeal takes the money, to 3 when Update sees the bar
 * full and draws the result, and back to 1 in ConfirmNewMeal. The draw fixes mealId, with 0 for
 * failure; RefreshNewMeal then shows it and applies the after-effects, and ConfirmNewMeal hands
 * the meal over. Update sleeps when nothing is moving, so the click handlers wake it first.
 */
#include "research/create.h"

#include <algorithm>
#include <limits>

#include "data/tables.h"
#include "engine/engine.h"
#include "engine/numbers.h"
#include "engine/ui.h"
#include "research/progress.h"
#include "state/player_attribute.h"
#include "ui/feedback.h"
#include "ui/pictures.h"
#include "ui/tips.h"

namespace research {

// Each cook point takes 10 off the weight of failure, down to zero: 500 with 20 points gives 300,
// and with 60 points gives 0. The sum is done in 64 bits because ten times a large point count
// would overflow 32.
int64_t EmptyWeight(int32_t emptyWeight, int32_t cookPoint) {
  return std::max<int64_t>(0, static_cast<int64_t>(emptyWeight) - 10 * static_cast<int64_t>(cookPoint));
}

int32_t ChancePercent(int64_t candidateWeight, int64_t emptyWeight) {
  // The extra one mirrors the total used in CreateOneNewMeal, so keep the two in step. Candidates
  // of 30 against an empty weight of 69 make 100 outcomes and show 30%; fractions are cut off.
  const int64_t outcomes = candidateWeight + emptyWeight + 1;
  if (outcomes <= 0 || candidateWeight <= 0) return 0;
  return static_cast<int32_t>(100 * candidateWeight / outcomes);
}

// Lays the weights end to end and returns the candidate whose stretch holds r. With weights 5 and
// 3, r from 0 to 5 gives the first, 6 to 8 the second, and 9 or more gives 0, meaning no meal.
int32_t PickMeal(const std::vector<Candidate>& candidates, int64_t r) {
  int64_t sum = 0;
  for (const Candidate& c : candidates) {
    sum += c.weight;
    if (sum >= r) return c.id;
  }
  return 0;
}

}  // namespace research

namespace {
constexpr float kPanelSeconds = 0.3f;

using engine::SetText;

int64_t TotalWeight(const std::vector<research::Candidate>& candidates) {
  int64_t sum = 0;
  for (const auto& c : candidates) sum += c.weight;
  return sum;
}
}  // namespace

void Create::OnCreate() {
  state = 1;
  _loadMealData = LoadMealData::getInstance();
  _playerAttribute = PlayerAttribute::getInstance();
  Tips = engine().scene().FindWithTag("Tips");
}

void Create::Update(float) {
  Refresh();
  if (!Progress) return;
  auto* bar = Progress->Get<::Progress>();
  const bool done = bar && bar->time >= bar->createTime;
  const int32_t was = state;
  if (done) {
    // The bar stays full while the harvest waits, so this is reached again in state 3;
    // CreateOneNewMeal refuses unless the state is 2, which keeps the result from being drawn
    // twice. It must therefore run before the state changes.
    CreateOneNewMeal();
    state = 3;
  }
  // Idle, or done and waiting to be harvested, the panel shows only the player's money, cook
  // points and meals until a click, a restore or the console gives it work. Just done, it shows
  // the harvest from the next frame first.
  if ((state == 3 && was == 3) || (state == 1 && !done)) Sleep(Until::StateChange);
}

std::vector<research::Candidate> Create::Candidates() const {
  std::vector<research::Candidate> out;
  const LoadMealData* table = _loadMealData ? _loadMealData : LoadMealData::getInstance();
  const PlayerAttribute* player = _playerAttribute ? _playerAttribute : PlayerAttribute::getInstance();
  // The same filter is written out in CandidateWeight. Change both together, or the chance shown
  // will no longer match the draw.
  for (auto [id, meal] : table->dbDictionary)
    if (!player->meals.contains(id) && meal.ifDark == 0) out.push_back({id, meal.weight});
  return out;
}

void Create::Refresh() {
  if (Progress) Progress->SetActive(state != 1);
  if (Probability) Probability->SetActive(state == 1);
  switch (state) {
    case 1:
      SetText(CreateButtonText, "研发");
      CalculateProbability();
      break;
    case 2:
      SetText(CreateButtonText, "研发中");
      break;
    case 3:
      SetText(CreateButtonText, "收获");
      break;
    default:
      break;
  }
  if (!_playerAttribute) _playerAttribute = PlayerAttribute::getInstance();
  // Usable for harvesting, or when idle with enough money; while the bar runs it is off.
  ui::SetAvailable(CreateButton, state == 3 || (state == 1 && _playerAttribute->money >= CreateSpend));
  SetText(CookPoints, std::to_string(_playerAttribute->cookPoint));
}

void Create::CalculateProbability() {
  if (!_playerAttribute) _playerAttribute = PlayerAttribute::getInstance();
  const int64_t empty = research::EmptyWeight(emptyWeight, _playerAttribute->cookPoint);
  const int32_t percent = research::ChancePercent(CandidateWeight(), empty);
  const engine::Label* label = engine::LabelOf(Probability);
  // Skips rebuilding the text when the percentage is unchanged. The label is compared as well, so
  // a text overwritten from elsewhere is put back.
  if (chanceShown_ && percent == shownPercent_ && (!label || label->text == shownChance_)) return;
  shownChance_ = "成功概率：" + std::to_string(percent) + "%";
  shownPercent_ = percent;
  chanceShown_ = true;
  SetText(Probability, shownChance_);
}

// Keeps the sum between calls, because the idle panel asks for it on each Update. The cached sum
// holds while the table size and the owned ids are the same, so table rows are taken as fixed once
// loaded; a change in a meal's level does not matter.
int64_t Create::CandidateWeight() {
  const LoadMealData* table = _loadMealData ? _loadMealData : LoadMealData::getInstance();
  const PlayerAttribute* player = _playerAttribute ? _playerAttribute : PlayerAttribute::getInstance();
  bool same =
      weighed_ && weighedTableSize_ == table->dbDictionary.size() && weighedOwned_.size() == player->meals.size();
  size_t at = 0;
  for (auto [id, level] : player->meals) {
    if (!same) break;
    // Indexing is in bounds because same starts true only if both lists have equal length.
    same = weighedOwned_[at++] == id;
  }
  if (same) return weighedSum_;
  weighedOwned_.clear();
  for (auto [id, level] : player->meals) weighedOwned_.push_back(id);
  weighedTableSize_ = table->dbDictionary.size();
  weighed_ = true;
  int64_t& sum = weighedSum_;
  sum = 0;
  for (auto [id, meal] : table->dbDictionary)
    if (!player->meals.contains(id) && meal.ifDark == 0) sum += meal.weight;
  return sum;
}

void Create::CreateOneNewMeal() {
  if (state != 2) return;
  if (!_playerAttribute) _playerAttribute = PlayerAttribute::getInstance();
  mealId = 0;
  // Arms the one-time after-effects that RefreshNewMeal applies for this draw.
  _compensated = false;
  const std::vector<research::Candidate> candidates = Candidates();
  if (candidates.empty()) {
    SetText(NewMealDesc, "你已经掌握了所有小吃配方");
    SetText(NewMealBuff, "");
    if (NewMealTips) NewMealTips->SetActive(false);
    return;
  }
  // The odds use the cook points held when the bar fills, not those held at payment.
  const int64_t outcomes =
      TotalWeight(candidates) + research::EmptyWeight(emptyWeight, _playerAttribute->cookPoint) + 1;
  // The total is 64-bit but the draw is 32-bit, so a huge total is capped instead of wrapping to a
  // negative bound.
  const int32_t upper = static_cast<int32_t>(std::min<int64_t>(outcomes, std::numeric_limits<int32_t>::max()));
  const int32_t r = engine().random().Range(0, upper);
  mealId = research::PickMeal(candidates, r);
}

// May run again for the same draw: the texts are rewritten, but _compensated lets the weight or
// cook points change once. A drawn meal is still unowned here, so winning the last one takes the
// success branch and not the "nothing left" one.
void Create::RefreshNewMeal() {
  if (!_playerAttribute) _playerAttribute = PlayerAttribute::getInstance();
  if (!_loadMealData) _loadMealData = LoadMealData::getInstance();
  if (mealId != 0) {
    const auto* meal = _loadMealData->Find(mealId);
    SetText(NewMealDesc,
            "恭喜你，研发成功！你研发出了<color=#666600>" + (meal ? meal->name : std::string()) + "</color>");
    SetText(NewMealBuff, "特性：" + (meal ? meal->buffDesc : std::string()));
    if (NewMealTips) NewMealTips->SetActive(true);
    ui::SetPicture(NewMealPicture, PictureTable::getInstance()->Meal(mealId));
    // With a positive successCompensate, each success makes the next one less likely. A failure
    // works the other way, through the cook points that EmptyWeight subtracts.
    if (!_compensated) emptyWeight = engine::SatAdd(emptyWeight, successCompensate);
  } else if (Candidates().empty()) {
    // Nothing was left to find: say so, and the paid research earns nothing.
    ui::SetPicture(NewMealPicture, "");
    SetText(NewMealDesc, "你已经掌握了所有小吃配方");
    SetText(NewMealBuff, "");
    if (NewMealTips) NewMealTips->SetActive(false);
  } else {
    ui::SetPicture(NewMealPicture, "");
    SetText(NewMealDesc,
            "很遗憾，研发失败。但是你的厨艺提升了<color=#666600>" + std::to_string(failCompensate) + "点</color>");
    SetText(NewMealBuff, "");
    if (NewMealTips) NewMealTips->SetActive(false);
    if (!_compensated) _playerAttribute->cookPoint = engine::SatAdd(_playerAttribute->cookPoint, failCompensate);
  }
  _compensated = true;
}

// One button serves both ends of the research: it pays and starts when idle, and opens the result
// when done. In state 2 a click changes nothing.
void Create::CreateMeal() {
  Wake();
  if (!_playerAttribute) _playerAttribute = PlayerAttribute::getInstance();
  if (state == 1) {
    if (_playerAttribute->money < CreateSpend) {
      if (!Tips) Tips = engine().scene().FindWithTag("Tips");
      if (auto* tips = Tips ? Tips->Get<::Tips>() : nullptr)
        tips->ShowTips("资金不足");
      else
        engine().log().Error("Create: no floating tips tagged Tips");
      return;
    }
    _playerAttribute->AddMoney(-static_cast<int64_t>(CreateSpend), MoneyKind::Research);
    state = 2;
    // A bar left full would make the next Update finish this research at once.
    if (auto* bar = Progress ? Progress->Get<::Progress>() : nullptr) bar->time = 0;
  } else if (state == 3) {
    RefreshNewMeal();
    if (NewMeal) engine().tweens().Scale(NewMeal, {1, 1, 1}, kPanelSeconds, {}, engine::Ease::OutQuad);
  }
}

void Create::ConfirmNewMeal() {
  Wake();
  if (!_playerAttribute) _playerAttribute = PlayerAttribute::getInstance();
  if (!_loadMealData) _loadMealData = LoadMealData::getInstance();
  if (NewMeal) engine().tweens().Scale(NewMeal, {0, 0, 0}, kPanelSeconds, {}, engine::Ease::OutQuad);
  // Emptied together with the return to state 1; otherwise Update would find the bar full and go
  // straight back to harvest.
  if (auto* bar = Progress ? Progress->Get<::Progress>() : nullptr) bar->time = 0;
  state = 1;
  // mealId keeps its value after confirming, so the ownership test stops a second confirm from
  // resetting the meal's level and count or counting the success again.
  if (mealId > 0 && !_playerAttribute->meals.contains(mealId) && _loadMealData->Find(mealId)) {
    _playerAttribute->meals[mealId] = 0;
    _playerAttribute->mealsCount[mealId] = 0;
    GameStatistics::getInstance()->CountResearchSuccess();
  }
}

void Create::ADComplete() {
  Wake();
  auto* bar = Progress ? Progress->Get<::Progress>() : nullptr;
  if (!bar) {
    engine().log().Error("Create: no research bar");
    return;
  }
  // Just fills the bar; the next Update notices and makes the draw, as it would after the full
  // wait.
  bar->time = bar->createTime;
  bar->Refresh();
}

void Create::Reflect(engine::TypeBuilder<Create>& t) {
  t.field("CreateButtonText", &Create::CreateButtonText)
      .field("Progress", &Create::Progress)
      .field("CreateSpend", &Create::CreateSpend)
      .field("state", &Create::state)
      .field("NewMeal", &Create::NewMeal)
      .field("mealId", &Create::mealId)
      .field("NewMealDesc", &Create::NewMealDesc)
      .field("NewMealBuff", &Create::NewMealBuff)
      .field("NewMealTips", &Create::NewMealTips)
      .field("emptyWeight", &Create::emptyWeight)
      .field("Probability", &Create::Probability)
      .field("failCompensate", &Create::failCompensate)
      .field("successCompensate", &Create::successCompensate)
      .field("Tips", &Create::Tips)
      .field("CreateButton", &Create::CreateButton)
      .field("NewMealPicture", &Create::NewMealPicture)
      .field("CookPoints", &Create::CookPoints)
      .op("CreateMeal", &Create::CreateMeal)
      .op("ConfirmNewMeal", &Create::ConfirmNewMeal)
      .op("ADComplete", &Create::ADComplete)
      .op("Refresh", &Create::Refresh)
      .op("CalculateProbability", &Create::CalculateProbability)
      .op("CreateOneNewMeal", &Create::CreateOneNewMeal)
      .op("RefreshNewMeal", &Create::RefreshNewMeal);
}
