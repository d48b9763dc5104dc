#include "engine/prefs.h"

#include "engine/services.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>

namespace engine {

namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, is_text INTEGER NOT NULL, "
    "int_value INTEGER, text_value TEXT);";

bool Exec(sqlite3* db, const char* sql, std::string& err, int* code = nullptr) {
  char* msg = nullptr;
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
  if (code) *code = rc == SQLITE_OK ? SQLITE_OK : sqlite3_extended_errcode(db);
  if (rc != SQLITE_OK) {
    err = msg ? msg : sqlite3_errstr(rc);
    sqlite3_free(msg);
    return false;
  }
  return true;
}

int64_t PragmaInt(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  int64_t v = 0;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    v = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  return v;
}

// Folds the write-ahead log into the store file; true when nothing is left in the log.
bool Checkpointed(sqlite3* db) {
  sqlite3_stmt* st = nullptr;
  bool whole = false;
  if (sqlite3_prepare_v2(db, "PRAGMA wal_checkpoint(TRUNCATE);", -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW)
    whole = sqlite3_column_int(st, 0) == 0 && sqlite3_column_int(st, 1) <= 0;
  sqlite3_finalize(st);
  return whole;
}

// A store opened while its file was read-only leaves its log and index files read-only too
// (SQLite gives them the store's own mode). Once the store may be written again, so may they.
void MatchSidecarModes(const std::string& path) {
  struct stat main {};
  if (access(path.c_str(), W_OK) != 0 || stat(path.c_str(), &main) != 0) return;
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::string side = path + suffix;
    if (access(side.c_str(), F_OK) == 0 && access(side.c_str(), W_OK) != 0) chmod(side.c_str(), main.st_mode & 07777);
  }
}

bool IsDamage(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// A row in the shape the store writes, or the reason it is not one. Rows come from a file that
// may be damaged or edited by hand: a NULL or a number where text belongs must not be taken
// for a value, let alone dereferenced.
struct Row {
  bool ok = false;
  std::string key;
  bool isString = false;
  int32_t i = 0;
  std::string s;
  std::string why;
};

Row ReadRow(sqlite3_stmt* st, int first) {
  Row r;
  const int keyType = sqlite3_column_type(st, first);
  if (keyType != SQLITE_TEXT) {
    r.why = keyType == SQLITE_NULL ? "has no key (NULL)" : "has a key that is not text";
    return r;
  }
  const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(st, first));
  r.key.assign(key ? key : "", static_cast<size_t>(sqlite3_column_bytes(st, first)));
  const std::string name = "\"" + r.key + "\"";
  if (sqlite3_column_type(st, first + 1) != SQLITE_INTEGER) {
    r.why = name + " does not say whether it holds text or a number";
    return r;
  }
  const int64_t kind = sqlite3_column_int64(st, first + 1);
  if (kind != 0 && kind != 1) {
    r.why = name + " does not say whether it holds text or a number";
    return r;
  }
  r.isString = kind == 1;
  if (r.isString) {
    if (sqlite3_column_type(st, first + 3) != SQLITE_TEXT) {
      r.why = name + " should hold text and does not";
      return r;
    }
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, first + 3));
    r.s.assign(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(st, first + 3)));
    // The store never writes a NUL into a text; zeros in one are a page that was lost (a file
    // cut short reads as zeros past its end).
    if (r.s.find('\0') != std::string::npos) {
      r.why = name + " holds text with zero bytes in it, from a damaged page";
      return r;
    }
  } else {
    const int64_t v = sqlite3_column_int64(st, first + 2);
    if (sqlite3_column_type(st, first + 2) != SQLITE_INTEGER || v < std::numeric_limits<int32_t>::min() ||
        v > std::numeric_limits<int32_t>::max()) {
      r.why = name + " should hold a 32-bit integer and does not";
      return r;
    }
    r.i = static_cast<int32_t>(v);
  }
  r.ok = true;
  return r;
}

}  // namespace

// The connection to the store file and everything that touches it. Open() reads the store with
// it on the game's thread; from then on it lives on its own writer thread, which takes the
// changes the game hands over, one write at a time in the order given, and hands back what
// became of each. Nothing here is shared with the game's thread except the two queues.
struct Prefs::Store {
  enum class Read { Whole, Damaged, Failed };

