// Tuning numbers that would break the game are refused when the scene is built, by key,
// instead of leaving a game that never saves or hands out capacity every frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/engine.h"
#include "scene/main_scene.h"
#include "support/game_fixture.h"

namespace {

nlohmann::json ShippedSettings() {
  std::ifstream in(std::filesystem::path(SNACK_SOURCE_ASSETS) / "settings.json");
  return nlohmann::json::parse(in);
}

// Builds the Main scene from the shipped settings with one number replaced; the error text
// when the build is refused, "" when it goes through.
std::string BuildWith(const std::string& section, const std::string& key, const nlohmann::json& value) {
  testing_support::TempDir assets;
  nlohmann::json doc = ShippedSettings();
  doc[section][key] = value;
  std::ofstream(std::filesystem::path(assets.path()) / "settings.json") << doc.dump();

  engine::EngineConfig cfg;
  cfg.assetsDir = assets.path();
  engine::Engine eng(cfg);
  scene::RegisterGame(eng);
  std::string err;
  if (eng.LoadSceneNow("Main", err)) return "";
  return err.empty() ? "<refused without a message>" : err;
}

TEST(Tuning, NumbersThatBreakTheGameAreRefusedByKey) {
  struct Case {
    const char* section;
    const char* key;
    nlohmann::json value;
    bool refused;
  };
  const Case cases[] = {
      {"Market", "showMaterialCount", 9, true},  // the saved game needs ten offers
      {"Market", "showMaterialCount", 10, false},
      {"Market", "refreshTime", 0, true},
      {"Market", "refreshTime", -5, true},
      {"Market", "refreshTime", 0.5, false},
      {"WarehouseMajor", "duration", 0, true},
      {"WarehouseMajor", "duration", -1, true},
      {"WarehouseMajor", "duration", 0.25, false},
      {"Sell", "countEachPage", 0, true},
      {"Sell", "countEachPage", 1, false},
      {"Market", "showMaterialCount", "ten", true},  // a wrong type is still named as such
      // Past the 32-bit and float ranges: wrapped round or turned infinite they would pass.
      {"Market", "showMaterialCount", 4294967306LL, true},
      {"Market", "refreshTime", 1e39, true},
      {"Meal", "levelCount", nlohmann::json::array({10, 4294967316LL, 30}), true},
  };
  for (const Case& c : cases) {
    const std::string name = std::string(c.section) + "." + c.key;
    SCOPED_TRACE(name + " = " + c.value.dump());
    const std::string err = BuildWith(c.section, c.key, c.value);
    if (c.refused) {
      EXPECT_NE(err.find(name), std::string::npos) << err;
      EXPECT_EQ(err.find('\n'), std::string::npos) << "one complaint per bad number: " << err;
    } else {
      EXPECT_EQ(err, "");
    }
  }
}

}  // namespace
