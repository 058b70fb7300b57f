// The smallest DLL of this toolchain, linked as zeltcore.dll is: the
// export-table test takes what the C runtime's own start-up brings (its TLS
// callbacks, its imports) from it.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
  return TRUE;
}
