// The table of every export: name, ordinal, parameters and result kind, read
// from export_list.inc. The tool, the gallery and the tests walk it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zelt {

enum class ResultKind { Truth, Value, Zero, One, Text };

struct ExportInfo {
  int ordinal;
  std::string_view name;
  ResultKind result;
  bool ready;
  // Space-separated parameter names; '@' ends a bitmap id, '&' a host address.
  std::string_view params;
};

inline constexpr std::array kExports = {
#define ZELT_EXPORT(ordinal, name, kind, ready, params) \
  ExportInfo{ordinal, #name, ResultKind::kind, ready != 0, params},
#include "frame/export_list.inc"
#undef ZELT_EXPORT
};

inline constexpr int param_count(const ExportInfo& e) noexcept {
  int n = 0;
  bool in_word = false;
  for (char c : e.params) {
    if (c != ' ' && !in_word) ++n;
    in_word = c != ' ';
  }
  return n;
}

}  // namespace zelt
