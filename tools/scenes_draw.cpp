#include "scenes.h"

namespace zeltfx {

std::vector<Scene> draw_scenes() { return {}; }

}  // namespace zeltfx