  // A write to storage: the changes since the one before.
  struct Job {
    uint64_t serial = 0;
    Changes changes;
    std::string whatFailed;  // empty: someone waits for it and reports it
  };
  // What became of one.
  struct Outcome {
    uint64_t serial = 0;
    bool ok = true;
    Failure failure = Failure::None;
    std::string error;
    std::vector<Incident> incidents;
    std::string whatFailed;
  };

  std::string path;
  sqlite3* db = nullptr;
  // What the file should hold: every value written to storage so far, whether or not the disk
  // took it. A store that breaks is written afresh from this.
  std::map<std::string, Value> contents;
  Changes unwritten;                 // changes the disk has not taken yet
  std::vector<int64_t> keylessRows;  // rows found without a key, removed by the next write
  Failure failure = Failure::None;
  std::string lastError;
  std::vector<Incident> incidents;  // not yet handed back

  std::thread writer;
  std::mutex mutex;
  std::condition_variable wake, finished;
  std::deque<Job> jobs;
  std::vector<Outcome> outcomes;
  // How many outcomes wait (written under the mutex): the game's thread looks at it every frame
  // and takes the lock only when there are some.
  std::atomic<size_t> waiting{0};
  uint64_t submitted = 0, done = 0;
  bool stopping = false;

  ~Store() { Stop(); }

  Read Load(std::string& why);
  bool Prepare(std::string& err);
  bool Write(std::string& err);
  bool Rebuild(const std::string& why, std::string& err);
  bool Reconnect(std::string& err);
  bool MoveAside(std::string& aside, std::string& err);
  void Fail(int code, const std::string& what);
  void CloseDb();

  void Start() {
    writer = std::thread([this] { Loop(); });
  }
  // Lets the writer finish every write handed over, fold the log into the file and close it.
  void Stop();
  void Loop();
  Outcome Run(Job job);
};

void Prefs::Store::Fail(int code, const std::string& what) {
  const int sys = db ? sqlite3_system_errno(db) : errno;
  failure = Classify(code, sys);
  lastError = what;
}

void Prefs::Store::CloseDb() {
  if (db) sqlite3_close(db);
  db = nullptr;
}

bool Prefs::Store::Prepare(std::string& err) {
  // Short: another program holding the file must not keep the game from hearing of it.
  sqlite3_busy_timeout(db, 500);
  int code = SQLITE_OK;
  if (!Exec(db, "PRAGMA journal_mode=WAL;", err, &code) || !Exec(db, "PRAGMA synchronous=NORMAL;", err, &code) ||
      !Exec(db, kCreateTable, err, &code)) {
    Fail(code, err);
    return false;
  }
  return true;
}

