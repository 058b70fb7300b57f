// The gallery's scenes: each one is a named call of one export on sample
// images that the tool draws itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zeltfx {

// One argument of a scene's call, in the export's parameter order.
struct SceneArg {
  enum class Kind { Image, Int, Array } kind = Kind::Int;
  // Image: the name of a sample image (see samples.h) and its size.
  std::string sample;
  std::int32_t width = 0, height = 0;
  // Int: the value.
  std::int32_t value = 0;
  // Array: 32-bit integers placed in host memory; the call gets their address.
  std::vector<std::int32_t> values;
};

inline SceneArg image(std::string sample, std::int32_t width, std::int32_t height) {
  SceneArg a;
  a.kind = SceneArg::Kind::Image;
  a.sample = std::move(sample);
  a.width = width;
  a.height = height;
  return a;
}
inline SceneArg num(std::int32_t v) {
  SceneArg a;
  a.value = v;
  return a;
}
inline SceneArg ints(std::vector<std::int32_t> v) {
  SceneArg a;
  a.kind = SceneArg::Kind::Array;
  a.values = std::move(v);
  return a;
}

struct Scene {
  std::string name;     // file stem of the picture, e.g. "blt-opacity-128"
  std::string exported; // export name, e.g. "BitmapBLT"
  std::vector<SceneArg> args;
  std::string caption;  // one line for the gallery page
};

// Scenes of each family; each lives in tools/scenes_<family>.cpp.
std::vector<Scene> frame_scenes();
std::vector<Scene> compose_scenes();
std::vector<Scene> color_scenes();
std::vector<Scene> draw_scenes();
std::vector<Scene> filter_scenes();
std::vector<Scene> effects_scenes();

}  // namespace zeltfx
