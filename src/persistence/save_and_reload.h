#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/component.h"
#include "engine/prefs.h"

// The running game as one JSON document in the preference store under "data": written every
// `saveTime` seconds of game time once a game is under way, restored when the player continues,
// deleted by a new game. The previous good document is kept under "data.backup", so a document
// that cannot be read does not cost the player the game; "good" is the same check a continue
// applies. Besides, the last good document of each of the last five game days is kept as a
// copy the settings can restore (a new game keeps them), and a game can be exported to a file
// and imported from one.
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
    // The checks of Parse that look past the types: parallel lists, ids in the tables, and
    // every value the game could never have reached (docs/saves.md lists the rule of each).
    bool Check(std::string& why) const;

    // What the running scene lets a timer of the document hold.
    struct Limits {
      std::array<float, 5> unlockDuration{kNoLimit, kNoLimit, kNoLimit, kNoLimit, kNoLimit};
      float expansionDuration = kNoLimit;
      float researchDuration = kNoLimit;
      float marketRefresh = kNoLimit;
      float dayLength = kNoLimit;
    };
    static constexpr float kNoLimit = 3.4028235e38f;
    // Brings the values whose meaning is plain into range (a timer into its period, a price into
    // its material's market range, spins used into those allowed) and says what it changed.
    void Clamp(const Limits& limits, std::vector<std::string>& notes);
  };

  static constexpr const char* kDataKey = "data";
  static constexpr const char* kBackupKey = "data.backup";
  // Which game the stored document belongs to, so each game keeps its own daily copies.
  static constexpr const char* kGameKey = "data.game";
  // The daily copies: "data.copy.0" to "data.copy.4", in no order (each says when it was made).
  static constexpr const char* kCopyKeyPrefix = "data.copy.";
  static constexpr int kCopyCount = 5;

  // Whether there is a saved game to continue: the document, or its backup when it is gone.
  static bool HasSavedGame(const engine::Prefs& prefs);
  // Beside the document: the wall-clock second of the save (decimal UTC seconds, a string so
  // it outlives 2038), and whether the research result held in it has paid its compensation.
  static constexpr const char* kSavedAtKey = "data.savedAt";
  // What the log says of a write of the saved game the disk refused, before the reason.
  static constexpr const char* kNotWritten = "the saved game could not be written to storage";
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

  // A good document of one game day, kept for the settings to restore.
  struct Copy {
    std::string key;   // its preference key
    std::string game;  // the game it belongs to
    int32_t day = 0;
    int32_t money = 0;
    int64_t savedAt = 0;  // wall clock, Unix seconds
    std::string document;
  };
  // The daily copies, newest first.
  std::vector<Copy> Copies() const;

  // The document of the game as it stands: the running game captured now, or at the menu the
  // stored one. Empty when there is none.
  std::string CurrentDocument();
  // Replaces the game by `document` when it passes the check a continue applies; otherwise
  // changes nothing. The game it replaces (running or stored) is kept among the daily copies,
  // and the new one starts saving at once. False with the reason in lastRefusal().
  bool ReplaceGame(const std::string& document);
  // ReplaceGame with copy `index` of Copies().
  bool RestoreCopy(int32_t index);
  // Writes the current document to `path` (a new file beside the data when empty: the folder
  // ExportFolder()); the path written, or empty with the reason in lastRefusal().
  std::string ExportData(const std::string& path);
  // ReplaceGame with the document in the file at `path`.
  bool ImportData(const std::string& path);
  // Where exports go and where an import is looked for: "exports" in the data directory.
  std::string ExportFolder() const;
  const std::string& lastRefusal() const { return lastRefusal_; }
  // For the console: the copies as [{"day", "money", "savedAt"}] newest first, and the reason.
  nlohmann::json CopyList();
  std::string LastRefusal() { return lastRefusal_; }

  static void Reflect(engine::TypeBuilder<SaveAndReload>& t);

 private:
  struct Parts;
  bool FindParts(Parts& parts, std::string& why) const;
  void Capture(const Parts& parts, Data& d) const;
  void Apply(const Parts& parts, const Data& d);
  Data::Limits LimitsOf(const Parts& parts) const;
  // Parse, then the clamps of the running scene, each logged: the one check every document
  // passes before it is restored, backed up, copied or imported.
  bool ReadDocument(const std::string& text, const Parts& parts, Data& out, std::string& why) const;
  bool IsGood(const std::string& text) const;
  // Keeps `document` of game `game` as the copy of its day.
  void KeepCopy(const std::string& document, const std::string& game);
  void KeepCopy(const std::string& document, const Data& d, const std::string& game);
  std::string GameId();
  std::string NewGameId() const;
  std::string lastRefusal_;
  // Where the current game day's copy went: its later saves go to the same place.
  std::string copyGame_, copyKey_;
  int32_t copyDay_ = 0;

  // The text of the document last written or restored, known good without parsing it again.
  std::string lastGood_;
};
