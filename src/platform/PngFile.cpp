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

// The smallest PNG form that holds the picture exactly: one-bit greyscale for black and
// white (every label and PCX picture), a palette of 2, 4, 16 or 256 entries for few colours
// (the page editor's pictures), RGB otherwise.
struct TPngLayout {
  const TBitmap* bitmap = nullptr;
  int width = 1;
  int height = 1;
  int color_type = PNG_COLOR_TYPE_RGB;
  int bit_depth = 8;
  int colours = 0;  // palette entries
  uint32_t palette[256] = {};
};

constexpr uint32_t kRgbMask = 0x00FFFFFF;
constexpr uint32_t kRawWhite = 0x00FFFFFF;
constexpr uint32_t kRawBlack = 0x00000000;

TPngLayout ChooseLayout(const TBitmap& bitmap) {
  TPngLayout layout;
  layout.bitmap = &bitmap;
  layout.width = std::max(1, bitmap.Width());
  layout.height = std::max(1, bitmap.Height());
  if (bitmap.Empty()) {
    // PNG has no empty pictures: one white dot.
    layout.color_type = PNG_COLOR_TYPE_GRAY;
    layout.bit_depth = 1;
    return layout;
  }
  const uint32_t* data = bitmap.Data();
  const size_t count = static_cast<size_t>(bitmap.Width()) * bitmap.Height();
  size_t i = 0;
  while (i < count) {
    const uint32_t c = data[i] & kRgbMask;
    if (c != kRawWhite && c != kRawBlack) break;
    ++i;
  }
  if (i == count) {
    layout.color_type = PNG_COLOR_TYPE_GRAY;
    layout.bit_depth = 1;
    return layout;
  }
  // Colours in order of appearance; most pictures change colour rarely, so the last one
  // found answers almost every dot.
  int n = 0;
  uint32_t last = ~0u;
  for (i = 0; i < count; ++i) {
    const uint32_t c = data[i] & kRgbMask;
    if (c == last) continue;
    last = c;
    if (std::find(layout.palette, layout.palette + n, c) != layout.palette + n) continue;
    if (n == 256) return layout;  // RGB
    layout.palette[n++] = c;
  }
  layout.colours = n;
  layout.color_type = PNG_COLOR_TYPE_PALETTE;
  layout.bit_depth = n <= 2 ? 1 : n <= 4 ? 2 : n <= 16 ? 4 : 8;
  return layout;
}

// Packs the dots of row y into out in the layout's form.
void PackRow(const TPngLayout& layout, int y, png_byte* out) {
  if (layout.bitmap->Empty()) {
    out[0] = 0x80;
    return;
  }
  const uint32_t* row = layout.bitmap->Scanline(y);
  const int w = layout.width;
  if (layout.color_type == PNG_COLOR_TYPE_RGB) {
    for (int x = 0; x < w; ++x) {
      const uint32_t raw = row[x];
      out[x * 3 + 0] = static_cast<png_byte>(raw >> 16);
      out[x * 3 + 1] = static_cast<png_byte>(raw >> 8);
      out[x * 3 + 2] = static_cast<png_byte>(raw);
    }
    return;
  }
  if (layout.color_type == PNG_COLOR_TYPE_GRAY) {
    // White is 1, black 0, eight dots a byte from the high bit.
    const int full = w / 8;
    for (int b = 0; b < full; ++b) {
      const uint32_t* p = row + b * 8;
      unsigned v = 0;
      for (int k = 0; k < 8; ++k) v = (v << 1) | ((p[k] & 1u));
      out[b] = static_cast<png_byte>(v);
    }
    if (w % 8) {
      unsigned v = 0;
      for (int x = full * 8; x < w; ++x) v = (v << 1) | (row[x] & 1u);
      out[full] = static_cast<png_byte>(v << (8 - w % 8));
    }
    return;
  }
  const int depth = layout.bit_depth;
  const int per_byte = 8 / depth;
  uint32_t last = ~0u;
  unsigned index = 0;
  unsigned v = 0;
  int filled = 0, at = 0;
  for (int x = 0; x < w; ++x) {
    const uint32_t c = row[x] & kRgbMask;
    if (c != last) {
      last = c;
      index = static_cast<unsigned>(std::find(layout.palette, layout.palette + layout.colours, c) -
                                    layout.palette);
    }
    v = (v << depth) | index;
    if (++filled == per_byte) {
      out[at++] = static_cast<png_byte>(v);
      v = 0;
      filled = 0;
    }
  }
  if (filled) out[at] = static_cast<png_byte>(v << (depth * (per_byte - filled)));
}

// zlib level 6, by measurement (bench/image/picture-output.sh and a sweep of levels on a
// 1000 x 1000 dithered picture and the example pages): levels 1 to 6 took the same time
// within the noise of a whole run, 6 wrote the smallest files among them (pages 4.3 KB
// against 6.8 KB at level 1), and 9 took twice as long for 1-15 % less. libpng leaves
// one-bit and palette rows unfiltered by itself; filters only help the RGB form.
constexpr int kCompressionLevel = 6;

// libpng reports errors by longjmp, so its calls run here, in a frame that holds nothing
// with a destructor, throws nothing and is never inlined into one that does. (Mixing the
// jump with C++ cleanup is undefined and crashed GCC 12 at -O3.) False when libpng failed.
__attribute__((noinline)) bool WritePicture(png_structp png, png_infop info,
                                            const TPngLayout& layout, png_byte* row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(layout.width),
               static_cast<png_uint_32>(layout.height), layout.bit_depth, layout.color_type,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (layout.color_type == PNG_COLOR_TYPE_PALETTE) {
    png_color palette[256];
    for (int i = 0; i < layout.colours; ++i) {
      // Raw words hold red in bits 16-23.
      palette[i].red = static_cast<png_byte>(layout.palette[i] >> 16);
      palette[i].green = static_cast<png_byte>(layout.palette[i] >> 8);
      palette[i].blue = static_cast<png_byte>(layout.palette[i]);
    }
    png_set_PLTE(png, info, palette, layout.colours);
  }
  png_set_compression_level(png, kCompressionLevel);
  png_write_info(png, info);
  for (int y = 0; y < layout.height; ++y) {
    PackRow(layout, y, row);
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

std::string EncodePng(const TBitmap& bitmap) {
  std::string out;
  const TPngLayout layout = ChooseLayout(bitmap);
  const int channels = layout.color_type == PNG_COLOR_TYPE_RGB ? 3 : 1;
  std::vector<png_byte> row((static_cast<size_t>(layout.width) * channels * layout.bit_depth + 7) /
                            8);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) throw ETessera("Cannot encode PNG");
  png_infop info = png_create_info_struct(png);
  bool written = false;
  if (info) {
    png_set_write_fn(png, &out, AppendData, NoFlush);
    written = WritePicture(png, info, layout, row.data());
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
