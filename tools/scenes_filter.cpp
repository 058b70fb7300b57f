#include "scenes.h"

namespace zeltfx {

std::vector<Scene> filter_scenes() { return {}; }

}  // namespace zeltfx
