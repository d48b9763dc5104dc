/*
 * Prepares asset folders by plain file work: the shipped tree is copied, then single files are
 * read whole, changed in memory and written back.
 */
#include "support/asset_files.h"

#include <filesystem>
#include <fstream>

#include "support/game_fixture.h"

namespace testing_support {

namespace fs = std::filesystem;

void WriteFile(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The old text is read before WriteFile truncates the file, so edit gets the full content.
void RewriteFile(const std::string& path, const std::function<std::string(std::string)>& edit) {
  WriteFile(path, edit(ReadFile(path)));
}

std::string CopyShippedAssets(const std::string& dir) {
  fs::create_directories(dir);
  fs::copy(SNACK_SOURCE_ASSETS, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  return dir;
}

void SetSetting(const std::string& dir, const std::string& key, const nlohmann::json& value) {
  std::string pointer = "/" + key;
  // Turns the dotted name into a JSON pointer: "Meal.slot0.id" becomes "/Meal/slot0/id".
  for (char& c : pointer)
    if (c == '.') c = '/';
  RewriteFile(dir + "/settings.json", [&](std::string text) {
    nlohmann::json doc = nlohmann::json::parse(text);
    // Objects missing on the way to the key are created.
    doc[nlohmann::json::json_pointer(pointer)] = value;
    return doc.dump(2);
  });
}

}  // namespace testing_support
