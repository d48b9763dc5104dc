#pragma once
// The preference store: integers and strings by key. Reads and writes go to memory; Save()
// writes every change since the last save to SQLite in one transaction, so a process killed at
// any moment leaves either the previous or the new contents on disk, never a mix.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

struct sqlite3;

namespace engine {

class Prefs {
 public:
  Prefs() = default;
  ~Prefs();
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  // Opens (creating if needed) the store at `path`; an empty path keeps everything in memory.
  bool Open(const std::string& path, std::string& err);
  void Close();
  const std::string& path() const { return path_; }

  bool HasKey(const std::string& key) const;
  int32_t GetInt(const std::string& key, int32_t fallback = 0) const;
  std::string GetString(const std::string& key, const std::string& fallback = "") const;
  void SetInt(const std::string& key, int32_t value);
  void SetString(const std::string& key, const std::string& value);
  void DeleteKey(const std::string& key);
  // Write-to-storage. False (with the reason in the log) when the disk refused the write; the
  // changes then stay pending and go out with the next successful save.
  bool Save();
  const std::string& lastError() const { return lastError_; }

  nlohmann::json Dump() const;

 private:
  struct Value {
    bool isString = false;
    int32_t i = 0;
    std::string s;
  };
  std::map<std::string, Value> values_;
  std::map<std::string, std::optional<Value>> dirty_;  // nullopt = deleted
  sqlite3* db_ = nullptr;
  std::string path_;
  std::string lastError_;
};

}  // namespace engine
