/*
 * Runs the lucky wheel from payment to prize. Play checks the allowance and the money, charges the
 * player, raises the mask and draws the final angle at once; the animation only shows it, and
 * Award turns the angle into a sector when the wheel has come to rest. Award pays the prize and
 * opens its panel, and Reset closes the panel and readies the wheel. Spins used, spins allowed and
 * money live in PlayerAttribute, and RefreshTime shows them every frame.
 */
#include "square/turntable.h"

#include "data/tables.h"
#include "engine/engine.h"
#include "engine/numbers.h"
#include "state/player_attribute.h"
#include "ui/feedback.h"
#include "ui/pictures.h"
#include "ui/tips.h"

namespace square {

// Brings any angle, negative ones too, into 0 to 359: -30 becomes 330. The sector bounds are
// inclusive, and an angle that no sector covers counts as sector 0, which has no prize.
int32_t SectorOf(int32_t angleDegrees) {
  const int32_t a = ((angleDegrees % 360) + 360) % 360;
  for (int32_t s = 0; s < 6; ++s)
    if (a >= kSectors[s].first && a <= kSectors[s].last) return s;
  return 0;
}

// Moves a stop in the last eight degrees of a turn past zero: 3955 leaves 355, so it becomes 3965,
// which leaves 5.
int32_t AdjustAngle(int32_t raw) {
  return raw % 360 >= 352 ? raw + 10 : raw;
}

}  // namespace square

namespace {
constexpr float kSpinSeconds = 5;
constexpr float kRestSeconds = 1;
constexpr float kPanelSeconds = 0.2f;

using engine::SetText;
}  // namespace

PlayerAttribute* Turntable::pa() {
  if (!_playerAttribute) _playerAttribute = PlayerAttribute::getInstance();
  return _playerAttribute;
}

LoadMealData* Turntable::lmd() {
  if (!_loadMealData) _loadMealData = LoadMealData::getInstance();
  return _loadMealData;
}

void Turntable::OnCreate() {
  pa();
  lmd();
  Tips = engine().scene().FindWithTag("Tips");
  RefreshGift5Intro();
}

void Turntable::Update(float) {
  // The key goes through Play, so it is checked, charged and counted like any other spin.
  if (engine().input().GetKeyDown('W')) Play();
  RefreshTime();
}

void Turntable::ShowTip(const std::string& text) {
  if (auto* tips = Tips ? Tips->Get<::Tips>() : nullptr)
    tips->ShowTips(text);
  else
    engine().log().Error("Turntable: no tips for \"" + text + "\"");
}

void Turntable::Play() {
  PlayerAttribute* p = pa();
  // Used at or beyond the allowance both mean no spin left (a damaged save could hold more
  // used than allowed; that must not open unlimited spins).
  if (p->currntTurnTableTime >= p->turnTableMaxTime) {
    ShowTip("今日次数已用完");
    return;
  }
  if (p->money < spend) {
    ShowTip("资金不足");
    return;
  }
  // The fee and the count are taken before the animation starts, while the prize is given only
  // when it has ended.
  p->AddMoney(-static_cast<int64_t>(spend), MoneyKind::WheelSpin);
  p->currntTurnTableTime += 1;
  if (Mask) Mask->SetActive(true);

  // Between ten and just under twenty full turns; only the remainder after whole turns decides the
  // prize.
  const int32_t randomAngle = square::AdjustAngle(engine().random().Range(3600, 7200));
  engine::Engine& e = engine();
  // Each spin carries its own angle through both completions.
  e.tweens().Rotate(
      Table, static_cast<float>(randomAngle), kSpinSeconds,
      [this, randomAngle] {
        // Scaling a wheel already at full size to 1 changes nothing visible, so this tween serves
        // as a one-second pause before the prize.
        engine().tweens().Scale(Table, {1, 1, 1}, kRestSeconds, [this, randomAngle] { Award(randomAngle); });
      },
      engine::Ease::OutCubic);
}

// Sector 0 only opens its panel, sectors 1 to 4 pay from the money table, and sector 5 gives a
// dark recipe not yet owned or, when none is left, the jackpot.
void Turntable::Award(int32_t angle) {
  const int32_t a = ((angle % 360) + 360) % 360;
  engine().log().Info(std::to_string(a));
  const int32_t sector = square::SectorOf(a);
  PlayerAttribute* p = pa();
  if (sector == 0) {
    engine().tweens().Scale(NoGiftPanle, {1, 1, 1}, kPanelSeconds);
    return;
  }
  if (sector <= 4) {
    engine().tweens().Scale(Panel(sector), {1, 1, 1}, kPanelSeconds);
    p->AddMoney(square::kSectorMoney[sector], MoneyKind::WheelPrize);
    return;
  }
  const std::vector<int32_t> dark = GetNotOwnedDarkMeal();
  if (!dark.empty()) {
    const int32_t id = dark[static_cast<size_t>(engine().random().Range(0, static_cast<int32_t>(dark.size())))];
    // Having the key is what marks a recipe as owned: GetNotOwnedDarkMeal tests contains, so an
    // entry of 0 already keeps this one from being drawn again.
    p->meals[id] = 0;
    p->mealsCount[id] = 0;
    GameStatistics::getInstance()->CountWheelRecipe();
    const LoadMealData::MealData* meal = lmd()->Find(id);
    SetText(Gift5PanelDesc,
            "欧皇附体！！解锁了黑暗料理配方————<color=#666600>" + (meal ? meal->name : std::string()) + "</color>");
    ui::SetPicture(Gift5Picture, PictureTable::getInstance()->Meal(id));
    engine().tweens().Scale(Gift5Panel, {1, 1, 1}, kPanelSeconds);
    // Must follow the insertion above, because winning the last dark recipe turns the sector's
    // advertised prize into money.
    RefreshGift5Intro();
    return;
  }
  // The amount is written out here and in RefreshGift5Intro, so a change to kJackpotMoney must be
  // made in both texts too.
  SetText(Gift5PanelDesc, "欧皇附体！！获得了奖金<color=#666600>100000元</color>");
  ui::SetPicture(Gift5Picture, "");
  engine().tweens().Scale(Gift5Panel, {1, 1, 1}, kPanelSeconds);
  p->AddMoney(square::kJackpotMoney, MoneyKind::WheelPrize);
}

