#include "platform/PngFile.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/Errors.h"
#include "platform/Stream.h"

namespace tessera {

namespace {

void AppendData(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

void NoFlush(png_structp) {}

// libpng reports errors by longjmp, so its calls run here, in a frame that holds nothing
// with a destructor, throws nothing and is never inlined into one that does. (Mixing the
// jump with C++ cleanup is undefined and crashed GCC 12 at -O3.) False when libpng failed.
__attribute__((noinline)) bool WritePicture(png_structp png, png_infop info, const TBitmap& bitmap,
                                            png_byte* row, int w, int h) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const bool empty = bitmap.Empty();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // An empty bitmap is written as one white dot: PNG has no empty pictures.
      const TColor c = empty ? clWhite : bitmap.Pixel(x, y);
      row[x * 3 + 0] = c & 0xFF;
      row[x * 3 + 1] = (c >> 8) & 0xFF;
      row[x * 3 + 2] = (c >> 16) & 0xFF;
    }
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

std::string EncodePng(const TBitmap& bitmap) {
  std::string out;
  const int w = std::max(1, bitmap.Width()), h = std::max(1, bitmap.Height());
  std::vector<png_byte> row(static_cast<size_t>(w) * 3);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) throw ETessera("Cannot encode PNG");
  png_infop info = png_create_info_struct(png);
  bool written = false;
  if (info) {
    png_set_write_fn(png, &out, AppendData, NoFlush);
    written = WritePicture(png, info, bitmap, row.data(), w, h);
  }
  png_destroy_write_struct(&png, info ? &info : nullptr);
  if (!written) throw ETessera("Cannot encode PNG");
  return out;
}

void SavePng(const TBitmap& bitmap, const std::string& path) {
  WriteFileAtomically(path, EncodePng(bitmap));
}

TBitmap LoadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    throw EInOutError("Cannot read PNG file \"" + path + "\"");
  }
  image.format = PNG_FORMAT_RGB;
  if (!TBitmap::SizeAllowed(image.width, image.height)) {
    png_image_free(&image);
    throw EInOutError("PNG file \"" + path + "\" is too large");
  }
  std::vector<png_byte> buffer(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) {
    png_image_free(&image);
    throw EInOutError("Cannot decode PNG file \"" + path + "\"");
  }
  TBitmap bitmap(static_cast<int32_t>(image.width), static_cast<int32_t>(image.height));
  for (uint32_t y = 0; y < image.height; ++y) {
    for (uint32_t x = 0; x < image.width; ++x) {
      const png_byte* p = &buffer[(y * image.width + x) * 3];
      bitmap.SetPixel(x, y, TColor(p[0]) | (TColor(p[1]) << 8) | (TColor(p[2]) << 16));
    }
  }
  return bitmap;
}

}  // namespace tessera
