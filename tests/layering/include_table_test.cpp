// Which folder of src/ may include which: the table below is the layering of the game. The
// include roots of the build already keep the engine from the game and the game from the desktop
// layer; this check holds the finer lines between the game's own folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/asset_files.h"
#include "support/game_fixture.h"

namespace fs = std::filesystem;

namespace {

using Table = std::map<std::string, std::set<std::string>>;

// Besides its own folder, each folder may include these. Where two folders reach each other the
// reason is given: those are the places to cut first when the layering is tightened.
const Table& AllowedIncludes() {
  static const Table table = {
      {"engine", {}},
      {"engine/sdl", {"engine"}},
      {"platform/ads", {"engine"}},
      {"data", {"engine"}},
      {"state", {"engine", "data"}},
      // ui holds the shared pieces (tips, feedback, pictures, catalogue words) and a few screens
      // (menu, achievements, view switcher, saves panel) that drive the subsystems below them.
      {"ui", {"engine", "data", "state", "economy", "stall", "persistence", "ads"}},
      {"research", {"engine", "data", "state", "ui"}},
      {"economy", {"engine", "data", "state", "research", "ui"}},
      // The board reads the event and the festival it holds; they ask it to re-evaluate.
      {"stall", {"engine", "data", "state", "economy", "research", "calendar", "square", "ui"}},
      {"calendar", {"engine", "data", "state", "research", "square", "stall", "persistence"}},
      {"square", {"engine", "data", "state", "calendar", "stall", "ui"}},
      {"persistence", {"engine", "data", "state", "stall", "economy", "research", "calendar", "square"}},
      {"ads", {"engine", "platform/ads", "economy", "research", "square"}},
      {"scene",
       {"engine", "platform/ads", "data", "state", "ui", "research", "economy", "stall", "calendar", "square",
        "persistence", "ads"}},
      {"app",
       {"engine", "engine/sdl", "platform/ads", "data", "state", "ui", "research", "economy", "stall", "calendar",
        "square", "persistence", "ads", "scene"}},
  };
  return table;
}

// Only the desktop layer talks to SDL; everything else runs headless.
bool IsSdlHeader(const std::string& header) {
  return header.rfind("SDL", 0) == 0 || header.rfind("X11/", 0) == 0 || header.rfind("fontconfig/", 0) == 0;
}

std::string Joined(const std::set<std::string>& folders) {
  std::string out;
  for (const auto& f : folders) out += (out.empty() ? "" : ", ") + f;
  return out.empty() ? "nothing outside itself" : out;
}

// One line per include the table does not allow, as "src/FILE:LINE: ...".
std::vector<std::string> ForbiddenIncludes(const fs::path& src, const Table& table) {
  static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<std::string> out;
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(src))
    if (entry.is_regular_file() && (entry.path().extension() == ".h" || entry.path().extension() == ".cpp"))
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());

  for (const fs::path& file : files) {
    const std::string folder = fs::relative(file.parent_path(), src).generic_string();
    const std::string where = "src/" + fs::relative(file, src).generic_string();
    const auto rules = table.find(folder);
    if (rules == table.end()) {
      out.push_back(where + ": folder " + folder + " has no row in the include table");
      continue;
    }
    std::ifstream in(file);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const std::string header = m[2];
      const std::string at = where + ":" + std::to_string(n) + ": ";
      if (m[1] == "<") {
        if (IsSdlHeader(header) && folder != "engine/sdl") out.push_back(at + "<" + header + "> outside engine/sdl");
        continue;
      }
      if (header.find("..") != std::string::npos) {
        out.push_back(at + "\"" + header + "\" climbs out of its folder");
        continue;
      }
      const std::string target = fs::path(header).parent_path().generic_string();
      if (target.empty() || target == folder) continue;
      if (!rules->second.count(target))
        out.push_back(at + "\"" + header + "\": " + folder + " may include " + Joined(rules->second));
    }
  }
  return out;
}

using testing_support::WriteFile;

TEST(Layering, EveryIncludeOfTheSourcesIsOneTheTableAllows) {
  const auto forbidden = ForbiddenIncludes(fs::path(SNACK_SOURCE_DIR) / "src", AllowedIncludes());
  std::string all;
  for (const auto& f : forbidden) all += f + "\n";
  EXPECT_TRUE(forbidden.empty()) << all;
}

// A small tree with one include of each kind shows what the check catches, and that it lets the
// allowed ones through.
TEST(Layering, AForbiddenIncludeIsNamedWithItsFileAndLine) {
  testing_support::TempDir dir;
  const fs::path src = fs::path(dir.path()) / "src";
  WriteFile(src / "engine/clock.cpp", "#include <cstdint>\n#include \"engine/clock.h\"\n#include \"stall/meal.h\"\n");
  WriteFile(src / "engine/sdl/window.cpp", "#include <SDL.h>\n#include \"engine/clock.h\"\n");
  WriteFile(src / "data/table.cpp", "#include <SDL_ttf.h>\n");
  WriteFile(src / "stall/meal.cpp",
            "#include \"meal.h\"\n#include \"engine/clock.h\"\n  #  include \"engine/sdl/window.h\"\n");
  WriteFile(src / "economy/market.cpp", "#include \"../app/main.h\"\n");
  WriteFile(src / "lottery/draw.cpp", "#include \"engine/clock.h\"\n");

  const auto forbidden = ForbiddenIncludes(src, AllowedIncludes());
  const std::vector<std::string> expected = {
      "src/data/table.cpp:1: <SDL_ttf.h> outside engine/sdl",
      "src/economy/market.cpp:1: \"../app/main.h\" climbs out of its folder",
      "src/engine/clock.cpp:3: \"stall/meal.h\": engine may include nothing outside itself",
      "src/lottery/draw.cpp: folder lottery has no row in the include table",
      "src/stall/meal.cpp:3: \"engine/sdl/window.h\": stall may include calendar, data, economy, engine, research, "
      "square, state, ui",
  };
  EXPECT_EQ(forbidden, expected);
}

}  // namespace
