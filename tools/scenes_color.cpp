#include "scenes.h"

namespace zeltfx {

std::vector<Scene> color_scenes() { return {}; }

}  // namespace zeltfx
