#include "scenes.h"

namespace zeltfx {

// The queries change no pixel, so they have no pictures.
std::vector<Scene> frame_scenes() { return {}; }

}  // namespace zeltfx
