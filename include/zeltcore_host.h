/* zeltcore_host.h: bitmap records for test hosts and tools that own their
 * pixels and have no host application to hand out bitmap ids.
 *
 * The library reaches a bitmap's pixels by following four records, every
 * pointer and integer 32-bit little-endian, offsets in bytes:
 *
 *   host object   at id * 2        +16  address of the host bitmap
 *   host bitmap                     +8  address of the pixel store (0: no pixels)
 *   pixel store                     +8  address of the pixel header
 *                                  +12  first pixel of the top row
 *                                  +16  first pixel of the bottom row (lowest address)
 *   pixel header (BITMAPINFOHEADER) +4  width, +8 height
 *
 * So a bitmap's id is the host object's address divided by 2, and every
 * record, pixel block and array the library reads must lie below 4 GiB, on
 * the 32-bit DLL (always so) and on the native 64-bit build alike, where
 * memory from malloc usually lies higher up and would crash. Take memory
 * from zelt_host_alloc, which gives addresses below 4 GiB on both.
 *
 * Pixels are 4 bytes (blue, green, red, alpha), rows packed without gaps
 * and stored bottom row first: row y (0 the top row) starts at
 * pixels + (height - 1 - y) * width * 4.
 *
 *   zelt_host_bitmap* rec = zelt_host_alloc(sizeof *rec);
 *   uint8_t* pixels = zelt_host_alloc(64 * 48 * 4);
 *   int32_t id = zelt_host_bind(rec, pixels, 64, 48);
 *   BitmapFillRect(id, 0, 0, 10, 10, 255, 0, 0, 255);
 *
 * C99 (or C++), header only; every function is static inline.
 */
#ifndef ZELTCORE_HOST_H
#define ZELTCORE_HOST_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
/* Strict ISO modes hide these Linux flags; their values are fixed. */
#if defined(__linux__) && !defined(MAP_ANONYMOUS)
#define MAP_ANONYMOUS 0x20
#endif
#if defined(__linux__) && defined(__x86_64__) && !defined(MAP_32BIT)
#define MAP_32BIT 0x40
#endif
#endif

/* The four records of one bitmap, in one block. */
typedef struct zelt_host_bitmap {
  uint32_t object[5]; /* host object: [4] = address of `bitmap` */
  uint32_t bitmap[3]; /* host bitmap: [2] = address of `store`, 0 without pixels */
  uint32_t store[5];  /* pixel store: [2] header, [3] top row, [4] bottom row */
  int32_t header[10]; /* BITMAPINFOHEADER: [1] width, [2] height */
} zelt_host_bitmap;

/* `bytes` zeroed bytes at an address below 4 GiB, or NULL. */
static inline void* zelt_host_alloc(size_t bytes) {
#if defined(_WIN32) && !defined(_WIN64)
  return VirtualAlloc(NULL, bytes == 0 ? 1 : bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
#elif defined(_WIN32)
  (void)bytes;
  return NULL; /* the library is a 32-bit DLL: a 64-bit process cannot load it */
#else
#if defined(MAP_32BIT)
  const int flags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT;
#else
  const int flags = MAP_PRIVATE | MAP_ANONYMOUS;
#endif
  void* p;
  if (bytes == 0) bytes = 1;
  p = mmap(NULL, bytes, PROT_READ | PROT_WRITE, flags, -1, 0);
  if (p == MAP_FAILED) return NULL;
  if ((uint64_t)(uintptr_t)p + bytes > ((uint64_t)1 << 32)) {
    munmap(p, bytes);
    return NULL;
  }
  return p;
#endif
}

/* Gives back memory from zelt_host_alloc; `bytes` as asked for. */
static inline void zelt_host_free(void* p, size_t bytes) {
  if (p == NULL) return;
#if defined(_WIN32)
  (void)bytes;
  VirtualFree(p, 0, MEM_RELEASE);
#else
  munmap(p, bytes == 0 ? 1 : bytes);
#endif
}

/* The 32-bit address the library takes for memory from zelt_host_alloc
 * (arrays for BitmapFilter and BitmapTilemap). */
static inline int32_t zelt_host_address(const void* p) {
  return (int32_t)(uint32_t)(uintptr_t)p;
}

/* Lays out `rec` for a bitmap of width x height pixels whose block
 * (width * height * 4 bytes, bottom row first) starts at `pixels`; both
 * from zelt_host_alloc. Returns the bitmap id. */
static inline int32_t zelt_host_bind(zelt_host_bitmap* rec, void* pixels, int32_t width,
                                     int32_t height) {
  const uint32_t base = (uint32_t)zelt_host_address(pixels);
  memset(rec, 0, sizeof *rec);
  rec->header[0] = 40; /* biSize */
  rec->header[1] = width;
  rec->header[2] = height;
  rec->store[2] = (uint32_t)zelt_host_address(rec->header);
  rec->store[3] = height > 0 ? base + (uint32_t)(height - 1) * (uint32_t)width * 4u : base;
  rec->store[4] = base;
  rec->bitmap[2] = (uint32_t)zelt_host_address(rec->store);
  rec->object[4] = (uint32_t)zelt_host_address(rec->bitmap);
  return (int32_t)((uint32_t)zelt_host_address(rec->object) / 2u);
}

/* Lays out `rec` for a bitmap without pixel memory (every export that
 * resolves it refuses). Returns its id. */
static inline int32_t zelt_host_bind_pixelless(zelt_host_bitmap* rec) {
  memset(rec, 0, sizeof *rec);
  rec->object[4] = (uint32_t)zelt_host_address(rec->bitmap);
  return (int32_t)((uint32_t)zelt_host_address(rec->object) / 2u);
}

/* The 4 bytes of pixel (x, y), row 0 the top row. */
static inline uint8_t* zelt_host_pixel(void* pixels, int32_t width, int32_t height, int32_t x,
                                       int32_t y) {
  return (uint8_t*)pixels + ((size_t)(height - 1 - y) * (size_t)width + (size_t)x) * 4u;
}

#endif /* ZELTCORE_HOST_H */
