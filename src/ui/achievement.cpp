#include "ui/achievement.h"

#include "engine/engine.h"
#include "engine/ui.h"
#include "stall/meal.h"
#include "state/player_attribute.h"
#include "ui/feedback.h"

namespace ui {
std::string AchievementKey(int32_t number) {
  return "Achievement" + std::to_string(number);
}
}  // namespace ui

namespace {
constexpr float kPanelSeconds = 0.3f;
constexpr int32_t kWarehouseGoal = 2000;
constexpr size_t kMealGoal = 25;
constexpr int64_t kSalesGoal = 1000000;
constexpr int32_t kMoneyGoal = 10000000;
}  // namespace

void Achievement::OnCreate() {
  _playerAttribute = PlayerAttribute::getInstance();
}

void Achievement::Update(float) {
  CheckAchievement();
}

void Achievement::CheckAchievement() {
  if (!_playerAttribute) return;
  CheckAchievement1();
  CheckAchievement2();
  CheckAchievement3();
  CheckAchievement4();
  CheckAchievement5();
  CheckAchievement6();
}

// The day only ever moves down: a later game can beat a record, never lose it.
void Achievement::Record(int number) {
  auto& prefs = engine().prefs();
  const std::string key = ui::AchievementKey(number);
  const int32_t day = _playerAttribute->day;
  const bool first = !prefs.HasKey(key);
  if (first || day < prefs.GetInt(key)) prefs.SetInt(key, day);
  if (!first) return;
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
  int64_t sold = 0;
  for (auto [id, count] : _playerAttribute->mealsCount) sold += count;
  if (sold >= kSalesGoal) Record(5);
}

void Achievement::CheckAchievement6() {
  if (_playerAttribute->money >= kMoneyGoal) Record(6);
}

void Achievement::EnterAchievementPanel() {
  if (AchievementPanel) engine().tweens().Scale(AchievementPanel, {1, 1, 1}, kPanelSeconds);
}

void Achievement::ExitAchievementPanel() {
  if (AchievementPanel) engine().tweens().Scale(AchievementPanel, {0, 0, 0}, kPanelSeconds);
}

void Achievement::Reflect(engine::TypeBuilder<Achievement>& t) {
  t.field("AchievementPanel", &Achievement::AchievementPanel)
      .field("Meals", &Achievement::Meals)
      .field("Notices", &Achievement::Notices)
      .op("CheckAchievement", &Achievement::CheckAchievement)
      .op("CheckAchievement1", &Achievement::CheckAchievement1)
      .op("CheckAchievement2", &Achievement::CheckAchievement2)
      .op("CheckAchievement3", &Achievement::CheckAchievement3)
      .op("CheckAchievement4", &Achievement::CheckAchievement4)
      .op("CheckAchievement5", &Achievement::CheckAchievement5)
      .op("CheckAchievement6", &Achievement::CheckAchievement6)
      .op("EnterAchievementPanel", &Achievement::EnterAchievementPanel)
      .op("ExitAchievementPanel", &Achievement::ExitAchievementPanel);
}

void AchievementItem::Update(float) {
  Refresh();
}

void AchievementItem::Refresh() {
  const int32_t day = engine().prefs().GetInt(ui::AchievementKey(id), 0);
  engine::SetText(State,
                  day < 1 ? "<color=#a9a9a9>未完成</color>" : "<color=#228b22>第" + std::to_string(day) + "天</color>");
}

void AchievementItem::Reflect(engine::TypeBuilder<AchievementItem>& t) {
  t.field("id", &AchievementItem::id)
      .field("achieveDay", &AchievementItem::achieveDay)
      .field("desc", &AchievementItem::desc)
      .field("State", &AchievementItem::State)
      .field("title", &AchievementItem::title)
      .op("Refresh", &AchievementItem::Refresh);
}
