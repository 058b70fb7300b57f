// The double-precision sine used by the pixel rules. It is computed by the
// library itself, in plain double arithmetic, so that every build (the
// 64-bit native one and the 32-bit DLL, whose C runtime evaluates sin on the
// x87 unit) gives the same bits. Error below 1 ulp; for the vast majority of
// arguments it is the correctly rounded value.
#pragma once

namespace zelt {

// sin(x) for every double: NaN and infinities give NaN. Arguments of
// magnitude up to 2^19 * pi/2 (about 823 000) are reduced by a three-part
// pi/2 with the same bits everywhere; beyond that the C runtime's sin is
// used, which may differ between builds in the last bit.
double sine(double x) noexcept;

}  // namespace zelt
