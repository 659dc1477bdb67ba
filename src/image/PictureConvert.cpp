/*
 * Turns a picture file into the printer's two-colour PCX. A PNG is decoded by libpng's simplified
 * API into grey levels laid over white paper. ToTwoColour box-averages those levels to the
 * requested width and thresholds or dithers them into a TBitmap. EncodeTwoColourPcx then writes a
 * one-bit run-length PCX. A PCX input is read through LoadPCXBitmap and either returned unchanged
 * or sent through the same conversion. Each refusal is an ETessera whose message names the file.
 */
#include "image/PictureConvert.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

#include "image/Pcx.h"
#include "platform/Errors.h"
#include "platform/Stream.h"

namespace tessera {

namespace {

// The printer's 8 dots a millimetre, as dots per inch in the PCX header.
constexpr uint16_t kDotsPerInch = 203;

// Little-endian 16-bit field; `out` must already reach at + 1.
void Put16(std::string& out, size_t at, int32_t value) {
  out[at] = static_cast<char>(value & 0xFF);
  out[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// Runs of at most 63; a single byte of 0xC0 or more must be written as a run of one.
void AppendRuns(std::string& out, const std::vector<uint8_t>& line) {
  for (size_t i = 0; i < line.size();) {
    size_t n = 1;
    while (i + n < line.size() && line[i + n] == line[i] && n < 63) ++n;
    // The count has six bits, hence 63 at most. Example: bytes FF FF FF 12 become C3 FF 12, and a
    // single C5 becomes C1 C5 so it is not read as a count.
    if (n > 1 || line[i] >= 0xC0) out.push_back(static_cast<char>(0xC0 | n));
    out.push_back(static_cast<char>(line[i]));
    i += n;
  }
}

// The source range [first, last) of output index i when `from` pixels become `to` dots.
void SourceSpan(int32_t i, int32_t to, int32_t from, int32_t& first, int32_t& last) {
  // Shrinking 300 pixels to 100 dots, dot 1 covers [3, 6); enlarging 100 to 300, dots 0, 1 and 2
  // all take pixel 0.
  first = static_cast<int32_t>(int64_t{i} * from / to);
  last = static_cast<int32_t>((int64_t{i} + 1) * from / to);
  if (last <= first) last = first + 1;  // enlarging: the nearest pixel
  last = std::min(last, from);
}

TGreyPicture FromBitmap(const TBitmap& bitmap) {
  TGreyPicture picture;
  picture.Width = bitmap.Width();
  picture.Height = bitmap.Height();
  picture.Levels.resize(static_cast<size_t>(picture.Width) * picture.Height);
  for (int32_t y = 0; y < picture.Height; ++y)
    for (int32_t x = 0; x < picture.Width; ++x)
      picture.Levels[static_cast<size_t>(y) * picture.Width + x] = bitmap.IsBlack(x, y) ? 0 : 255;
  return picture;
}

std::string FileName(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

}  // namespace

bool LooksLikePng(const std::string& bytes) {
  // The standard eight-byte PNG signature.
  return bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0;
}

TGreyPicture DecodePngPicture(const std::string& bytes, const std::string& name) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    const std::string why = image.message;
    png_image_free(&image);
    throw ETessera(
        Format("%s is not a readable PNG picture (%s). Open it in a picture "
               "editor and save it as PNG again.",
               name.c_str(), why.c_str()));
  }
  // Only the header has been read: a picture too large to hold is refused here.
  const int64_t width = image.width, height = image.height;
  if (width > kPictureMaxSide || height > kPictureMaxSide || width * height > kPictureMaxPixels) {
    png_image_free(&image);
    throw ETessera(
        Format("%s is %lld x %lld pixels, too large to turn into a logo (at most "
               "%d pixels a side and %lld million pixels). Scale it down in a "
               "picture editor first.",
               name.c_str(), static_cast<long long>(width), static_cast<long long>(height),
               kPictureMaxSide, static_cast<long long>(kPictureMaxPixels / (1024 * 1024))));
  }
  // Two bytes a pixel, grey then alpha; rows are packed with no padding because the stride passed
  // below is 0.
  image.format = PNG_FORMAT_GA;  // grey and alpha: colours become their luminance
  std::vector<png_byte> buffer(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) {
    const std::string why = image.message;
    png_image_free(&image);
    throw ETessera(
        Format("%s is damaged and cannot be read (%s). Open it in a picture editor "
               "and save it as PNG again.",
               name.c_str(), why.c_str()));
  }
  TGreyPicture picture;
  picture.Width = static_cast<int32_t>(width);
  picture.Height = static_cast<int32_t>(height);
  picture.Levels.resize(static_cast<size_t>(width * height));
  for (size_t i = 0; i < picture.Levels.size(); ++i) {
    // Transparent parts are paper.
    const int grey = buffer[i * 2], alpha = buffer[i * 2 + 1];
    // Lays the pixel over white: grey 0 with alpha 128 gives 255 - 255*128/255 = 127, and alpha 0
    // gives 255 whatever the grey.
    picture.Levels[i] = static_cast<uint8_t>(255 - (255 - grey) * alpha / 255);
  }
  return picture;
}

TBitmap ToTwoColour(const TGreyPicture& picture, const TTwoColourOptions& options) {
  if (picture.Width <= 0 || picture.Height <= 0) throw ETessera("The picture is empty.");
  const int32_t width = options.Width > 0 ? options.Width : picture.Width;
  if (width > kLogoMaxWidth) {
    throw ETessera(
        Format("A logo %d dots wide is wider than any label (at most %d dots); give "
               "a smaller width.",
               width, kLogoMaxWidth));
  }
  // A 400 x 200 picture at 100 dots wide becomes 50 dots long; a very wide, thin picture still
  // gets one row.
  const int64_t height =
      std::max<int64_t>(1, std::llround(static_cast<double>(picture.Height) * width /
                                        static_cast<double>(picture.Width)));
  // The length bound is four times the widest logo, 16384 dots.
  if (height > kLogoMaxWidth * 4 || !TBitmap::SizeAllowed(width, height)) {
    throw ETessera(
        Format("At %d dots wide the logo would be %lld dots long; give a smaller "
               "width.",
               width, static_cast<long long>(height)));
  }
  const auto h = static_cast<int32_t>(height);
  // Average of the pixels each dot covers, as levels 0..255.
  std::vector<float> levels(static_cast<size_t>(width) * h);
  // Column spans are the same for every row, so they are worked out once.
  std::vector<int32_t> col_first(width), col_last(width);
  for (int32_t x = 0; x < width; ++x)
    SourceSpan(x, width, picture.Width, col_first[x], col_last[x]);
  for (int32_t y = 0; y < h; ++y) {
    int32_t row_first, row_last;
    SourceSpan(y, h, picture.Height, row_first, row_last);
    for (int32_t x = 0; x < width; ++x) {
      int64_t sum = 0;
      for (int32_t sy = row_first; sy < row_last; ++sy) {
        const uint8_t* row = &picture.Levels[static_cast<size_t>(sy) * picture.Width];
        for (int32_t sx = col_first[x]; sx < col_last[x]; ++sx) sum += row[sx];
      }
      const int64_t count = int64_t{row_last - row_first} * (col_last[x] - col_first[x]);
      // count is never zero, because SourceSpan makes each span at least one pixel.
      levels[static_cast<size_t>(y) * width + x] = static_cast<float>(sum) / count;
    }
  }
  // The bitmap starts white, so only black dots are written.
  TBitmap out(width, h, clWhite);
  // Applies with and without dithering; a level of 127.5 is black at the default 128.
  const float threshold = static_cast<float>(std::clamp(options.Threshold, 1, 255));
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const size_t at = static_cast<size_t>(y) * width + x;
      const float level = levels[at];
      const bool black = level < threshold;
      if (black) out.SetPixel(x, y, clBlack);
      if (!options.Dither) continue;
      // Floyd and Steinberg's weights spread the rounding error over the dots still to come.
      const float error = level - (black ? 0.0f : 255.0f);
      if (x + 1 < width) levels[at + 1] += error * 7 / 16;
      if (y + 1 < h) {
        if (x > 0) levels[at + width - 1] += error * 3 / 16;
        levels[at + width] += error * 5 / 16;
        if (x + 1 < width) levels[at + width + 1] += error * 1 / 16;
      }
    }
  }
  return out;
}

