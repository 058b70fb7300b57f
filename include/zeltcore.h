/* zeltcore: pixel effects on a host application's bitmaps.
 *
 * Every argument is one 32-bit value: a bitmap id (the host's number for one
 * of its bitmap objects), a signed integer, or, for BitmapFilter and
 * BitmapTilemap, the 32-bit address of an array or record in host memory.
 * Bitmaps are changed in place. Results come in three kinds: a one-byte
 * truth value (1 carried out, 0 refused; only the low 8 bits are defined),
 * a 32-bit value or constant, and the address of a static text (INFO).
 * A refused call changes no pixel.
 */
#ifndef ZELTCORE_H
#define ZELTCORE_H

#include <stdint.h>

#if defined(_WIN32) && !defined(_WIN64)
#define ZELT_CALL __cdecl
#else
#define ZELT_CALL
#endif

#if defined(_WIN32)
#if defined(ZELT_BUILDING)
#define ZELT_API /* the module-definition file names the exports */
#else
#define ZELT_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define ZELT_API __attribute__((visibility("default")))
#else
#define ZELT_API
#endif

/* One-byte truth value: 1 carried out (also when nothing changed), 0 refused. */
typedef uint8_t zelt_truth;

#ifdef __cplusplus
extern "C" {
#endif

/* Compositing. Rectangles are clipped the same way by all four: a negative
 * origin moves to 0 without shortening the rectangle; a negative width or
 * height refuses; an opacity of 0 refuses (outside 0..255 it is clamped into
 * 1..255). */
ZELT_API zelt_truth ZELT_CALL BitmapBLT(int32_t destination, int32_t source, int32_t dest_x,
                                        int32_t dest_y, int32_t src_x, int32_t src_y,
                                        int32_t width, int32_t height, int32_t opacity);
ZELT_API zelt_truth ZELT_CALL BitmapSimpleBLT(int32_t destination, int32_t source, int32_t dest_x,
                                              int32_t dest_y, int32_t src_x, int32_t src_y,
                                              int32_t width, int32_t height);
ZELT_API zelt_truth ZELT_CALL BitmapTransferBLT(int32_t destination, int32_t source,
                                                int32_t dest_x, int32_t dest_y, int32_t src_x,
                                                int32_t src_y, int32_t width, int32_t height,
                                                int32_t mode, int32_t opacity);
ZELT_API zelt_truth ZELT_CALL BitmapBlendBLT(int32_t destination, int32_t source, int32_t dest_x,
                                             int32_t dest_y, int32_t src_x, int32_t src_y,
                                             int32_t width, int32_t height, int32_t mode,
                                             int32_t opacity);
ZELT_API zelt_truth ZELT_CALL BitmapClearRect(int32_t bitmap, int32_t x, int32_t y, int32_t width,
                                              int32_t height);

/* Colour adjustment of a whole bitmap; the result is always 0. Colour
 * targets run blue, green, red. */
ZELT_API int32_t ZELT_CALL BitmapColorBrightness(int32_t bitmap, int32_t level);
ZELT_API int32_t ZELT_CALL BitmapColorContrast(int32_t bitmap, int32_t level);
ZELT_API int32_t ZELT_CALL BitmapColorSaturation(int32_t bitmap, int32_t level);
ZELT_API int32_t ZELT_CALL BitmapTint(int32_t bitmap, int32_t level, int32_t blue, int32_t green,
                                      int32_t red);
ZELT_API int32_t ZELT_CALL BitmapColorize(int32_t bitmap, int32_t level, int32_t blue,
                                          int32_t green, int32_t red);
ZELT_API int32_t ZELT_CALL BitmapToGrayscale(int32_t bitmap);
ZELT_API int32_t ZELT_CALL Monochrome(int32_t bitmap);
ZELT_API int32_t ZELT_CALL BitmapRGBAInvert(int32_t bitmap);
ZELT_API int32_t ZELT_CALL BitmapRGBASepia(int32_t bitmap);
ZELT_API int32_t ZELT_CALL BitmapRGBACarmim(int32_t bitmap);
ZELT_API int32_t ZELT_CALL BitmapRGBABust(int32_t bitmap, int32_t m1, int32_t m2, int32_t m3,
                                          int32_t m4, int32_t m5, int32_t m6, int32_t m7,
                                          int32_t m8, int32_t m9);
ZELT_API int32_t ZELT_CALL BitmapColor6Bit(int32_t bitmap);

/* Drawing. Colour arguments store their low 8 bits; the fill takes red
 * first. */
ZELT_API zelt_truth ZELT_CALL BitmapFillRect(int32_t bitmap, int32_t x, int32_t y, int32_t width,
                                             int32_t height, int32_t red, int32_t green,
                                             int32_t blue, int32_t alpha);
ZELT_API zelt_truth ZELT_CALL BitmapDrawCircle(int32_t bitmap, int32_t cx, int32_t cy,
                                               int32_t radius, int32_t thickness,
                                               int32_t start_angle, int32_t end_angle,
                                               int32_t red, int32_t green, int32_t blue,
                                               int32_t alpha);
ZELT_API int32_t ZELT_CALL BitmapDrawEllipse(int32_t bitmap, int32_t cx, int32_t cy, int32_t rx,
                                             int32_t ry, int32_t thickness, int32_t reserved1,
                                             int32_t reserved2, int32_t red, int32_t green,
                                             int32_t blue, int32_t alpha);

/* Filters and distortions. `kernel` is the 32-bit address of an array of
 * 32-bit signed weights. */
ZELT_API int32_t ZELT_CALL BitmapFilter(int32_t bitmap, int32_t kernel_width,
                                        int32_t kernel_height, int32_t kernel, int32_t divisor);
ZELT_API int32_t ZELT_CALL BitmapFilter33(int32_t bitmap, int32_t w1, int32_t w2, int32_t w3,
                                          int32_t w4, int32_t w5, int32_t w6, int32_t w7,
                                          int32_t w8, int32_t w9, int32_t divisor);
ZELT_API int32_t ZELT_CALL BitmapFilter34(int32_t bitmap, int32_t a, int32_t b, int32_t c,
                                          int32_t d, int32_t e, int32_t f, int32_t g, int32_t h,
                                          int32_t k);
ZELT_API zelt_truth ZELT_CALL BitmapPixelize(int32_t bitmap, int32_t block_width,
                                             int32_t block_height);
ZELT_API int32_t ZELT_CALL BitmapRippleCircle(int32_t bitmap, int32_t cx, int32_t cy,
                                              int32_t phase, int32_t length, int32_t amplitude,
                                              int32_t radius);

/* Scene effects. `tile_ids`, `keys` and `layer_record` are 32-bit addresses
 * in host memory. */
ZELT_API zelt_truth ZELT_CALL BitmapTilemap(int32_t tile_ids, int32_t keys, int32_t layer_record,
                                            int32_t sheet, int32_t unused1, int32_t destination,
                                            int32_t unused2, int32_t unused3, int32_t key);
ZELT_API zelt_truth ZELT_CALL BitmapSplit(int32_t first, int32_t second, int32_t row_step,
                                          int32_t column_step);
ZELT_API zelt_truth ZELT_CALL BitmapRipple(int32_t destination, int32_t source, int32_t period,
                                           int32_t amplitude, int32_t direction);
ZELT_API zelt_truth ZELT_CALL BitmapTransitionIN(int32_t target, int32_t grey_map, int32_t level,
                                                 int32_t span, int32_t ramp);

/* Queries. */
ZELT_API int32_t ZELT_CALL BitmapGetPixel(int32_t bitmap, int32_t x, int32_t y,
                                          int32_t byte_index);
ZELT_API const char* ZELT_CALL INFO(void);
ZELT_API zelt_truth ZELT_CALL KeyboardTrigger(int32_t key_code);

#ifdef __cplusplus
}
#endif

#endif /* ZELTCORE_H */
