#include "engine/prefs.h"

#include <sqlite3.h>

namespace engine {

Prefs::~Prefs() {
  Close();
}

void Prefs::Close() {
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

namespace {
bool Exec(sqlite3* db, const char* sql, std::string& err) {
  char* msg = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
    err = msg ? msg : "sqlite error";
    sqlite3_free(msg);
    return false;
  }
  return true;
}
}  // namespace

bool Prefs::Open(const std::string& path, std::string& err) {
  Close();
  values_.clear();
  dirty_.clear();
  path_ = path;
  if (path.empty()) return true;
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    err = "cannot open preference store " + path + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
    Close();
    return false;
  }
  sqlite3_busy_timeout(db_, 2000);
  if (!Exec(db_, "PRAGMA journal_mode=WAL;", err) || !Exec(db_, "PRAGMA synchronous=NORMAL;", err) ||
      !Exec(db_,
            "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, is_text INTEGER NOT NULL, "
            "int_value INTEGER, text_value TEXT);",
            err)) {
    err = "preference store " + path + ": " + err;
    Close();
    return false;
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT key, is_text, int_value, text_value FROM prefs;", -1, &st, nullptr) !=
      SQLITE_OK) {
    err = "preference store " + path + ": " + sqlite3_errmsg(db_);
    Close();
    return false;
  }
  while (sqlite3_step(st) == SQLITE_ROW) {
    Value v;
    std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    v.isString = sqlite3_column_int(st, 1) != 0;
    v.i = static_cast<int32_t>(sqlite3_column_int64(st, 2));
    if (const unsigned char* t = sqlite3_column_text(st, 3)) v.s = reinterpret_cast<const char*>(t);
    values_[key] = v;
  }
  sqlite3_finalize(st);
  return true;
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
}

void Prefs::SetString(const std::string& key, const std::string& value) {
  Value v;
  v.isString = true;
  v.s = value;
  values_[key] = v;
  dirty_[key] = v;
}

void Prefs::DeleteKey(const std::string& key) {
  values_.erase(key);
  dirty_[key] = std::nullopt;
}

bool Prefs::Save() {
  if (!db_ || dirty_.empty()) {
    if (!db_) dirty_.clear();
    return true;
  }
  std::string err;
  if (!Exec(db_, "BEGIN IMMEDIATE;", err)) {
    lastError_ = err;
    return false;
  }
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* del = nullptr;
  bool ok =
      sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs (key, is_text, int_value, text_value) VALUES (?, ?, ?, ?);",
                         -1, &put, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?;", -1, &del, nullptr) == SQLITE_OK;
  for (auto it = dirty_.begin(); ok && it != dirty_.end(); ++it) {
    const std::string& key = it->first;
    if (it->second) {
      const Value& v = *it->second;
      sqlite3_reset(put);
      sqlite3_bind_text(put, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int(put, 2, v.isString ? 1 : 0);
      sqlite3_bind_int64(put, 3, v.i);
      if (v.isString)
        sqlite3_bind_text(put, 4, v.s.c_str(), static_cast<int>(v.s.size()), SQLITE_TRANSIENT);
      else
        sqlite3_bind_null(put, 4);
      ok = sqlite3_step(put) == SQLITE_DONE;
    } else {
      sqlite3_reset(del);
      sqlite3_bind_text(del, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
      ok = sqlite3_step(del) == SQLITE_DONE;
    }
  }
  if (!ok) lastError_ = sqlite3_errmsg(db_);
  sqlite3_finalize(put);
  sqlite3_finalize(del);
  if (!ok || !Exec(db_, "COMMIT;", err)) {
    if (ok) lastError_ = err;
    Exec(db_, "ROLLBACK;", err);
    return false;
  }
  dirty_.clear();
  return true;
}

nlohmann::json Prefs::Dump() const {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [k, v] : values_) out[k] = v.isString ? nlohmann::json(v.s) : nlohmann::json(v.i);
  return out;
}

}  // namespace engine