Prefs::Store::Read Prefs::Store::Load(std::string& why) {
  MatchSidecarModes(path);
  const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    Fail(db ? sqlite3_extended_errcode(db) : rc,
         "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
    why = lastError;
    CloseDb();
    return Read::Failed;
  }
  std::string err;
  if (!Prepare(err)) {
    why = path + ": " + err;
    return failure == Failure::Damaged ? Read::Damaged : Read::Failed;
  }

  bool damaged = false;
  // Whatever a crash left in the log goes into the file first; then the file must be as long
  // as the store it holds. A file cut short reads as zeros past its end without an error.
  if (Checkpointed(db)) {
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(path, ec);
    const int64_t needed = PragmaInt(db, "PRAGMA page_count;") * PragmaInt(db, "PRAGMA page_size;");
    if (!ec && needed > static_cast<int64_t>(bytes)) {
      why = path + ": the file is " + std::to_string(bytes) + " bytes, the store in it needs " +
            std::to_string(needed) + " (the file was cut short)";
      damaged = true;
    }
  }
  sqlite3_stmt* st = nullptr;
  int step = sqlite3_prepare_v2(db, "SELECT key, is_text, int_value, text_value, rowid FROM prefs;", -1, &st, nullptr);
  int64_t rowNumber = 0;
  if (step == SQLITE_OK) {
    while ((step = sqlite3_step(st)) == SQLITE_ROW) {
      ++rowNumber;
      Row r = ReadRow(st, 0);
      if (r.ok) {
        contents[r.key] = Value{r.isString, r.i, std::move(r.s)};
      } else {
        incidents.push_back({Incident::Kind::SkippedRow, "row " + std::to_string(rowNumber) + " " + r.why, ""});
        // A row without a key can never be read or written over: it goes with the next write,
        // once said. A row under a key is written over when the game writes that key.
        if (sqlite3_column_type(st, 0) != SQLITE_TEXT) keylessRows.push_back(sqlite3_column_int64(st, 4));
      }
    }
  }
  if (step != SQLITE_DONE) {
    const int code = sqlite3_extended_errcode(db);
    why = path + ": reading stopped at row " + std::to_string(rowNumber + 1) + ": " + sqlite3_errmsg(db);
    sqlite3_finalize(st);
    if (!IsDamage(code)) {
      Fail(code, why);
      return Read::Failed;
    }
    damaged = true;
  } else {
    sqlite3_finalize(st);
  }

  // A damaged index reads like a whole table and then fails every write: look at every page.
  if (!damaged) {
    st = nullptr;
    std::string verdict;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check;", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      verdict = t ? t : "";
    } else {
      verdict = sqlite3_errmsg(db);
    }
    sqlite3_finalize(st);
    if (verdict != "ok") {
      why = path + ": the check of the store found: " + verdict;
      damaged = true;
    }
  }
  if (!damaged) return Read::Whole;

  // Rows the table scan could not reach may still be found through the key index.
  st = nullptr;
  std::vector<std::string> keys;
  if (sqlite3_prepare_v2(db, "SELECT key FROM prefs INDEXED BY sqlite_autoindex_prefs_1 ORDER BY key;", -1, &st,
                         nullptr) == SQLITE_OK)
    while (sqlite3_step(st) == SQLITE_ROW)
      if (sqlite3_column_type(st, 0) == SQLITE_TEXT)
        keys.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                          static_cast<size_t>(sqlite3_column_bytes(st, 0)));
  sqlite3_finalize(st);
  st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT key, is_text, int_value, text_value FROM prefs WHERE key = ?;", -1, &st,
                         nullptr) == SQLITE_OK) {
    for (const std::string& key : keys) {
      if (contents.count(key)) continue;
      sqlite3_reset(st);
      sqlite3_bind_text(st, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
      if (sqlite3_step(st) != SQLITE_ROW) continue;
      Row r = ReadRow(st, 0);
      if (r.ok) contents[r.key] = Value{r.isString, r.i, std::move(r.s)};
    }
  }
  sqlite3_finalize(st);
  return Read::Damaged;
}

bool Prefs::Store::MoveAside(std::string& aside, std::string& err) {
  namespace fs = std::filesystem;
  const std::string base = AsideName(path, static_cast<int64_t>(std::time(nullptr)));
  aside = base;
  std::error_code ec;
  for (int n = 2; fs::exists(aside, ec) || fs::exists(aside + "-wal", ec); ++n) aside = base + "-" + std::to_string(n);
  fs::rename(path, aside, ec);
  if (ec) {
    err = "cannot move the damaged store " + path + " aside: " + ec.message();
    return false;
  }
  // The log belongs to the file it was written for; the shared-memory index is rebuilt.
  if (fs::exists(path + "-wal", ec)) fs::rename(path + "-wal", aside + "-wal", ec);
  fs::remove(path + "-shm", ec);
  return true;
}

bool Prefs::Store::Rebuild(const std::string& why, std::string& err) {
  CloseDb();
  std::string aside;
  if (!MoveAside(aside, err)) {
    failure = Failure::NoPermission;
    lastError = err;
    return false;
  }
  const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    Fail(db ? sqlite3_extended_errcode(db) : rc, "cannot create a new store at " + path);
    err = lastError;
    CloseDb();
    return false;
  }
  if (!Prepare(err)) {
    err = path + ": " + err;
    return false;
  }
  // Everything known goes into the new file, unwritten changes and all; a deletion pending for
  // the old file has nothing to delete in the new one.
  unwritten.clear();
  keylessRows.clear();
  for (const auto& [key, value] : contents) unwritten[key] = value;
  if (!Write(err)) return false;
  failure = Failure::None;
  lastError.clear();
  incidents.push_back({Incident::Kind::MovedAside, why, aside});
  return true;
}

