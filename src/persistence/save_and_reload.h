#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"

// The running game as one JSON document in the preference store under "data": written every
// `saveTime` seconds of game time once a game is under way, restored when the player continues,
// deleted by a new game. The previous good document is kept under "data.backup", so a document
// that cannot be read does not cost the player the game.
class SaveAndReload : public engine::Component {
  ENGINE_COMPONENT(SaveAndReload)
 public:
  // The saved-game document. Its members are the JSON members, in this order and under these
  // names; the three map pairs are parallel lists (the price map values first).
  class Data {
   public:
    int32_t day = 0;
    int32_t money = 0;
    int32_t cookPoint = 0;
    int32_t capacityMax = 0;
    int32_t currntTurnTableTime = 0;
    int32_t turnTableMaxTime = 0;
    std::vector<int32_t> warehouseId;
    std::vector<int32_t> warehouseCount;
    std::vector<int32_t> mealsId;
    std::vector<int32_t> mealsLevel;
    std::vector<int32_t> mealCount;
    std::vector<int32_t> currentPrice;
    std::vector<int32_t> currentId;
    std::array<bool, 5> isLocks{};
    std::array<bool, 5> isEmptys{};
    std::array<bool, 5> isUnlockings{};
    std::array<float, 5> unlockProgresses{};
    std::array<int32_t, 5> ids{};
    std::array<float, 5> times{};
    std::array<bool, 5> stops{};
    float progressInWarehouse = 0;
    bool ifUpgrading = false;
    int32_t stateInCreate = 0;
    float progressInCreate = 0;
    int32_t mealId = 0;
    int32_t emptyWeight = 0;
    std::array<int32_t, 10> mealIdsInMarket{};
    std::array<int32_t, 10> mealPricesInMarket{};
    float progressInMarket = 0;
    float progressInDate = 0;
    int32_t eventId = 0;
    float progressInEvent = 0;
    float duration = 0;
    int32_t crazyBuffId = 0;
    bool isPlaying = false;

    // The document text: indented JSON, members in declaration order.
    std::string ToJson() const;
    // Reads a document. False, with the reason, when the text does not parse, a member is
    // missing or of the wrong type or length, or an id is not one of the tables'; `out` is
    // only written when the whole document is good.
    static bool Parse(const std::string& text, Data& out, std::string& why);
    // The checks of Parse that look past the types: parallel lists, levels, ids in the tables.
    bool Check(std::string& why) const;
  };

  static constexpr const char* kDataKey = "data";
  static constexpr const char* kBackupKey = "data.backup";
  // Beside the document: the wall-clock second of the save (decimal UTC seconds, a string so
  // it outlives 2038), and whether the research result held in it has paid its compensation.
  static constexpr const char* kSavedAtKey = "data.savedAt";
  static constexpr const char* kResearchPaidKey = "data.researchPaid";

  float time = 0;
  float saveTime = 4;
  bool saveCycle = false;
  engine::Node* Warehouse = nullptr;
  engine::Node* MealContent = nullptr;
  engine::Node* Sell = nullptr;
  engine::Node* WarehouseMajor = nullptr;
  engine::Node* ProgressInWarehouse = nullptr;
  engine::Node* Create = nullptr;
  engine::Node* ProgressInCreate = nullptr;
  engine::Node* Market = nullptr;
  engine::Node* MarketContent = nullptr;
  engine::Node* Date = nullptr;
  engine::Node* Event = nullptr;
  engine::Node* ProgressInEvent = nullptr;
  engine::Node* EventIcon = nullptr;
  engine::Node* CrazyThursday = nullptr;

  void Update(float dt) override;

  void SaveData();
  void ReloadData();
  void ClearData();
  void InitData();

  // What a restore came to; the menu tells the player about the last three.
  enum class ReloadResult { Restored, RestoredFromBackup, NoDocument, Refused };
  // ReloadData with its outcome: a document that cannot be read, or a scene that cannot take
  // it, changes nothing; the backup is tried before giving up. `why` gets the reason.
  ReloadResult Reload(std::string* why = nullptr);
  // After a continue: the time since the game was saved is replayed as a return from the
  // background would be. Nothing when the save has no time or the clock now reads earlier.
  void ReplayTimeAway();

  static void Reflect(engine::TypeBuilder<SaveAndReload>& t);

 private:
  struct Parts;
  bool FindParts(Parts& parts, std::string& why) const;
  void Capture(const Parts& parts, Data& d) const;
  void Apply(const Parts& parts, const Data& d);

  // The text of the document last written or restored, known good without parsing it again.
  std::string lastGood_;
};
