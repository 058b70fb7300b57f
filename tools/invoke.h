// Calls an export of the loaded library by name with 32-bit arguments.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frame/export_table.h"

namespace zeltfx {

// The table row of an export, or null for an unknown name.
const zelt::ExportInfo* find_export(std::string_view name);

// The export's address in the loaded library, or null where it is not built.
void* export_address(const zelt::ExportInfo& e);

struct CallResult {
  std::int64_t value = 0;  // the result, read as its kind defines it
  std::string text;        // for an export that returns a text
};

// Calls the export with exactly param_count(e) arguments.
CallResult call_export(const zelt::ExportInfo& e, void* address,
                       const std::vector<std::int32_t>& args);

// Parameter names of an export, with their '@' / '&' marks.
std::vector<std::string> param_names(const zelt::ExportInfo& e);

}  // namespace zeltfx