bool Prefs::Store::Write(std::string& err) {
  int code = SQLITE_OK;
  if (!Exec(db, "BEGIN IMMEDIATE;", err, &code)) {
    Fail(code, "cannot begin the write: " + err);
    return false;
  }
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* del = nullptr;
  bool ok =
      sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs (key, is_text, int_value, text_value) VALUES (?, ?, ?, ?);",
                         -1, &put, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE key = ?;", -1, &del, nullptr) == SQLITE_OK;
  for (auto it = unwritten.begin(); ok && it != unwritten.end(); ++it) {
    const std::string& key = it->first;
    if (it->second) {
      const Value& v = *it->second;
      sqlite3_reset(put);
      sqlite3_bind_text(put, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int(put, 2, v.isString ? 1 : 0);
      if (v.isString) {
        sqlite3_bind_null(put, 3);
        sqlite3_bind_text(put, 4, v.s.c_str(), static_cast<int>(v.s.size()), SQLITE_TRANSIENT);
      } else {
        sqlite3_bind_int64(put, 3, v.i);
        sqlite3_bind_null(put, 4);
      }
      ok = sqlite3_step(put) == SQLITE_DONE;
    } else {
      sqlite3_reset(del);
      sqlite3_bind_text(del, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
      ok = sqlite3_step(del) == SQLITE_DONE;
    }
  }
  for (size_t i = 0; ok && i < keylessRows.size(); ++i) {
    sqlite3_stmt* drop = nullptr;
    ok = sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE rowid = ?;", -1, &drop, nullptr) == SQLITE_OK &&
         sqlite3_bind_int64(drop, 1, keylessRows[i]) == SQLITE_OK && sqlite3_step(drop) == SQLITE_DONE;
    sqlite3_finalize(drop);
  }
  if (!ok) {
    code = sqlite3_extended_errcode(db);
    err = sqlite3_errmsg(db);
  }
  sqlite3_finalize(put);
  sqlite3_finalize(del);
  if (ok && !Exec(db, "COMMIT;", err, &code)) ok = false;
  if (!ok) {
    Fail(code, err);
    std::string ignored;
    Exec(db, "ROLLBACK;", ignored);
    return false;
  }
  unwritten.clear();
  keylessRows.clear();
  return true;
}

bool Prefs::Store::Reconnect(std::string& err) {
  // The old connection goes first: while it is open, a new one would share its read-only state.
  CloseDb();
  MatchSidecarModes(path);
  const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    Fail(db ? sqlite3_extended_errcode(db) : rc, "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : ""));
    err = lastError;
    CloseDb();
    return false;
  }
  if (sqlite3_db_readonly(db, "main") == 1) {
    failure = Failure::NoPermission;
    err = lastError = path + " cannot be written (read-only)";
    return false;
  }
  return Prepare(err);
}

Prefs::Store::Outcome Prefs::Store::Run(Job job) {
  for (auto& [key, value] : job.changes) {
    if (value)
      contents[key] = *value;
    else
      contents.erase(key);
    // A later change of a key replaces one the disk has not taken yet.
    unwritten[key] = std::move(value);
  }
  Outcome out;
  out.serial = job.serial;
  out.whatFailed = std::move(job.whatFailed);
  // Nothing to write: the state of the store stays what it was.
  if (!unwritten.empty()) {
    std::string err;
    // A store opened read-only stays so even once the file may be written again: try afresh.
    if ((!db || sqlite3_db_readonly(db, "main") == 1) && !Reconnect(err)) {
      out.ok = false;
    } else if (Write(err)) {
      failure = Failure::None;
      lastError.clear();
    } else if (failure == Failure::Damaged && Rebuild(path + ": " + lastError, err)) {
      // What it should hold is known whole: a store that broke under us is set aside and
      // written into a new one, instead of failing every write from now on.
      failure = Failure::None;
      lastError.clear();
    } else {
      out.ok = false;
    }
  }
  out.failure = failure;
  out.error = lastError;
  out.incidents = std::exchange(incidents, {});
  return out;
}

void Prefs::Store::Loop() {
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(mutex);
      wake.wait(lock, [this] { return stopping || !jobs.empty(); });
      if (jobs.empty()) break;  // stopping, and every write handed over is done
      job = std::move(jobs.front());
      jobs.pop_front();
    }
    Outcome out = Run(std::move(job));
    {
      std::lock_guard<std::mutex> lock(mutex);
      done = out.serial;
      outcomes.push_back(std::move(out));
      waiting.store(outcomes.size(), std::memory_order_release);
    }
    finished.notify_all();
  }
  // The process is leaving: everything goes into the store file itself, so a copy of that one
  // file (a backup, a move to another machine) is the whole game.
  if (db) Checkpointed(db);
  CloseDb();
}

