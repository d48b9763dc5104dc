#include "scene/main_scene.h"

namespace scene {

void BuildShell(MainScene& m) { (void)m; }

}  // namespace scene
