#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "engine/component.h"

class PlayerAttribute;

// Six milestones of a run, tested in every frame in which the player's state, the records or the
// slots' locks may have moved (the rest of the time it sleeps, unless its panel is open). Each
// records the earliest day number on which it was seen fulfilled, in the preference store
// ("Achievement1".."Achievement6"), apart from the saved game, so the records outlive new games.
class Achievement : public engine::Component {
  ENGINE_COMPONENT(Achievement)
 public:
  engine::Node* AchievementPanel = nullptr;
  engine::Node* Meals = nullptr;        // the stall slots
  engine::Node* Notices = nullptr;      // the notice banner, found by tag "Notices": a first record is announced
  engine::Node* EntryButton = nullptr;  // the way in, captioned "成就 2/6": how many are recorded

  void OnCreate() override;
  void Update(float dt) override;

  void CheckAchievement();
  void CheckAchievement1();
  void CheckAchievement2();
  void CheckAchievement3();
  void CheckAchievement4();
  void CheckAchievement5();
  void CheckAchievement6();
  void EnterAchievementPanel();
  void ExitAchievementPanel();
  // How far the current game is towards achievement `number` (1..6): "3/5", "3.4万/100万".
  std::string ProgressText(int32_t number);
  // How many of the six are recorded.
  int32_t DoneCount();

  static void Reflect(engine::TypeBuilder<Achievement>& t);

 private:
  void Record(int number);

  PlayerAttribute* _playerAttribute = nullptr;
  // The entry button's last text and the count of achievements it was made from.
  std::string shownEntry_;
  int32_t shownDone_ = 0;
  bool entryShown_ = false;
  // What the tests over the meals and the sales last read (see CheckAchievement).
  struct Checked {
    const PlayerAttribute* of;  // another player's lists may have reached the same versions
    uint64_t meals, sales;
    int32_t day;
    uint64_t records;
  };
  std::optional<Checked> checked_;
  // The count as of the store's change count it was read at: read again only after a change.
  int32_t done_ = 0;
  uint64_t doneAt_ = 0;
  bool doneRead_ = false;
};

// One row of the achievement list: the recorded day in green, or "未完成" in grey, and the
// current game's progress towards it.
class AchievementItem : public engine::Component {
  ENGINE_COMPONENT(AchievementItem)
 public:
  int32_t id = 0;
  int32_t achieveDay = 0;
  std::string desc;
  engine::Node* State = nullptr;
  engine::Node* Progress = nullptr;  // how far the current game is, under the description
  std::string title;                 // the short name a notice gives when the achievement is first reached

  void Update(float dt) override;
  void Refresh();

  static void Reflect(engine::TypeBuilder<AchievementItem>& t);

 private:
  // What the state label was last given, for which achievement and as of which change count of
  // the store: while all three hold, there is nothing to read or write.
  std::string shown_;
  int32_t shownId_ = 0;
  uint64_t shownAt_ = 0;
  bool stateShown_ = false;
};

namespace ui {
// The preference key of achievement `number` (1..6).
std::string AchievementKey(int32_t number);
// "have/goal" with both in short numbers ("3.4万/100万"); `have` is shown up to the goal.
std::string ProgressOf(int64_t have, int64_t goal);
}  // namespace ui
