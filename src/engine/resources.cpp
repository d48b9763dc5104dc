#include "engine/resources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/reflect.h"

namespace engine {

std::string Resources::PathOf(const std::string& name) const {
  std::filesystem::path p = std::filesystem::path(assetsDir) / name;
  if (!p.has_extension()) p += ".csv";
  return p.string();
}

std::optional<std::string> Resources::LoadText(const std::string& name) const {
  std::ifstream in(PathOf(name), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool Settings::Load(const std::string& path, std::string& err) {
  path_ = path;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    err = "cannot read " + path;
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  doc_ = nlohmann::json::parse(ss.str(), nullptr, false);
  if (doc_.is_discarded() || !doc_.is_object()) {
    err = path + " is not a JSON object";
    doc_ = nlohmann::json::object();
    return false;
  }
  return true;
}

const nlohmann::json* Settings::Find(const std::string& key) {
  const nlohmann::json* cur = &doc_;
  size_t start = 0;
  while (true) {
    size_t dot = key.find('.', start);
    std::string part = key.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (!cur->is_object() || !cur->contains(part)) {
      Fail(key, "is missing");
      return nullptr;
    }
    cur = &(*cur)[part];
    if (dot == std::string::npos) return cur;
    start = dot + 1;
  }
}

void Settings::Fail(const std::string& key, const std::string& what) {
  // Several objects may read the same key (every stall slot reads the level thresholds); the
  // player needs to hear about a bad key once.
  ++failedReads_;
  std::string line = path_ + ": " + key + " " + what;
  if (std::find(errors_.begin(), errors_.end(), line) == errors_.end()) errors_.push_back(std::move(line));
}

int32_t Settings::Int(const std::string& key) {
  const auto* j = Find(key);
  if (!j) return 0;
  int32_t v = 0;
  std::string why;
  // Read through the checked conversion: 4294967306 must not wrap round to a harmless 10.
  if (!JsonTraits<int32_t>::From(*j, v, why))
    return Fail(key, j->is_number_integer() ? "is out of range" : "should be an integer"), 0;
  return v;
}

float Settings::Float(const std::string& key) {
  const auto* j = Find(key);
  if (!j) return 0;
  float v = 0;
  std::string why;
  if (!JsonTraits<float>::From(*j, v, why))
    return Fail(key, j->is_number() ? "is out of range" : "should be a number"), 0.0f;
  return v;
}

int32_t Settings::IntAtLeast(const std::string& key, int32_t least) {
  const size_t failedBefore = failedReads_;
  const int32_t v = Int(key);
  if (failedReads_ == failedBefore && v < least) Fail(key, "should be at least " + std::to_string(least));
  return v;
}

float Settings::FloatAbove(const std::string& key, float bound) {
  const size_t failedBefore = failedReads_;
  const float v = Float(key);
  if (failedReads_ == failedBefore && !(v > bound)) {
    std::ostringstream what;
    what << "should be above " << bound;
    Fail(key, what.str());
  }
  return v;
}

bool Settings::Bool(const std::string& key) {
  const auto* j = Find(key);
  if (!j) return false;
  if (!j->is_boolean()) return Fail(key, "should be true or false"), false;
  return j->get<bool>();
}

std::string Settings::String(const std::string& key) {
  const auto* j = Find(key);
  if (!j) return {};
  if (!j->is_string()) return Fail(key, "should be a string"), std::string();
  return j->get<std::string>();
}

std::vector<int32_t> Settings::IntArray(const std::string& key, size_t expectedLength) {
  const auto* j = Find(key);
  if (!j) return std::vector<int32_t>(expectedLength, 0);
  std::vector<int32_t> values;
  std::string why;
  const bool good = (expectedLength == 0 || (j->is_array() && j->size() == expectedLength)) &&
                    JsonTraits<std::vector<int32_t>>::From(*j, values, why);
  if (!good) {
    Fail(key, expectedLength ? "should be an array of " + std::to_string(expectedLength) + " integers"
                             : "should be an array of integers");
    return std::vector<int32_t>(expectedLength, 0);
  }
  return values;
}

std::vector<float> Settings::FloatArray(const std::string& key, size_t expectedLength) {
  const auto* j = Find(key);
  if (!j) return std::vector<float>(expectedLength, 0);
  std::vector<float> values;
  std::string why;
  const bool good = (expectedLength == 0 || (j->is_array() && j->size() == expectedLength)) &&
                    JsonTraits<std::vector<float>>::From(*j, values, why);
  if (!good) {
    Fail(key, expectedLength ? "should be an array of " + std::to_string(expectedLength) + " numbers"
                             : "should be an array of numbers");
    return std::vector<float>(expectedLength, 0);
  }
  return values;
}

}  // namespace engine
