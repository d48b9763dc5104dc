#pragma once
// The preference store: integers and strings by key. Reads and writes go to memory; a write to
// storage sends every change since the last one to SQLite in one transaction, so a process
// killed at any moment leaves either the previous or the new contents on disk, never a mix.
//
// The connection belongs to a writer thread of the store's own once the store is open: the
// game hands it the changes (SaveInBackground) and goes on with its frame, while the disk, its
// syncs and its checkpoints take what they take. What became of each write comes back to the
// game's thread with Poll(). Save() is the same write, waited for.
//
// One process owns a store at a time: Open() takes an advisory lock on a file beside it and
// holds it until Close(). A store that cannot be read whole (a damaged page, a file cut short,
// something that is not a database at all) is never silently taken for an empty one: what can
// still be read is kept, the damaged file is moved aside under a name with the time, and a
// fresh store is written from what was saved. Rows of the wrong shape are skipped and named.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class Prefs {
 public:
  // Why the store could not be opened or written, in the terms a player can act on.
  enum class Failure { None, DiskFull, NoPermission, Damaged, IoError, Busy, InUse, Other };

  // Something the store did on its own that the player should hear about.
  struct Incident {
    enum class Kind { SkippedRow, MovedAside } kind = Kind::SkippedRow;
    std::string detail;  // what was wrong, in words
    std::string file;    // MovedAside: where the damaged file now is
  };

  Prefs();
  ~Prefs();
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  // Opens (creating if needed) the store at `path`; an empty path keeps everything in memory.
  // False with the reason in `err` (and lastFailure()) when the store cannot be used: another
  // process holds it, the directory refuses, the disk fails.
  bool Open(const std::string& path, std::string& err);
  // Reads the store at `path` as it is on disk, without the lock and without changing a byte:
  // for looking at a store another object or process owns. Save() on it writes nothing.
  bool OpenReadOnly(const std::string& path, std::string& err);
  // Finishes every write handed over, folds the write-ahead log into the store file and closes
  // it: the file alone then holds everything written to storage.
  void Close();
  const std::string& path() const { return path_; }

  bool HasKey(const std::string& key) const;
  int32_t GetInt(const std::string& key, int32_t fallback = 0) const;
  std::string GetString(const std::string& key, const std::string& fallback = "") const;
  void SetInt(const std::string& key, int32_t value);
  void SetString(const std::string& key, const std::string& value);
  void DeleteKey(const std::string& key);
  // Changes with every write and delete and with every store opened: a screen that shows what
  // the store holds need not read it again while this stays the same.
  uint64_t changes() const { return changes_; }
  // Write-to-storage, waited for (with every write handed over before it). False (with the
  // reason in lastError() and lastFailure()) when the disk refused the write; the changes then
  // stay pending and go out with the next successful write. A store found damaged while
  // writing is moved aside and written afresh from everything it should hold.
  bool Save();
  // The same write handed to the writer thread: returns at once. Its outcome arrives with a
  // later Poll(); when it fails, Poll() answers `whatFailed` with the reason.
  void SaveInBackground(const std::string& whatFailed);
  // Takes in what the writes finished since the last look came to (lastFailure(), lastError(),
  // incidents()) and answers, for each background write that failed, "<whatFailed>: <why>".
  std::vector<std::string> Poll();
  // Waits until every write handed over is on disk or has failed; Poll() then has them all.
  void WaitForWrites();

  const std::string& lastError() const { return lastError_; }
  // The failure of the last Open() or write to storage, as of the last Save(), Poll() or
  // WaitForWrites(); None once a write went through. A store opened on a file the process may
  // not write reports NoPermission at once.
  Failure lastFailure() const { return failure_; }

  // Everything reported so far, oldest first; it only grows.
  const std::vector<Incident>& incidents() const { return incidents_; }

  nlohmann::json Dump() const;

  // The failure an SQLite result code and the system error behind it amount to.
  static Failure Classify(int sqliteCode, int systemErrno);
  // The name a damaged store is moved to: "<path>.damaged-YYYYMMDD-HHMMSS" at local time `when`.
  static std::string AsideName(const std::string& path, int64_t when);

 private:
  struct Value {
    bool isString = false;
    int32_t i = 0;
    std::string s;
  };
  using Changes = std::map<std::string, std::optional<Value>>;  // nullopt = deleted
  struct Store;                                                 // the connection and its writer thread

  void Reset(const std::string& path, bool readOnly);
  bool TakeLock(std::string& err);
  // Hands the changes so far to the writer; answers the write's number.
  uint64_t Submit(const std::string& whatFailed);
  // Takes in the outcomes the writer has finished.
  void Collect();

  std::map<std::string, Value> values_;
  uint64_t changes_ = 0;
  Changes dirty_;
  std::unique_ptr<Store> store_;
  std::string path_;
  std::string lastError_;
  Failure failure_ = Failure::None;
  bool readOnly_ = false;  // OpenReadOnly: never writes
  int lockFd_ = -1;
  std::vector<Incident> incidents_;
  std::vector<std::string> failedWrites_;  // of background writes, until Poll() answers them
  uint64_t lastWaited_ = 0;                // the write Save() waits for
  bool lastWaitedOk_ = true;
};

}  // namespace engine
