// The saved game's copies: one good document per game day for the last five days, restorable
// from the settings; export to a file and import from one. Every document that comes back in
// passes the same check as a continue, and the game it replaces is kept among the copies.
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "calendar/event.h"
#include "engine/engine.h"
#include "persistence/save_and_reload.h"
#include "persistence/save_parts.h"
#include "research/create.h"
#include "state/player_attribute.h"

namespace {

// A document file any bigger is not one the game wrote (a game's document is a few kilobytes).
constexpr std::uintmax_t kLargestDocument = 1 << 20;

std::string CopyKey(int k) {
  return std::string(SaveAndReload::kCopyKeyPrefix) + std::to_string(k);
}

// A copy's wrapper: which game, when, and the document itself, kept as the text it was.
bool ReadCopy(const std::string& key, const std::string& text, SaveAndReload::Copy& out) {
  const auto j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object() || !j.contains("document") || !j["document"].is_string()) return false;
  out.key = key;
  out.game = j.value("game", std::string());
  out.day = j.value("day", 0);
  out.money = j.value("money", 0);
  out.savedAt = j.value("savedAt", int64_t{0});
  out.document = j["document"].get<std::string>();
  return true;
}

}  // namespace

std::string SaveAndReload::NewGameId() const {
  // Not the game's own random numbers: a game's draws must not depend on its saves.
  std::random_device rd;
  return std::to_string(engine().clock().NowUnixSeconds()) + "-" + std::to_string(rd() % 1000000);
}

std::string SaveAndReload::GameId() {
  auto& prefs = engine().prefs();
  if (!prefs.HasKey(kGameKey)) prefs.SetString(kGameKey, NewGameId());
  return prefs.GetString(kGameKey);
}

std::vector<SaveAndReload::Copy> SaveAndReload::Copies() const {
  const auto& prefs = engine().prefs();
  std::vector<Copy> out;
  for (int k = 0; k < kCopyCount; ++k) {
    Copy c;
    if (prefs.HasKey(CopyKey(k)) && ReadCopy(CopyKey(k), prefs.GetString(CopyKey(k)), c)) out.push_back(std::move(c));
  }
  // Newest first; two copies made within one second, the later day first.
  std::stable_sort(out.begin(), out.end(), [](const Copy& a, const Copy& b) {
    return a.savedAt != b.savedAt ? a.savedAt > b.savedAt : a.day > b.day;
  });
  return out;
}

void SaveAndReload::KeepCopy(const std::string& document, const std::string& game) {
  Data d;
  std::string why;
  if (Data::Parse(document, d, why)) KeepCopy(document, d, game);
}

void SaveAndReload::KeepCopy(const std::string& document, const Data& d, const std::string& game) {
  auto& prefs = engine().prefs();
  // The copy of this game's day if there is one, else a free place, else the oldest copy. Saves
  // of one day go to the place the day's first save found, without reading the copies again.
  std::string slot = copyGame_ == game && copyDay_ == d.day && prefs.HasKey(copyKey_) ? copyKey_ : std::string();
  std::string freeSlot, oldestSlot;
  int64_t oldest = INT64_MAX;
  for (int k = 0; k < kCopyCount && slot.empty(); ++k) {
    const std::string key = CopyKey(k);
    Copy c;
    if (!prefs.HasKey(key) || !ReadCopy(key, prefs.GetString(key), c)) {
      if (freeSlot.empty()) freeSlot = key;
      continue;
    }
    if (c.game == game && c.day == d.day) slot = key;
    if (c.savedAt < oldest) {
      oldest = c.savedAt;
      oldestSlot = key;
    }
  }
  if (slot.empty()) slot = freeSlot.empty() ? oldestSlot : freeSlot;
  copyGame_ = game;
  copyDay_ = d.day;
  copyKey_ = slot;
  nlohmann::json wrapper = {{"game", game},
                            {"day", d.day},
                            {"money", d.money},
                            {"savedAt", engine().clock().NowUnixSeconds()},
                            {"document", document}};
  prefs.SetString(slot, wrapper.dump());
}

std::string SaveAndReload::CurrentDocument() {
  if (saveCycle) {
    Parts parts;
    std::string why;
    if (!FindParts(parts, why)) return {};
    Data d;
    Capture(parts, d);
    return d.ToJson();
  }
  const auto& prefs = engine().prefs();
  if (prefs.HasKey(kDataKey)) return prefs.GetString(kDataKey);
  return prefs.GetString(kBackupKey);
}

