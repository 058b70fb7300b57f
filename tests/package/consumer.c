/* A host built against an installed zeltcore package: it lays out one
 * bitmap with the record helper, fills a rectangle and reads it back. */
#include <stdio.h>

#include "zeltcore.h"
#include "zeltcore_host.h"

int main(void) {
  zelt_host_bitmap* rec = (zelt_host_bitmap*)zelt_host_alloc(sizeof *rec);
  uint8_t* pixels = (uint8_t*)zelt_host_alloc(8 * 8 * 4);
  zelt_host_bitmap* none = (zelt_host_bitmap*)zelt_host_alloc(sizeof *none);
  if (!rec || !pixels || !none) return 10;
  const int32_t id = zelt_host_bind(rec, pixels, 8, 8);
  if (BitmapFillRect(id, 2, 3, 2, 2, 200, 100, 50, 255) != 1) return 1;
  if (BitmapGetPixel(id, 3, 4, ZELT_BYTE_RED) != 200) return 2;
  if (zelt_host_pixel(pixels, 8, 8, 2, 3)[0] != 50) return 3;
  if (BitmapGetPixel(id, 1, 4, ZELT_BYTE_ALPHA) != 0) return 4;
  if (BitmapFillRect(zelt_host_bind_pixelless(none), 0, 0, 1, 1, 0, 0, 0, 0) != 0) return 5;
  printf("%s\nconsumer: ok\n", INFO());
  return 0;
}
