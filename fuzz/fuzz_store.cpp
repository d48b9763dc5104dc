// Any bytes as the store file: opened as the game opens it (rows checked, damage found, the
// file set aside and a new store written from what could be read), every value read back, a
// save written, the store closed. Each input gets a directory of its own, removed after it.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  // A memory file system where there is one: the store syncs its file on every close.
  static const std::string base = fs::exists("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().string();
  std::string tmpl = base + "/snackstall-fuzz-XXXXXX";
  if (!mkdtemp(tmpl.data())) return 0;
  const std::string path = tmpl + "/prefs.sqlite3";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  {
    engine::Prefs prefs;
    std::string err;
    if (prefs.Open(path, err)) {
      const nlohmann::json all = prefs.Dump();
      for (const auto& [key, value] : all.items()) {
        if (value.is_string() && prefs.GetString(key) != value.get<std::string>()) __builtin_trap();
        if (value.is_number() && prefs.GetInt(key) != value.get<int32_t>()) __builtin_trap();
      }
      prefs.SetString("data", "{\"written\": true}");
      prefs.DeleteKey("Music");
      prefs.Save();
      prefs.Close();
      // A store the game opened and wrote itself reads back whole: damage the first open missed
      // would show now.
      engine::Prefs again;
      if (again.Open(path, err))
        for (const auto& i : again.incidents())
          if (i.kind == engine::Prefs::Incident::Kind::MovedAside) __builtin_trap();
    }
  }
  std::error_code ec;
  fs::remove_all(tmpl, ec);
  return 0;
}
