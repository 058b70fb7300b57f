/* The public header must stay valid C: this file is compiled as C. */
#include "zeltcore.h"

int zelt_c_header_info_length(void) {
  const char* text = INFO();
  int n = 0;
  while (text[n] != '\0') ++n;
  return n;
}

/* The mode constants and the function-pointer types are plain C too. */
int zelt_c_header_constants(void) {
  zelt_BitmapBlendBLT_fn blend = BitmapBlendBLT;
  zelt_INFO_fn info = INFO;
  zelt_blend_mode mode = ZELT_BLEND_DISSOLVE;
  return (int)mode + (int)ZELT_TRANSFER_BEHIND + (int)ZELT_RIPPLE_COLUMNS +
         (int)ZELT_BYTE_ALPHA + (blend != 0) + (info != 0);
}
