#include "scene/main_scene.h"

namespace scene {

void BuildStall(MainScene& m) { (void)m; }

}  // namespace scene

namespace scene {
void AddStallConsoleCommands(engine::Console& console, engine::Engine& engine) {
  (void)console;
  (void)engine;
}
}  // namespace scene