// Maps a sector number to its panel; an unknown number gives null, which Reset tests for.
engine::Node* Turntable::Panel(int32_t order) const {
  switch (order) {
    case 0:
      return NoGiftPanle;
    case 1:
      return Gift1Panel;
    case 2:
      return Gift2Panel;
    case 3:
      return Gift3Panel;
    case 4:
      return Gift4Panel;
    case 5:
      return Gift5Panel;
    default:
      return nullptr;
  }
}

// The order is the sector whose panel is to close. The wheel and the mask are reset even when it
// matches no panel.
void Turntable::Reset(int32_t order) {
  if (Table) Table->rotationZ = 0;
  if (Mask) Mask->SetActive(false);
  if (engine::Node* panel = Panel(order)) engine().tweens().Scale(panel, {0, 0, 0}, kPanelSeconds);
}

void Turntable::Exit() {
  node()->SetActive(false);
}

// Raises the allowance and leaves the used count alone, so 3/3 becomes 3/4. The addition
// saturates, so a very large allowance stays at its limit and does not wrap to a negative one.
void Turntable::ADtime() {
  pa()->turnTableMaxTime = engine::SatAdd(pa()->turnTableMaxTime, 1);
}

void Turntable::RefreshTime() {
  PlayerAttribute* p = pa();
  SetText(Time, std::to_string(p->currntTurnTableTime) + "/" + std::to_string(p->turnTableMaxTime));
  // Offered only once the allowance is used up.
  if (ADTime) ADTime->SetActive(p->currntTurnTableTime >= p->turnTableMaxTime);
  // The same two conditions that Play tests, so the button looks available just when a spin would
  // be accepted.
  ui::SetAvailable(PlayButton, p->currntTurnTableTime < p->turnTableMaxTime && p->money >= spend);
}

void Turntable::RefreshGift5Intro() {
  SetText(Gift5Intro, GetNotOwnedDarkMeal().empty() ? "100000元" : "黑暗料理配方");
}

// Collects the ids of dark meals the player lacks. An empty result is what switches sector 5 from
// a recipe to the jackpot, both in its label and in Award.
std::vector<int32_t> Turntable::GetNotOwnedDarkMeal() {
  std::vector<int32_t> ids;
  PlayerAttribute* p = pa();
  for (auto [id, meal] : lmd()->dbDictionary)
    if (meal.ifDark == 1 && !p->meals.contains(id)) ids.push_back(id);
  return ids;
}

void Turntable::Reflect(engine::TypeBuilder<Turntable>& t) {
  t.field("Table", &Turntable::Table)
      .field("NoGiftPanle", &Turntable::NoGiftPanle)
      .field("Gift1Panel", &Turntable::Gift1Panel)
      .field("Gift2Panel", &Turntable::Gift2Panel)
      .field("Gift3Panel", &Turntable::Gift3Panel)
      .field("Gift4Panel", &Turntable::Gift4Panel)
      .field("Gift5Panel", &Turntable::Gift5Panel)
      .field("Gift5PanelDesc", &Turntable::Gift5PanelDesc)
      .field("Gift5Intro", &Turntable::Gift5Intro)
      .field("Mask", &Turntable::Mask)
      .field("Time", &Turntable::Time)
      .field("Tips", &Turntable::Tips)
      .field("spend", &Turntable::spend)
      .field("ADTime", &Turntable::ADTime)
      .field("PlayButton", &Turntable::PlayButton)
      .field("Gift5Picture", &Turntable::Gift5Picture)
      .op("Play", &Turntable::Play)
      .op("Award", &Turntable::Award)
      .op("Reset", &Turntable::Reset)
      .op("Exit", &Turntable::Exit)
      .op("ADtime", &Turntable::ADtime)
      .op("RefreshTime", &Turntable::RefreshTime)
      .op("RefreshGift5Intro", &Turntable::RefreshGift5Intro)
      .op("GetNotOwnedDarkMeal", &Turntable::GetNotOwnedDarkMeal);
}
