/*
 * Turns an export name and a vector of 32-bit integers into a real function call. find_export
 * looks up the table row, export_address maps its ordinal to an entry point, and call_export picks
 * the C++ return type from the row's result kind. Below it, call_n converts the run-time argument
 * count into a compile-time one, and call_with makes the call.
 */
#include "invoke.h"

#include <iterator>
#include <sstream>
#include <utility>

#include "zeltcore.h"

namespace zeltfx {

namespace {

// Ignores its index, so expanding Arg<I>... over three indices yields three int32_t parameters.
template <std::size_t>
using Arg = std::int32_t;

template <class R, std::size_t... I>
R call_with(void* address, const std::vector<std::int32_t>& a, std::index_sequence<I...>) {
  using Fn = R (*)(Arg<I>...);
  return reinterpret_cast<Fn>(address)(a[I]...);
}

template <class R>
R call_n(void* address, const std::vector<std::int32_t>& a) {
  // A function type needs its parameter count at compile time, hence one case per count. More than
  // 12 arguments call nothing and give zero or null.
  switch (a.size()) {
    case 0: return call_with<R>(address, a, std::make_index_sequence<0>{});
    case 1: return call_with<R>(address, a, std::make_index_sequence<1>{});
    case 2: return call_with<R>(address, a, std::make_index_sequence<2>{});
    case 3: return call_with<R>(address, a, std::make_index_sequence<3>{});
    case 4: return call_with<R>(address, a, std::make_index_sequence<4>{});
    case 5: return call_with<R>(address, a, std::make_index_sequence<5>{});
    case 6: return call_with<R>(address, a, std::make_index_sequence<6>{});
    case 7: return call_with<R>(address, a, std::make_index_sequence<7>{});
    case 8: return call_with<R>(address, a, std::make_index_sequence<8>{});
    case 9: return call_with<R>(address, a, std::make_index_sequence<9>{});
    case 10: return call_with<R>(address, a, std::make_index_sequence<10>{});
    case 11: return call_with<R>(address, a, std::make_index_sequence<11>{});
    case 12: return call_with<R>(address, a, std::make_index_sequence<12>{});
    default: return R{};
  }
}

}  // namespace

const zelt::ExportInfo* find_export(std::string_view name) {
  for (const auto& e : zelt::kExports)
    if (e.name == name) return &e;
  return nullptr;
}

void* export_address(const zelt::ExportInfo& e) {
  // Every export's address, in the table's order.
  static void* const kAddresses[] = {
#define ZELT_EXPORT(ordinal, name, kind, ready, params) reinterpret_cast<void*>(&name),
#include "frame/export_list.inc"
#undef ZELT_EXPORT
  };
  // Ordinals count from 1, so ordinal 1 reads kAddresses[0].
  if (!e.ready || e.ordinal < 1 || e.ordinal > static_cast<int>(std::size(kAddresses)))
    return nullptr;
  return kAddresses[e.ordinal - 1];
}

// The address must not be null and the argument count must match the export, because neither is
// tested before the jump.
CallResult call_export(const zelt::ExportInfo& e, void* address,
                       const std::vector<std::int32_t>& args) {
  CallResult r;
  switch (e.result) {
    case zelt::ResultKind::Truth:
      // Only one byte is read, so whatever the export leaves in the upper bits of the register
      // cannot turn 0 into true.
      r.value = call_n<std::uint8_t>(address, args);
      break;
    case zelt::ResultKind::Value:
    case zelt::ResultKind::Zero:
    case zelt::ResultKind::One:
      r.value = call_n<std::int32_t>(address, args);
      break;
    case zelt::ResultKind::Text: {
      const char* text = call_n<const char*>(address, args);
      // A std::string must not be built from null, so a null text becomes an empty one.
      r.text = text != nullptr ? text : "";
      break;
    }
  }
  return r;
}

std::vector<std::string> param_names(const zelt::ExportInfo& e) {
  std::vector<std::string> out;
  std::istringstream in{std::string(e.params)};
  for (std::string p; in >> p;) out.push_back(p);
  return out;
}

}  // namespace zeltfx
