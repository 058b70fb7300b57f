/*
 * Converts between PNG files and BGRA images through libpng's simplified API, which reports errors
 * by return value and message. Reading checks the signature, then the header and size limit, and
 * only then allocates and decodes. Writing goes through a temporary file that is renamed into
 * place.
 */
#include "png_io.h"

#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <new>

namespace zeltfx {

bool read_png(const std::string& path, std::uint64_t max_bytes, Image& out, std::string& error) {
  {
    // The file is closed again after eight bytes, since libpng opens the path itself.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
      error = path + ": " + std::strerror(errno);
      return false;
    }
    unsigned char signature[8] = {};
    const std::size_t n = std::fread(signature, 1, sizeof signature, f);
    std::fclose(f);
    if (n != sizeof signature || png_sig_cmp(signature, 0, sizeof signature) != 0) {
      error = path + ": not a PNG file";
      return false;
    }
  }
  png_image image;
  // libpng expects the whole structure zeroed, apart from the version, before its first use.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    error = path + ": unreadable PNG (" + image.message + ")";
    return false;
  }
  image.format = PNG_FORMAT_BGRA;
  // Computed in 64 bits: 65536 x 65536 x 4 is 17179869184, which would wrap to 0 in 32 bits and
  // pass the limit.
  const std::uint64_t bytes = std::uint64_t{image.width} * image.height * 4;
  if (image.width == 0 || image.height == 0 || image.width > 0x7FFFFFFF ||
      image.height > 0x7FFFFFFF || bytes > max_bytes) {
    png_image_free(&image);
    error = path + ": image of " + std::to_string(image.width) + " x " +
            std::to_string(image.height) + " pixels exceeds the memory limit of " +
            std::to_string(max_bytes) + " bytes";
    return false;
  }
  // The exception is caught here so that libpng's read state is freed before returning.
  try {
    out.bgra.assign(static_cast<std::size_t>(bytes), 0);
  } catch (const std::bad_alloc&) {
    png_image_free(&image);
    error = path + ": out of memory";
    return false;
  }
  if (!png_image_finish_read(&image, nullptr, out.bgra.data(), 0, nullptr)) {
    error = path + ": truncated or corrupt PNG (" + image.message + ")";
    png_image_free(&image);
    return false;
  }
  // The size is set only after decoding succeeds; after a failed decode, out.bgra may already be
  // overwritten.
  out.width = static_cast<std::int32_t>(image.width);
  out.height = static_cast<std::int32_t>(image.height);
  return true;
}

bool write_png(const std::string& path, const Image& img, std::string& error) {
  if (img.width <= 0 || img.height <= 0) {
    error = path + ": cannot write an empty image";
    return false;
  }
  // The process id keeps two processes writing the same path from sharing a temporary file.
  // Staying in the same directory lets rename work within one file system.
  const std::string temp = path + ".tmp-" + std::to_string(getpid());
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(img.width);
  image.height = static_cast<png_uint_32>(img.height);
  image.format = PNG_FORMAT_BGRA;
  if (!png_image_write_to_file(&image, temp.c_str(), 0, img.bgra.data(), 0, nullptr)) {
    error = path + ": " + image.message;
    std::remove(temp.c_str());
    return false;
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    error = path + ": " + std::strerror(errno);
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace zeltfx