void Prefs::Store::Stop() {
  if (!writer.joinable()) {
    CloseDb();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    stopping = true;
  }
  wake.notify_all();
  writer.join();
}

// ---- the game's side ----------------------------------------------------------------------------

Prefs::Prefs() = default;

Prefs::~Prefs() {
  Close();
}

Prefs::Failure Prefs::Classify(int sqliteCode, int systemErrno) {
  switch (sqliteCode & 0xff) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
      return Failure::None;
    case SQLITE_FULL:
      return Failure::DiskFull;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return Failure::Damaged;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return Failure::NoPermission;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return Failure::Busy;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
      // Only here is the system's own reason worth asking for: the codes above say it already,
      // and the errno they leave behind can be a stale one from an unrelated probe.
      // A file at the size the system allows it (EFBIG) has no more room either.
      if (systemErrno == ENOSPC || systemErrno == EDQUOT || systemErrno == EFBIG) return Failure::DiskFull;
      if (systemErrno == EACCES || systemErrno == EPERM || systemErrno == EROFS) return Failure::NoPermission;
      return Failure::IoError;
    default:
      return Failure::Other;
  }
}

std::string Prefs::AsideName(const std::string& path, int64_t when) {
  return path + ".damaged-" + LocalTime(when, "%Y%m%d-%H%M%S");
}

void Prefs::Close() {
  if (store_) {
    store_->Stop();
    Collect();
    store_.reset();
  }
  if (lockFd_ >= 0) close(lockFd_);  // the lock goes with the descriptor
  lockFd_ = -1;
}

bool Prefs::TakeLock(std::string& err) {
  const std::string lockPath = path_ + ".lock";
  lockFd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lockFd_ < 0) lockFd_ = open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (lockFd_ < 0) {
    const int e = errno;
    failure_ = Classify(SQLITE_CANTOPEN, e);
    err = lastError_ = "cannot use the data directory: " + lockPath + ": " + std::strerror(e);
    return false;
  }
  if (flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    std::string holder;
    char buf[32] = {};
    if (pread(lockFd_, buf, sizeof buf - 1, 0) > 0) holder = std::string(buf).substr(0, std::string(buf).find('\n'));
    close(lockFd_);
    lockFd_ = -1;
    if (e == EWOULDBLOCK) {
      failure_ = Failure::InUse;
      err = lastError_ = "the saved game " + path_ + " is in use by another copy of the game" +
                         (holder.empty() ? std::string() : " (process " + holder + ")");
    } else {
      failure_ = Failure::IoError;
      err = lastError_ = "cannot lock " + lockPath + ": " + std::strerror(e);
    }
    return false;
  }
  // Who holds it, for the message the next copy shows; a read-only lock file just stays silent.
  const std::string pid = std::to_string(getpid()) + "\n";
  if (ftruncate(lockFd_, 0) == 0) {
    const ssize_t written = pwrite(lockFd_, pid.data(), pid.size(), 0);
    (void)written;  // unwritten, the next copy's message only lacks the number
  }
  return true;
}

void Prefs::Reset(const std::string& path, bool readOnly) {
  Close();
  values_.clear();
  ++changes_;
  dirty_.clear();
  path_ = path;
  lastError_.clear();
  failure_ = Failure::None;
  readOnly_ = readOnly;
  failedWrites_.clear();
  lastWaited_ = 0;
  lastWaitedOk_ = true;
}

bool Prefs::Open(const std::string& path, std::string& err) {
  Reset(path, false);
  if (path.empty()) return true;
  if (!TakeLock(err)) return false;
  store_ = std::make_unique<Store>();
  Store& s = *store_;
  s.path = path;
  std::string why;
  bool opened = true;
  switch (s.Load(why)) {
    case Store::Read::Whole:
      break;
    case Store::Read::Failed:
      err = why;
      opened = false;
      break;
    case Store::Read::Damaged:
      if (!s.Rebuild(why, err)) {
        err = why + "; " + err;
        opened = false;
      }
      break;
  }
  if (opened && sqlite3_db_readonly(s.db, "main") == 1) {
    s.failure = Failure::NoPermission;
    s.lastError = path_ + " cannot be written (read-only)";
  }
  failure_ = s.failure;
  lastError_ = s.lastError;
  for (auto& incident : s.incidents) incidents_.push_back(std::move(incident));
  s.incidents.clear();
  if (!opened) {
    // What went wrong stays said (lastFailure()) after the store is let go.
    const Failure failure = failure_;
    const std::string error = lastError_;
    Close();
    failure_ = failure;
    lastError_ = error;
    return false;
  }
  values_ = s.contents;
  ++changes_;
  s.Start();
  return true;
}

