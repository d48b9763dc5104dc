/*
 * Reads text files from an assets directory and answers typed, checked reads of a JSON settings
 * document by dotted key. Load passes a file's text to Parse, which fills doc_; each typed read
 * then walks doc_ through Find and converts what it finds. A bad value does not stop the reading:
 * Fail records a line, the read returns a fallback, and the caller looks at ok() or errors() once
 * the reads are done. The range-checking reads build on the plain ones and compare failedReads_
 * before and after, so one bad value is not reported twice. Recorded errors stay when another
 * document is loaded.
 */
#include "engine/resources.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/reflect.h"

namespace engine {

std::string Resources::PathOf(const std::string& name) const {
  // An absolute name replaces assetsDir altogether, as operator/ does for paths.
  std::filesystem::path p = std::filesystem::path(assetsDir) / name;
  if (!p.has_extension()) p += ".csv";
  return p.string();
}

std::optional<std::string> Resources::LoadText(const std::string& name) const {
  // Binary mode keeps the bytes as stored, so carriage returns can reach the cells; ParseCell
  // strips them around numbers.
  std::ifstream in(PathOf(name), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  // An empty file inserts nothing and still gives an empty string, which differs from the nullopt
  // of a file that cannot be opened.
  ss << in.rdbuf();
  return ss.str();
}

namespace {

// Hears the first syntax error of a parse, with where it is; everything else is taken as it
// comes (the document itself is built by the plain parse).
struct SyntaxError : nlohmann::json_sax<nlohmann::json> {
  size_t position = 0;
  std::string what;
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t at, const std::string&, const nlohmann::detail::exception& ex) override {
    position = at;
    what = ex.what();
    // "[json.exception.parse_error.101] parse error at line 3, column 5: syntax error ..." says
    // where already; only the part after the library's own tag is worth the player's time.
    if (const size_t tag = what.find("] "); tag != std::string::npos) what = what.substr(tag + 2);
    // False ends the parse here, so no later error can replace this message.
    return false;
  }
};

}  // namespace

bool Settings::Load(const std::string& path, std::string& err) {
  // Set before the file is opened. When opening fails, doc_ keeps what it held before.
  path_ = path;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    err = "cannot read " + path;
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  return Parse(ss.str(), path, err);
}

bool Settings::Parse(std::string text, const std::string& path, std::string& err) {
  path_ = path;
  // A UTF-8 byte order mark, as some editors write one, is no part of the JSON.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  // With exceptions off, bad text gives a discarded value instead of a throw, but that value
  // carries no reason.
  doc_ = nlohmann::json::parse(text, nullptr, false);
  if (doc_.is_discarded()) {
    // The text is parsed a second time, on failure only, to get the message and its place.
    SyntaxError where;
    nlohmann::json::sax_parse(text, &where);
    err = path + ": not valid JSON: " + (where.what.empty() ? "cannot be read" : where.what);
    // Puts an empty object back, so doc() stays an object and later reads report their keys as
    // missing.
    doc_ = nlohmann::json::object();
    return false;
  }
  if (!doc_.is_object()) {
    err = path + ": should hold a JSON object ({ ... }), found " + Found(doc_);
    doc_ = nlohmann::json::object();
    return false;
  }
  return true;
}

std::string Settings::Found(const nlohmann::json& j) {
  std::string text = j.dump();
  // Longer text is cut to 37 characters plus three dots, 40 in all.
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return text;
}

// Follows the key one part at a time: "Stall.price" looks up "Stall" in the root, then "price"
// inside it. The pointer leads into doc_ and holds only until the document is replaced. On failure
// the whole key is reported, whichever part was absent.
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
    // The const operator[] needs an existing key, so the contains test above must come first.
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
  if (JsonTraits<int32_t>::From(*j, v, why)) return v;
  // An integer beyond 64 bits reaches us as a float; it is still an integer, just too large.
  const bool integral = j->is_number_integer() || (j->is_number_float() && std::isfinite(j->get<double>()) &&
                                                   std::trunc(j->get<double>()) == j->get<double>());
  if (integral) {
    // The unsigned test comes before the signed read because 18446744073709551615 read as int64_t
    // would turn into -1 and be called too small.
    const bool negative =
        j->is_number_float() ? j->get<double>() < 0 : !j->is_number_unsigned() && j->get<int64_t>() < 0;
    Fail(key, negative ? "is too small: " + Found(*j) + " (the smallest is -2147483648)"
                       : "is too large: " + Found(*j) + " (the largest is 2147483647)");
  } else {
    Fail(key, "should be an integer, found " + Found(*j));
  }
  return 0;
}