std::string EncodeTwoColourPcx(const TBitmap& bitmap) {
  const int32_t width = bitmap.Width(), height = bitmap.Height();
  // Coordinates and line lengths are 16-bit header fields, hence 0xFFFF.
  if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF)
    throw ETessera("The picture is empty or too large for a PCX file.");
  std::string out(128, '\0');
  out[0] = 10;  // manufacturer
  out[1] = 5;   // version
  out[2] = 1;   // run-length encoded
  out[3] = 1;   // bits per plane
  // The window starts at 0,0 from the zero fill, so the end coordinates are width - 1 and height -
  // 1.
  Put16(out, 8, width - 1);
  Put16(out, 10, height - 1);
  Put16(out, 12, kDotsPerInch);
  Put16(out, 14, kDotsPerInch);
  // Entry 0 stays black from the zero fill; bytes 19 to 21 make entry 1 white.
  for (int i = 3; i < 6; ++i) out[16 + i] = static_cast<char>(0xFF);  // index 1 white
  out[65] = 1;                                                        // planes
  const int32_t needed = (width + 7) / 8;
  // Lines are rounded to an even byte count: width 100 needs 13 bytes and is written with 14.
  const int32_t per_line = needed + needed % 2;
  Put16(out, 66, per_line);
  Put16(out, 68, 1);  // palette: colour or black and white
  std::vector<uint8_t> line(static_cast<size_t>(per_line));
  for (int32_t y = 0; y < height; ++y) {
    std::fill(line.begin(), line.end(), 0xFF);  // paper, padding included
    for (int32_t x = 0; x < width; ++x)
      if (bitmap.IsBlack(x, y)) line[x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
    // Each line is encoded on its own, so no run crosses a line.
    AppendRuns(out, line);
  }
  return out;
}

