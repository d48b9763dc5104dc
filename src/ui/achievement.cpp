/*
 * Tests six milestones against the player's state, stores the earliest day each one was met, and
 * keeps the entry button, the panel's progress lines and the rows' state labels in step with those
 * records. An update of Achievement runs the checks first and counts the records afterwards, so a
 * record made in this frame is in the caption at once. The preference store's change count ties
 * the parts together: the cached count, the gated checks and each row compare it with the count
 * they last saw and do their work again only when it has moved.
 */
#include "ui/achievement.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/ui.h"
#include "stall/meal.h"
#include "state/player_attribute.h"
#include "ui/collection.h"
#include "ui/feedback.h"

namespace ui {
// Record, DoneCount and the rows all build the key here. A different format would leave the days
// already stored under keys that nothing reads.
std::string AchievementKey(int32_t number) {
  return "Achievement" + std::to_string(number);
}
// A value past the goal is cut to it: 12000000 of 10000000 reads "1000万/1000万", and a negative one
// reads 0. The goal must not be negative, as std::clamp needs its lower bound at or below the
// upper one.
std::string ProgressOf(int64_t have, int64_t goal) {
  return ShortNumber(std::clamp<int64_t>(have, 0, goal)) + "/" + ShortNumber(goal);
}
}  // namespace ui

namespace {
constexpr float kPanelSeconds = 0.3f;
constexpr int32_t kWarehouseGoal = 2000;
constexpr size_t kMealGoal = 25;
constexpr int64_t kSalesGoal = 1000000;
constexpr int32_t kMoneyGoal = 10000000;
// Bounds the count and the caption only. One more achievement also needs its own case in
// ProgressText and its own call in CheckAchievement.
constexpr int32_t kAchievements = 6;
constexpr int32_t kTopLevel = 3;

// Check 5 and its progress text share this sum, so the text cannot disagree with the test.
int64_t Sold(const PlayerAttribute& pa) {
  int64_t sold = 0;
  for (auto [id, count] : pa.mealsCount) sold += count;
  return sold;
}
}  // namespace

void Achievement::OnCreate() {
  _playerAttribute = PlayerAttribute::getInstance();
}

void Achievement::Update(float) {
  CheckAchievement();
  const int32_t done = DoneCount();
  const engine::Label* entry = engine::LabelOf(EntryButton);
  // The label's own text is compared too, so a caption overwritten from elsewhere is put back at
  // the next update. Without a label only the count decides.
  if (!entryShown_ || done != shownDone_ || (entry && entry->text != shownEntry_)) {
    shownEntry_ = "成就 " + std::to_string(done) + "/" + std::to_string(kAchievements);
    shownDone_ = done;
    entryShown_ = true;
    engine::SetText(EntryButton, shownEntry_);
  }
  if (!AchievementPanel || !AchievementPanel->IsDrawn()) {
    // Closed, the checks read only the player's state, the records and the slots' locks (whose
    // covers are switched on and off as they move): nothing to do until one of them changes.
    if (!AchievementPanel || !engine().tweens().Scaling(AchievementPanel)) {
      // Reached only when no tween is scaling the panel. An opening panel that is not drawn yet
      // keeps the updates going, so its rows get their progress as soon as an update finds it
      // drawn.
      Sleep(Until::StateChange);
      Sleep(Until::RecordsChange);
      Sleep(Until::TreeChange);
    }
    return;
  }
  for (AchievementItem* item : engine().scene().FindAll<AchievementItem>())
    engine::SetText(item->Progress, "进度 " + ProgressText(item->id));
}

int32_t Achievement::DoneCount() {
  const auto& prefs = engine().prefs();
  // The flag is needed besides the change count, because a count of 0 would otherwise match the
  // initial doneAt_ before anything was read.
  if (doneRead_ && doneAt_ == prefs.changes()) return done_;
  int32_t done = 0;
  // A missing key reads as 0 and a recorded day counts from 1 up, the same limit the rows use for
  // "未完成".
  for (int32_t i = 1; i <= kAchievements; ++i) done += prefs.GetInt(ui::AchievementKey(i), 0) >= 1 ? 1 : 0;
  done_ = done;
  doneAt_ = prefs.changes();
  doneRead_ = true;
  return done;
}

