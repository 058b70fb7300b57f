// The 512-bit intrinsics, for the *_avx512.cpp files only (built with
// -mavx512f -mavx512bw; their core functions ask simd_avx512() first).
//
// GCC 12's 512-bit intrinsics start some results from an "undefined"
// vector that its flow analysis then reports as (maybe) uninitialised; the
// warnings stay off for the rest of each file that includes this one.
#pragma once

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include <immintrin.h>
