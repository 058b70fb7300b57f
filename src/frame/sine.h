// The double-precision sine used by the pixel rules. It is computed by the
// library itself, in plain double arithmetic, so that every build (the
// 64-bit native one and the 32-bit DLL, whose C runtime evaluates sin on the
// x87 unit) gives the same bits. Error below 1 ulp; for the vast majority of
// arguments it is the correctly rounded value.
#pragma once

namespace zelt {

// sin(x) for every double: NaN and infinities give NaN. Arguments of
// magnitude up to about 1.6 million are reduced exactly by a three-part
// pi/2; beyond that the C runtime's sin is used (the rules of this library
// never reach such arguments for bitmaps of fewer than 1.6 million rows or
// columns).
double sine(double x) noexcept;

}  // namespace zelt
