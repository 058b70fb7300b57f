// The shared body of the fuzz targets: decodes the fuzzer's bytes into one
// call of one export of a family, on bitmaps and arrays that sit against
// protected pages, runs it under a time bound and checks what must hold
// whatever the arguments (see harness.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace zelt_fuzz {

// Runs one input against the named exports; exports not built yet are
// skipped. Aborts (a finding) when a property fails.
int run_one(std::initializer_list<std::string_view> family, const std::uint8_t* data,
            std::size_t size);

}  // namespace zelt_fuzz
