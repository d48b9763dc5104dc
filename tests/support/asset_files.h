#pragma once
// Files a test writes before a game starts on them: a copy of the shipped assets to break on
// purpose, a table or settings file changed in one place.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace testing_support {

// Writes `text` as the whole of `path`, making the folders on the way.
void WriteFile(const std::string& path, const std::string& text);
// Rewrites `path` through `edit`, which gets the whole text and answers the new one.
void RewriteFile(const std::string& path, const std::function<std::string(std::string)>& edit);
// A copy of the shipped assets (tables and settings) in the folder `dir`; answers `dir`.
std::string CopyShippedAssets(const std::string& dir);
// Sets one setting, named as the game names it in its messages ("Meal.slot0.id"), in the
// settings.json of the assets in `dir`.
void SetSetting(const std::string& dir, const std::string& key, const nlohmann::json& value);

}  // namespace testing_support
