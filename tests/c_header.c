/* The public header must stay valid C: this file is compiled as C. */
#include "zeltcore.h"

int zelt_c_header_info_length(void) {
  const char* text = INFO();
  int n = 0;
  while (text[n] != '\0') ++n;
  return n;
}
