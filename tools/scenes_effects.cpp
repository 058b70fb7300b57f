#include "scenes.h"

namespace zeltfx {

std::vector<Scene> effects_scenes() { return {}; }

}  // namespace zeltfx
