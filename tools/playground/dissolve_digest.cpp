// Dissolve with a generator of its own, the same on every build: the
// exports seed the C runtime's generator from the clock (glibc's natively,
// emscripten's libc in the WebAssembly build), so their dissolve bytes
// differ from run to run and from build to build. Here the clock reads
// 1000000000 and the draws come from the ANSI C example generator
// (state = state × 1103515245 + 12345, draw = state >> 16 & 0x7FFF), so the
// walk and its choice of pixels can be compared between builds. Prints one
// line per case: opacity, size and an FNV-1a digest of the destination.
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "compose/compose.h"
#include "frame/frame.h"
#include "golden_digest.h"
#include "test_host.h"

namespace {

std::uint32_t g_state = 0;
std::uint32_t fixed_clock() noexcept { return 1000000000u; }
void fixed_seed(std::uint32_t seed) noexcept { g_state = seed; }
std::int32_t fixed_draw() noexcept {
  g_state = g_state * 1103515245u + 12345u;
  return static_cast<std::int32_t>((g_state >> 16) & 0x7FFFu);
}

std::uint64_t digest_of(const std::vector<std::uint8_t>& bytes) {
  zelt_test::Digest d;
  d.add(bytes);
  return d.value();
}

}  // namespace

int main() {
  const zelt::DissolveRandom random{fixed_clock, fixed_seed, fixed_draw};
  struct Case {
    std::int32_t opacity, width, height;
    bool same_bitmap;  // the source is the destination, shifted by one pixel
  };
  const Case cases[] = {{0, 17, 9, false},    {1, 17, 9, false},     {128, 64, 33, false},
                        {257, 31, 31, false}, {-5, 16, 16, false},   {200, 40, 20, true},
                        {1000, 9, 9, false},  {100, 1, 1, false}};
  for (const Case& c : cases) {
    zelt_test::HostArena host(std::size_t{1} << 20);
    const std::int32_t dst = host.bitmap(c.width, c.height);
    const std::int32_t src = c.same_bitmap ? dst : host.bitmap(c.width, c.height);
    host.randomize(dst, 7u * static_cast<std::uint32_t>(c.width));
    if (!c.same_bitmap) host.randomize(src, 11u * static_cast<std::uint32_t>(c.height));
    const auto d = zelt::resolve_bitmap(dst), s = zelt::resolve_bitmap(src);
    if (!d || !s) return 1;
    const std::int32_t shift = c.same_bitmap ? 1 : 0;
    const zelt::CopyRect r{0, 0, shift, shift, c.width - shift, c.height - shift};
    zelt::blend_blt(*d, *s, r, zelt::kBlendDissolve, c.opacity, random);
    std::printf("dissolve opacity=%" PRId32 " %" PRId32 "x%" PRId32 "%s digest=%016" PRIx64 "\n",
                c.opacity, c.width, c.height, c.same_bitmap ? " same-bitmap" : "",
                digest_of(host.bytes(dst)));
  }
  return 0;
}
