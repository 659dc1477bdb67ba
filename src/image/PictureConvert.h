#pragma once
// Logos from ordinary pictures: a picture in grey levels is scaled to a width in dots and
// turned into the two-colour PCX that the printer stores as a graphic.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Bitmap.h"

namespace tessera {

// A picture in grey levels, 0 black to 255 white, row after row; transparent parts are
// paper (white).
struct TGreyPicture {
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint8_t> Levels;
};

// What a picture may declare before it is decoded: 64 MiB of grey levels at most.
inline constexpr int32_t kPictureMaxSide = 16384;
inline constexpr int64_t kPictureMaxPixels = int64_t{64} * 1024 * 1024;
// A picture file larger than this is refused before it is read.
inline constexpr int64_t kPictureMaxFileBytes = int64_t{64} * 1024 * 1024;
// The widest logo in dots; printers of the series are narrower still.
inline constexpr int32_t kLogoMaxWidth = 4096;

bool LooksLikePng(const std::string& bytes);

// Decodes a PNG held in memory. The size in its header is checked before any pixel is
// decoded; a damaged, truncated or oversized picture raises ETessera naming `name`.
TGreyPicture DecodePngPicture(const std::string& bytes, const std::string& name);

struct TTwoColourOptions {
  int32_t Width = 0;    // dots; 0 keeps the picture's own width
  bool Dither = false;  // error diffusion instead of a plain threshold
  int Threshold = 128;  // with no dithering, levels below it print black
};

// Scales the picture to the width (the height follows, keeping the aspect; each dot is
// the average of the picture's pixels it covers) and reduces it to black and white.
// Raises ETessera for a width beyond kLogoMaxWidth or an empty picture.
TBitmap ToTwoColour(const TGreyPicture& picture, const TTwoColourOptions& options);

// A one-bit, run-length encoded PCX of the bitmap: index 0 black, index 1 white, the way
// two-colour writers store it. LoadPCXBitmap reads back the same dots.
std::string EncodeTwoColourPcx(const TBitmap& bitmap);

// A picture file as the printer's two-colour PCX: a PNG is decoded and converted; a PCX
// that is already two-colour and needs no scaling is kept byte for byte. Raises ETessera
// with what to do for anything else.
std::string PictureFileToPcx(const std::string& path, const TTwoColourOptions& options);

}  // namespace tessera