std::string Achievement::ProgressText(int32_t number) {
  if (!_playerAttribute) return "";
  const PlayerAttribute& pa = *_playerAttribute;
  switch (number) {
    case 1: {
      // A slot that is still unlocking is not open yet: five slots with one locked and one
      // unlocking read "3/5". Children without a Meal component are left out of both numbers.
      int64_t open = 0, slots = 0;
      for (size_t i = 0; Meals && i < Meals->childCount(); ++i)
        if (const ::Meal* slot = Meals->child(i)->Get<::Meal>()) {
          ++slots;
          open += slot->isLock || slot->isUnlocking ? 0 : 1;
        }
      return ui::ProgressOf(open, slots);
    }
    case 2: {
      int32_t best = 0;
      for (auto [id, level] : pa.meals) best = std::max(best, level);
      // With no meals the best level stays 0, so the text starts from the lowest word. The clamp
      // keeps the level where QualityWord has a word to give.
      return ui::QualityWord(std::clamp(best, 0, kTopLevel)) + "/" + ui::QualityWord(kTopLevel);
    }
    case 3:
      return ui::ProgressOf(pa.capacityMax, kWarehouseGoal);
    case 4:
      return ui::ProgressOf(static_cast<int64_t>(pa.meals.size()), kMealGoal);
    case 5:
      return ui::ProgressOf(Sold(pa), kSalesGoal);
    case 6:
      return ui::ProgressOf(pa.money, kMoneyGoal);
    default:
      return "";
  }
}

void Achievement::CheckAchievement() {
  if (!_playerAttribute) return;
  const PlayerAttribute& pa = *_playerAttribute;
  // Run on each call, because the slots' lock flags are not among the values that Checked
  // remembers.
  CheckAchievement1();
  // The tests over the meals owned and the sales, run again only when what they read changed:
  // the lists, the day a record would take, or the records themselves.
  auto read = [&] {
    return Checked{&pa, pa.meals.version(), pa.mealsCount.version(), pa.day, engine().prefs().changes()};
  };
  const Checked now = read();
  // With no earlier reading this is true, and the two conditions below then stop before they
  // dereference the empty optional.
  const bool other = !checked_ || now.of != checked_->of;
  const bool meals =
      other || now.meals != checked_->meals || now.day != checked_->day || now.records != checked_->records;
  const bool sales =
      other || now.sales != checked_->sales || now.day != checked_->day || now.records != checked_->records;
  if (meals) CheckAchievement2();
  CheckAchievement3();
  if (meals) CheckAchievement4();
  if (sales) CheckAchievement5();
  CheckAchievement6();
  // A record written by these changes the store: as of now, after them.
  checked_ = read();
}

// The day only ever moves down: a later game can beat a record, never lose it.
void Achievement::Record(int number) {
  auto& prefs = engine().prefs();
  const std::string key = ui::AchievementKey(number);
  const int32_t day = _playerAttribute->day;
  // Must be read before SetInt, which creates the key; afterwards a first record would look like
  // an old one and go unannounced.
  const bool first = !prefs.HasKey(key);
  // With day 12 on record, day 9 replaces it and day 15 leaves it alone.
  if (first || day < prefs.GetInt(key)) prefs.SetInt(key, day);
  if (!first) return;
  // The title comes from the row with the same id; if there is none, or its title is empty, the
  // notice shows the key instead.
  std::string title;
  for (const AchievementItem* item : engine().scene().FindAll<AchievementItem>())
    if (item->id == number) title = item->title;
  ui::ShowNotice(engine(), Notices, "达成成就：" + (title.empty() ? key : title));
}