bool Prefs::OpenReadOnly(const std::string& path, std::string& err) {
  Reset(path, true);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    err = "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return false;
  }
  sqlite3_stmt* st = nullptr;
  int step = sqlite3_prepare_v2(db, "SELECT key, is_text, int_value, text_value FROM prefs;", -1, &st, nullptr);
  if (step == SQLITE_OK)
    while ((step = sqlite3_step(st)) == SQLITE_ROW)
      if (Row r = ReadRow(st, 0); r.ok) values_[r.key] = Value{r.isString, r.i, std::move(r.s)};
  ++changes_;
  if (step != SQLITE_DONE) err = path + ": " + sqlite3_errmsg(db);
  sqlite3_finalize(st);
  // Everything is in memory now: the file is not held, as a look at another's store must not.
  sqlite3_close(db);
  return step == SQLITE_DONE;
}

bool Prefs::HasKey(const std::string& key) const {
  return values_.count(key) != 0;
}

int32_t Prefs::GetInt(const std::string& key, int32_t fallback) const {
  auto it = values_.find(key);
  return it == values_.end() || it->second.isString ? fallback : it->second.i;
}

std::string Prefs::GetString(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  return it == values_.end() || !it->second.isString ? fallback : it->second.s;
}

void Prefs::SetInt(const std::string& key, int32_t value) {
  Value v;
  v.i = value;
  values_[key] = v;
  dirty_[key] = v;
  ++changes_;
}

void Prefs::SetString(const std::string& key, const std::string& value) {
  Value v;
  v.isString = true;
  v.s = value;
  values_[key] = v;
  dirty_[key] = std::move(v);
  ++changes_;
}

void Prefs::DeleteKey(const std::string& key) {
  values_.erase(key);
  dirty_[key] = std::nullopt;
  ++changes_;
}

uint64_t Prefs::Submit(const std::string& whatFailed) {
  Store& s = *store_;
  uint64_t serial = 0;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    serial = ++s.submitted;
    s.jobs.push_back({serial, std::move(dirty_), whatFailed});
  }
  dirty_.clear();
  s.wake.notify_one();
  return serial;
}

void Prefs::Collect() {
  if (!store_ || store_->waiting.load(std::memory_order_acquire) == 0) return;
  std::vector<Store::Outcome> outcomes;
  {
    std::lock_guard<std::mutex> lock(store_->mutex);
    outcomes.swap(store_->outcomes);
    store_->waiting.store(0, std::memory_order_relaxed);
  }
  for (Store::Outcome& o : outcomes) {
    failure_ = o.failure;
    lastError_ = o.error;
    for (auto& incident : o.incidents) incidents_.push_back(std::move(incident));
    if (o.serial == lastWaited_) lastWaitedOk_ = o.ok;
    if (!o.ok && !o.whatFailed.empty()) failedWrites_.push_back(o.whatFailed + ": " + o.error);
  }
}

void Prefs::WaitForWrites() {
  if (!store_) return;
  {
    std::unique_lock<std::mutex> lock(store_->mutex);
    store_->finished.wait(lock, [this] { return store_->done == store_->submitted; });
  }
  Collect();
}

bool Prefs::Save() {
  if (readOnly_) return true;
  if (!store_) {
    dirty_.clear();  // a store in memory has nothing to write to
    return true;
  }
  lastWaited_ = Submit("");
  WaitForWrites();
  return lastWaitedOk_;
}

void Prefs::SaveInBackground(const std::string& whatFailed) {
  if (readOnly_) return;
  if (!store_) {
    dirty_.clear();
    return;
  }
  Submit(whatFailed);
}

std::vector<std::string> Prefs::Poll() {
  Collect();
  return std::exchange(failedWrites_, {});
}

nlohmann::json Prefs::Dump() const {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [k, v] : values_) out[k] = v.isString ? nlohmann::json(v.s) : nlohmann::json(v.i);
  return out;
}

}  // namespace engine
