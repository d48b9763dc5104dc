#pragma once
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

// Text resources by name from the assets directory: "Data/Meal" is the file Data/Meal.csv
// (a name with its own extension is taken as it stands). A missing resource is no value.
class Resources {
 public:
  std::string assetsDir = ".";
  std::optional<std::string> LoadText(const std::string& name) const;
  std::string PathOf(const std::string& name) const;
};

// The tuning numbers of the scene, read once from settings.json. Every read names its key as
// "Section.key"; a missing or mistyped key is remembered and reported by name.
class Settings {
 public:
  bool Load(const std::string& path, std::string& err);
  // The same for the text of a settings file; `path` names it in the messages.
  bool Parse(std::string text, const std::string& path, std::string& err);
  void LoadJson(nlohmann::json doc) { doc_ = std::move(doc); }

  int32_t Int(const std::string& key);
  float Float(const std::string& key);
  bool Bool(const std::string& key);
  std::string String(const std::string& key);
  std::vector<int32_t> IntArray(const std::string& key, size_t expectedLength = 0);
  std::vector<float> FloatArray(const std::string& key, size_t expectedLength = 0);
  // The same reads for numbers that only work in a range; a value outside is reported by key.
  int32_t IntAtLeast(const std::string& key, int32_t least);
  int32_t IntInRange(const std::string& key, int32_t least, int32_t most);
  int32_t IntOneOf(const std::string& key, const std::vector<int32_t>& allowed);
  // A number the rest of the game fixes (`what` says by what, for the message).
  int32_t IntEqualTo(const std::string& key, int32_t expected, const std::string& what);
  float FloatAbove(const std::string& key, float bound);
  float FloatAtLeast(const std::string& key, float least);
  // `length` integers, each larger than the one before, the first at least `least`.
  std::vector<int32_t> IntArrayRising(const std::string& key, size_t length, int32_t least);

  bool ok() const { return errors_.empty(); }
  const std::vector<std::string>& errors() const { return errors_; }
  const nlohmann::json& doc() const { return doc_; }

 private:
  const nlohmann::json* Find(const std::string& key);
  void Fail(const std::string& key, const std::string& what);
  // "found ..." for a value of the wrong kind, short enough for one line.
  static std::string Found(const nlohmann::json& j);
  nlohmann::json doc_ = nlohmann::json::object();
  std::string path_ = "settings.json";
  std::vector<std::string> errors_;  // each bad key once, however often it is read
  size_t failedReads_ = 0;
};

}  // namespace engine
