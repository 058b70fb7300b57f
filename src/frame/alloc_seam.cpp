/*
 * Holds the one allocation hook, null until assigned through the returned reference.
 */
#include "frame/alloc_seam.h"

#if defined(ZELT_ALLOC_SEAM)
namespace zelt {

AllocFailHook& alloc_fail_hook() noexcept {
  static AllocFailHook hook = nullptr;
  return hook;
}

}  // namespace zelt
#endif
