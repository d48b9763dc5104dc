#include "scene/main_scene.h"

namespace scene {

void BuildCalendar(MainScene& m) { (void)m; }

}  // namespace scene
