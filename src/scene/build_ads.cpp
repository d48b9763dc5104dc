#include "scene/main_scene.h"

namespace scene {

void BuildAds(MainScene& m) { (void)m; }

}  // namespace scene

namespace scene {
void AddAdsConsoleCommands(engine::Console& console, engine::Engine& engine) {
  (void)console;
  (void)engine;
}
}  // namespace scene