void Achievement::CheckAchievement1() {
  if (!Meals) return;  // no slots to judge is not the same as every slot unlocked
  for (size_t i = 0; i < Meals->childCount(); ++i) {
    const ::Meal* slot = Meals->child(i)->Get<::Meal>();
    if (slot && (slot->isLock || slot->isUnlocking)) return;
  }
  Record(1);
}

void Achievement::CheckAchievement2() {
  for (auto [id, level] : _playerAttribute->meals)
    if (level == 3) {
      Record(2);
      return;
    }
}

void Achievement::CheckAchievement3() {
  if (_playerAttribute->capacityMax >= kWarehouseGoal) Record(3);
}

void Achievement::CheckAchievement4() {
  if (_playerAttribute->meals.size() >= kMealGoal) Record(4);
}

// Summed in 64 bits: a total past the 32-bit range must not wrap round below the goal.
void Achievement::CheckAchievement5() {
  if (Sold(*_playerAttribute) >= kSalesGoal) Record(5);
}

void Achievement::CheckAchievement6() {
  if (_playerAttribute->money >= kMoneyGoal) Record(6);
}

// The wake comes first because a closed panel may have left this component asleep. The running
// tween then keeps it awake until the panel is drawn.
void Achievement::EnterAchievementPanel() {
  Wake();
  if (AchievementPanel) engine().tweens().Scale(AchievementPanel, {1, 1, 1}, kPanelSeconds);
}

// No wake is needed: while the panel is drawn, Update returns without going to sleep.
void Achievement::ExitAchievementPanel() {
  if (AchievementPanel) engine().tweens().Scale(AchievementPanel, {0, 0, 0}, kPanelSeconds);
}

void Achievement::Reflect(engine::TypeBuilder<Achievement>& t) {
  t.field("AchievementPanel", &Achievement::AchievementPanel)
      .field("Meals", &Achievement::Meals)
      .field("Notices", &Achievement::Notices)
      .field("EntryButton", &Achievement::EntryButton)
      .op("CheckAchievement", &Achievement::CheckAchievement)
      .op("CheckAchievement1", &Achievement::CheckAchievement1)
      .op("CheckAchievement2", &Achievement::CheckAchievement2)
      .op("CheckAchievement3", &Achievement::CheckAchievement3)
      .op("CheckAchievement4", &Achievement::CheckAchievement4)
      .op("CheckAchievement5", &Achievement::CheckAchievement5)
      .op("CheckAchievement6", &Achievement::CheckAchievement6)
      .op("EnterAchievementPanel", &Achievement::EnterAchievementPanel)
      .op("ExitAchievementPanel", &Achievement::ExitAchievementPanel)
      .op("ProgressText", &Achievement::ProgressText)
      .op("DoneCount", &Achievement::DoneCount);
}

void AchievementItem::Update(float) {
  Refresh();
  Sleep(Until::RecordsChange);  // what it shows is a record
}

void AchievementItem::Refresh() {
  const auto& prefs = engine().prefs();
  const engine::Label* label = engine::LabelOf(State);
  // The label is left alone only if the id, the store's change count and the text on it are all as
  // last written. The id is part of the test because it can be changed through reflection after
  // the first refresh.
  if (stateShown_ && shownId_ == id && shownAt_ == prefs.changes() && (!label || label->text == shown_)) return;
  const int32_t day = prefs.GetInt(ui::AchievementKey(id), 0);
  shown_ = day < 1 ? "<color=#a9a9a9>未完成</color>" : "<color=#228b22>第" + std::to_string(day) + "天</color>";
  engine::SetText(State, shown_);
  shownId_ = id;
  shownAt_ = prefs.changes();
  stateShown_ = true;
}

void AchievementItem::Reflect(engine::TypeBuilder<AchievementItem>& t) {
  t.field("id", &AchievementItem::id)
      .field("achieveDay", &AchievementItem::achieveDay)
      .field("desc", &AchievementItem::desc)
      .field("State", &AchievementItem::State)
      .field("Progress", &AchievementItem::Progress)
      .field("title", &AchievementItem::title)
      .op("Refresh", &AchievementItem::Refresh);
}