float Settings::Float(const std::string& key) {
  const auto* j = Find(key);
  if (!j) return 0;
  float v = 0;
  std::string why;
  // A whole number such as 3 is accepted too. A number fails only when it does not fit a float, as
  // 1e39 does.
  if (!JsonTraits<float>::From(*j, v, why))
    return Fail(key, j->is_number() ? "is too large: " + Found(*j) : "should be a number, found " + Found(*j)), 0.0f;
  return v;
}

int32_t Settings::IntAtLeast(const std::string& key, int32_t least) {
  // Int returns 0 for a missing key; without this count, a least of 1 would add "found 0" to the
  // report. The size of errors_ would not do, since a repeated line does not grow it.
  const size_t failedBefore = failedReads_;
  const int32_t v = Int(key);
  if (failedReads_ == failedBefore && v < least)
    Fail(key, "should be at least " + std::to_string(least) + ", found " + std::to_string(v));
  // A value outside the limit is reported but returned as read, not clamped.
  return v;
}

int32_t Settings::IntInRange(const std::string& key, int32_t least, int32_t most) {
  const size_t failedBefore = failedReads_;
  const int32_t v = Int(key);
  // Both ends are allowed values.
  if (failedReads_ == failedBefore && (v < least || v > most))
    Fail(key,
         "should be from " + std::to_string(least) + " to " + std::to_string(most) + ", found " + std::to_string(v));
  return v;
}

int32_t Settings::IntOneOf(const std::string& key, const std::vector<int32_t>& allowed) {
  const size_t failedBefore = failedReads_;
  const int32_t v = Int(key);
  if (failedReads_ == failedBefore && std::find(allowed.begin(), allowed.end(), v) == allowed.end()) {
    std::string list;
    for (int32_t a : allowed) list += (list.empty() ? "" : ", ") + std::to_string(a);
    Fail(key, "should be one of " + list + ", found " + std::to_string(v));
  }
  return v;
}

int32_t Settings::IntEqualTo(const std::string& key, int32_t expected, const std::string& what) {
  const size_t failedBefore = failedReads_;
  const int32_t v = Int(key);
  if (failedReads_ == failedBefore && v != expected)
    Fail(key, "should be " + std::to_string(expected) + ", " + what + ", found " + std::to_string(v));
  return v;
}

float Settings::FloatAtLeast(const std::string& key, float least) {
  const size_t failedBefore = failedReads_;
  const float v = Float(key);
  if (failedReads_ == failedBefore && !(v >= least)) {
    std::ostringstream what;
    // The stream prints 0.5 as "0.5", where std::to_string would give "0.500000".
    what << "should be at least " << least << ", found " << v;
    Fail(key, what.str());
  }
  return v;
}

std::vector<int32_t> Settings::IntArrayRising(const std::string& key, size_t length, int32_t least) {
  const size_t failedBefore = failedReads_;
  std::vector<int32_t> v = IntArray(key, length);
  if (failedReads_ != failedBefore) return v;
  // Only the first element is compared with least, since each later one must exceed its neighbour.
  // Equal neighbours fail: 1, 3, 3 is reported. An empty array is reported as well.
  bool rising = !v.empty() && v[0] >= least;
  for (size_t i = 1; i < v.size(); ++i) rising = rising && v[i] > v[i - 1];
  if (!rising)
    Fail(key, "should be " + std::to_string(length) + " rising integers from " + std::to_string(least) + " up, found " +
                  Found(nlohmann::json(v)));
  return v;
}

float Settings::FloatAbove(const std::string& key, float bound) {
  const size_t failedBefore = failedReads_;
  const float v = Float(key);
  // The bound itself is refused: with a bound of 0, a value of 0 is reported.
  if (failedReads_ == failedBefore && !(v > bound)) {
    std::ostringstream what;
    what << "should be above " << bound << ", found " << v;
    Fail(key, what.str());
  }
  return v;
}

bool Settings::Bool(const std::string& key) {
  const auto* j = Find(key);
  if (!j) return false;
  // Nothing is converted: 1 or "true" in quotes is reported and read as false.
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
  // An expected length of 0 accepts any length; the conversion then does the array check itself.
  const bool good = (expectedLength == 0 || (j->is_array() && j->size() == expectedLength)) &&
                    JsonTraits<std::vector<int32_t>>::From(*j, values, why);
  if (!good) {
    Fail(key, expectedLength ? "should be an array of " + std::to_string(expectedLength) + " integers"
                             : "should be an array of integers");
    // The fallback has the expected length, so a caller can still index every element it asked
    // for.
    return std::vector<int32_t>(expectedLength, 0);
  }
  return values;
}

std::vector<float> Settings::FloatArray(const std::string& key, size_t expectedLength) {
  const auto* j = Find(key);
  if (!j) return std::vector<float>(expectedLength, 0);
  std::vector<float> values;
  std::string why;
  // One unusable element rejects the whole array, and values stays empty.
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
