// Evaluates the length expressions of the reference (how many 32-bit
// integers an export reads from an array or record parameter).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zeltfx {

struct LengthContext {
  // The value of an integer parameter, or nullopt for an unknown name.
  std::function<std::optional<std::int64_t>(std::string_view)> value;
  // width(name) / height(name) of a bitmap parameter (0 without pixels).
  std::function<std::optional<std::int64_t>(std::string_view, bool height)> size;
  // name[index] of an array or record parameter (nullopt where it is too short).
  std::function<std::optional<std::int64_t>(std::string_view, std::int64_t)> element;
};

// The expression's value in 64-bit integers, or nullopt with `error` set.
// Grammar: sums and products of integers, names, parenthesised expressions,
// max(a, b), width(name), height(name) and name[index]; / and % truncate
// toward zero.
std::optional<std::int64_t> eval_length(std::string_view expr, const LengthContext& ctx,
                                        std::string& error);

}  // namespace zeltfx
