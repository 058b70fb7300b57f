#include "scenes.h"

namespace zeltfx {

std::vector<Scene> compose_scenes() { return {}; }

}  // namespace zeltfx
