#include "scene/main_scene.h"

namespace scene {

void BuildEconomy(MainScene& m) { (void)m; }

}  // namespace scene
