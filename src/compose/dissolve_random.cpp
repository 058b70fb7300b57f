// Dissolve's draws from the C runtime's generator: one rand() per pair, or,
// where the runtime's generator is one of the two below, a private run of it
// that makes the same draws without the runtime's per-call cost and then
// leaves the generator where those draws would have left it.
//
// While a private run is open, the draws of other threads do not interleave
// with the call's: the generator ends as if the call had made all its draws
// in one go. (The Windows runtime keeps one generator per thread, so there
// nothing changes.)
#include <cstdlib>
#include <ctime>

#include "compose/compose.h"

namespace zelt {
namespace {

std::uint32_t runtime_clock() noexcept { return static_cast<std::uint32_t>(std::time(nullptr)); }

void runtime_seed(std::uint32_t seed) noexcept { std::srand(seed); }

std::int32_t runtime_draw() noexcept {
  const int r = std::rand();
  if constexpr (RAND_MAX > 0x7FFF) {
    return r & 0x7FFF;
  } else {
    return r;
  }
}

// The first two draws of a copy of the run, against the next two of draw():
// the last guard of a private run, after what each run checks of the
// runtime's generator itself. Where they differ the caller draws one by one.
bool same_first_draws(const DrawRun& run, void (*fill)(DrawRun&, std::int32_t*, std::int32_t) noexcept,
                      std::int32_t (*draw)() noexcept) noexcept {
  DrawRun copy = run;
  std::int32_t first[2];
  fill(copy, first, 2);
  const std::int32_t a = draw();
  const std::int32_t b = draw();
  return first[0] == a && first[1] == b;
}

#if defined(_WIN32)

// The Windows C runtime's generator, one per thread: srand(seed) sets
// x = seed; rand() steps x = x·214013 + 2531011 (mod 2^32) and returns
// (x >> 16) & 0x7FFF. A run keeps x in words[0]; after n draws srand(x)
// leaves the generator exactly where n calls of rand() would. Nothing tells
// which generator the runtime has but its draws: the run is taken where the
// first two (30 bits) are this generator's.
constexpr std::uint32_t kLcgMul = 214013u, kLcgAdd = 2531011u;

// x_{n+k} = a·x_n + c with a = 214013^k, c = 2531011·(214013^(k−1) + … + 1),
// all mod 2^32: k steps in one.
struct LcgJump {
  std::uint32_t mul, add;
};
constexpr LcgJump lcg_jump(int k) {
  LcgJump j{1u, 0u};
  for (int i = 0; i < k; ++i) j = {j.mul * kLcgMul, j.add * kLcgMul + kLcgAdd};
  return j;
}
constexpr LcgJump kJump4 = lcg_jump(4);

constexpr std::int32_t lcg_draw(std::uint32_t x) {
  return static_cast<std::int32_t>((x >> 16) & 0x7FFFu);
}

// Four chains, each four steps at a time: lanes a..d hold x_{n+1}..x_{n+4}.
void lcg_fill(DrawRun& run, std::int32_t* draws, std::int32_t n) noexcept {
  std::uint32_t x = run.words[0];
  std::int32_t i = 0;
  if (n >= 4) {
    std::uint32_t a = x * kLcgMul + kLcgAdd;
    std::uint32_t b = a * kLcgMul + kLcgAdd;
    std::uint32_t c = b * kLcgMul + kLcgAdd;
    std::uint32_t d = c * kLcgMul + kLcgAdd;
    for (; i + 4 <= n; i += 4) {
      draws[i] = lcg_draw(a);
      draws[i + 1] = lcg_draw(b);
      draws[i + 2] = lcg_draw(c);
      draws[i + 3] = lcg_draw(d);
      x = d;
      a = a * kJump4.mul + kJump4.add;
      b = b * kJump4.mul + kJump4.add;
      c = c * kJump4.mul + kJump4.add;
      d = d * kJump4.mul + kJump4.add;
    }
  }
  for (; i < n; ++i) {
    x = x * kLcgMul + kLcgAdd;
    draws[i] = lcg_draw(x);
  }
  run.words[0] = x;
}

bool lcg_open(std::uint32_t seed, std::int32_t (*draw)() noexcept, DrawRun& run) noexcept {
  run.words[0] = seed;
  run.live = nullptr;
  return same_first_draws(run, lcg_fill, draw);
}

void lcg_close(const DrawRun& run) noexcept { std::srand(run.words[0]); }

DissolveRandom private_random() noexcept {
  return {runtime_clock, runtime_seed, runtime_draw, lcg_open, lcg_fill, lcg_close};
}

#elif defined(__GLIBC__)

// glibc's rand() is random() on its default additive generator: a ring of
// 31 words with a rear and a front index, the front 3 places after the rear
// (mod 31); a draw adds the rear word into the front word (mod 2^32),
// returns that sum >> 1 and moves both indices one place on. So the ring,
// read from the front on, is all the generator's state: if w[0..30] are its
// words from the front on, the draws are w[31 + k] = w[k] + w[k + 28] and
// (w[31 + k] >> 1) & 0x7FFF as a draw of dissolve, and after n draws the
// ring read from its front is w[n..n + 30].
//
// The ring lives in the array that setstate() installs: word 0 is a header,
// 5·rear + type (type 3 for this generator), written by setstate() for the
// array it replaces, and words 1..31 the ring. setstate() returns the array
// it replaced, so setstate(scratch) followed by setstate(that array) finds
// the live array with its header up to date and leaves the generator as it
// was. The scratch array is a valid state of type 3 (rear 0); it is live only
// between those two calls. The header is the exact guard: a state array of
// another size holds another generator (another type), and one of them, 7
// words with the same gap, draws as this one does until its ring wraps, so
// the draws alone could not tell them apart.
constexpr std::uint32_t kRingWords = 31, kRingGap = 3, kRingType = 3, kStateTypes = 5;
std::int32_t g_scratch_state[1 + kRingWords] = {static_cast<std::int32_t>(kRingType)};

// The live state array, or null where setstate() refuses.
std::int32_t* live_state() noexcept {
  char* live = setstate(reinterpret_cast<char*>(g_scratch_state));
  if (live == nullptr) return nullptr;
  setstate(live);
  return reinterpret_cast<std::int32_t*>(live);
}

// The front index of a live array of the additive generator, or kRingWords
// where it holds another generator.
std::uint32_t ring_front(const std::int32_t* state) noexcept {
  const auto header = static_cast<std::uint32_t>(state[0]);
  if (header % kStateTypes != kRingType || header / kStateTypes >= kRingWords) return kRingWords;
  return (header / kStateTypes + kRingGap) % kRingWords;
}

constexpr std::int32_t ring_draw(std::uint32_t v) {
  return static_cast<std::int32_t>((v >> 1) & 0x7FFFu);
}

// w[31 + k] = w[k] + w[28 + k] as three chains (k mod 3), each one's last
// sum in a register: a sum is never reloaded from the store just made.
void ring_fill(DrawRun& run, std::int32_t* draws, std::int32_t n) noexcept {
  constexpr std::int32_t kChunk = 255;  // a multiple of the three chains
  static_assert(kChunk % kRingGap == 0);
  std::uint32_t w[kRingWords + kChunk];
  for (std::uint32_t k = 0; k < kRingWords; ++k) w[k] = run.words[k];
  while (n > 0) {
    const std::int32_t m = n < kChunk ? n : kChunk;
    std::uint32_t a = w[28], b = w[29], c = w[30];
    std::int32_t k = 0;
    for (; k + 3 <= m; k += 3) {
      a += w[k];
      b += w[k + 1];
      c += w[k + 2];
      w[k + 31] = a;
      w[k + 32] = b;
      w[k + 33] = c;
      draws[k] = ring_draw(a);
      draws[k + 1] = ring_draw(b);
      draws[k + 2] = ring_draw(c);
    }
    for (; k < m; ++k) {
      const std::uint32_t v = w[k] + w[k + kRingWords - kRingGap];
      w[k + kRingWords] = v;
      draws[k] = ring_draw(v);
    }
    for (std::uint32_t j = 0; j < kRingWords; ++j) w[j] = w[j + static_cast<std::uint32_t>(m)];
    draws += m;
    n -= m;
  }
  for (std::uint32_t k = 0; k < kRingWords; ++k) run.words[k] = w[k];
}

bool ring_open(std::uint32_t, std::int32_t (*draw)() noexcept, DrawRun& run) noexcept {
  std::int32_t* live = live_state();
  if (live == nullptr || live == g_scratch_state) return false;
  const std::uint32_t front = ring_front(live);
  if (front == kRingWords) return false;
  for (std::uint32_t k = 0; k < kRingWords; ++k)
    run.words[k] = static_cast<std::uint32_t>(live[1 + (front + k) % kRingWords]);
  run.live = live;
  return same_first_draws(run, ring_fill, draw);
}

// Writes the run's ring into the live array from its current front on (the
// check's draws moved it), so the generator's next draw is the run's next.
void ring_close(const DrawRun& run) noexcept {
  std::int32_t* live = live_state();
  if (live != run.live) return;  // another thread replaced the array meanwhile
  const std::uint32_t front = ring_front(live);
  if (front == kRingWords) return;
  for (std::uint32_t k = 0; k < kRingWords; ++k)
    live[1 + (front + k) % kRingWords] = static_cast<std::int32_t>(run.words[k]);
}

DissolveRandom private_random() noexcept {
  return {runtime_clock, runtime_seed, runtime_draw, ring_open, ring_fill, ring_close};
}

#else

DissolveRandom private_random() noexcept {
  return {runtime_clock, runtime_seed, runtime_draw};
}

#endif

}  // namespace

DissolveRandom runtime_random() noexcept { return private_random(); }

}  // namespace zelt