std::string PictureFileToPcx(const std::string& path, const TTwoColourOptions& options) {
  const std::string name = FileName(path);
  // Bounded: a huge file is refused with its name before it fills memory.
  const std::string bytes =
      TMemoryStream::LoadFromFile(path, kPictureMaxFileBytes, "a picture").Bytes();
  if (LooksLikePng(bytes))
    return EncodeTwoColourPcx(ToTwoColour(DecodePngPicture(bytes, name), options));
  // First byte 10 marks a PCX, decoded again from the path; LoadPCXBitmap raises ETessera for a
  // picture of other than two colours.
  if (!bytes.empty() && bytes[0] == 10) {
    int result = pcxOk;
    std::unique_ptr<TBitmap> bitmap = LoadPCXBitmap(path, &result);
    if (!bitmap) {
      throw ETessera(
          Format("%s is not a readable PCX picture: %s.", name.c_str(), PcxResultText(result)));
    }
    // Already what the printer takes: kept byte for byte.
    if ((options.Width == 0 || options.Width == bitmap->Width()) && !options.Dither) return bytes;
    return EncodeTwoColourPcx(ToTwoColour(FromBitmap(*bitmap), options));
  }
  throw ETessera(
      Format("%s is neither a PNG nor a PCX picture. Save it as PNG in a picture "
             "editor (the designer's upload also takes JPEG, BMP and SVG).",
             name.c_str()));
}

}  // namespace tessera