bool SaveAndReload::ReplaceGame(const std::string& document) {
  lastRefusal_.clear();
  auto& log = engine().log();
  Parts parts;
  Data d;
  std::string why;
  if (!FindParts(parts, why) || !ReadDocument(document, parts, d, why)) {
    lastRefusal_ = why;
    log.Error("saved game not taken, nothing changed: " + why);
    return false;
  }
  auto& prefs = engine().prefs();
  // The game being replaced goes to the copies first: the running one as it stands now, or
  // the one stored for the menu's continue.
  if (saveCycle) {
    SaveData();
  } else {
    for (const char* key : {kDataKey, kBackupKey})
      if (prefs.HasKey(key)) {
        if (const std::string old = prefs.GetString(key); IsGood(old)) KeepCopy(old, GameId());
        break;
      }
  }
  // From a new game's state, as continuing in a new session does: nothing of the replaced game
  // may linger where the document is silent (stock it lacks, an event it does not have).
  PlayerAttribute::getInstance()->InitAttribute();
  if (parts.event->eventId != 0 && d.eventId == 0) parts.event->DeleteBuff();
  Apply(parts, d);
  // A document that comes in carries no paid flag: a research result in it pays when shown.
  parts.create->SetResultPaid(false);

  const std::string text = d.ToJson();
  prefs.SetString(kGameKey, NewGameId());
  prefs.SetString(kDataKey, text);
  prefs.SetString(kBackupKey, text);
  // Saved now: a continue later replays the time from here, not from the replaced game's save.
  prefs.SetString(kSavedAtKey, std::to_string(engine().clock().NowUnixSeconds()));
  prefs.SetInt(kResearchPaidKey, 0);
  KeepCopy(text, d, GameId());
  lastGood_ = text;
  saveCycle = true;
  time = 0;
  prefs.SaveInBackground(kNotWritten);
  log.Info("the game was replaced by a saved game of day " + std::to_string(d.day));
  return true;
}

bool SaveAndReload::RestoreCopy(int32_t index) {
  const auto copies = Copies();
  if (index < 0 || static_cast<size_t>(index) >= copies.size()) {
    lastRefusal_ = "there is no copy " + std::to_string(index);
    return false;
  }
  return ReplaceGame(copies[static_cast<size_t>(index)].document);
}

std::string SaveAndReload::ExportFolder() const {
  const std::string& dir = engine().config().dataDir;
  return dir.empty() ? std::string() : (std::filesystem::path(dir) / "exports").string();
}

std::string SaveAndReload::ExportData(const std::string& path) {
  namespace fs = std::filesystem;
  lastRefusal_.clear();
  const std::string document = CurrentDocument();
  if (document.empty()) {
    lastRefusal_ = "there is no game to export";
    return {};
  }
  std::string target = path;
  if (target.empty()) {
    if (ExportFolder().empty()) {
      lastRefusal_ = "this game keeps no files";
      return {};
    }
    target = (fs::path(ExportFolder()) /
              ("snackstall-" + engine::LocalTime(engine().clock().NowUnixSeconds(), "%Y%m%d-%H%M%S") + ".json"))
                 .string();
  }
  std::error_code ec;
  if (fs::path(target).has_parent_path()) fs::create_directories(fs::path(target).parent_path(), ec);
  // Written beside and renamed: a file that is there is a whole document.
  const std::string part = target + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << document << "\n";
    out.flush();
    if (!out) {
      fs::remove(part, ec);
      lastRefusal_ = "cannot write " + target;
      return {};
    }
  }
  fs::rename(part, target, ec);
  if (ec) {
    fs::remove(part, ec);
    lastRefusal_ = "cannot write " + target + ": " + ec.message();
    return {};
  }
  engine().log().Info("the game was exported to " + target);
  return target;
}

bool SaveAndReload::ImportData(const std::string& path) {
  lastRefusal_.clear();
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    lastRefusal_ = "cannot read " + path + ": " + ec.message();
    return false;
  }
  if (size > kLargestDocument) {
    lastRefusal_ = path + " is too large to be a saved game";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) {
    lastRefusal_ = "cannot read " + path;
    return false;
  }
  return ReplaceGame(text.str());
}

nlohmann::json SaveAndReload::CopyList() {
  nlohmann::json out = nlohmann::json::array();
  for (const Copy& c : Copies()) out.push_back({{"day", c.day}, {"money", c.money}, {"savedAt", c.savedAt}});
  return out;
}
