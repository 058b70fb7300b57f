// Digests of what every export does: one line per gallery scene and one per
// export over a fixed series of random calls, so two builds (or a build
// before and after a change) can be compared with diff.
#pragma once

#include <ostream>

namespace zeltfx {

// Writes the digest lines to `out`; returns the process exit code.
int print_digests(std::ostream& out);

}  // namespace zeltfx
