#pragma once
// Reading PCX pictures. Label pictures must be two-colour; other pictures decode, so
// that they can be told apart and refused.

#include <memory>
#include <string>

#include "image/UniDIB.h"
#include "platform/Bitmap.h"

namespace tessera {

// Result codes of LoadPCX.
enum TPcxResult : int {
  pcxOk = 0,
  pcxError = 1,       // any other failure, a damaged header included
  pcxCannotOpen = 2,  // missing, locked or not a regular file
  pcxReadError = 3,   // the file ends too early
  pcxNotPcx = 5,      // first byte not 10, or shorter than the 128-byte header
};

// Bounds on what a header may declare; beyond them the file is refused with pcxError
// before anything is allocated. Real pictures stay far inside them.
inline constexpr int32_t kPcxMaxSide = 16384;                // dots a side
inline constexpr int64_t kPcxMaxDots = TBitmap::kMaxPixels;  // 32 Mi dots in all
inline constexpr int kPcxMaxPlanes = 4;                      // RGB plus alpha
inline constexpr int kPcxMaxBitsPerPlane = 8;
inline constexpr int32_t kPcxMaxLineSlack = 32;  // bytes per line beyond what the width needs

inline constexpr char kPcxNotTwoColor[] = "Invalid PCX file. Must be 2 color !";

// Decodes the file into a new bottom-up image. Any image held before is freed; on every
// code but pcxOk the image is left empty.
int LoadPCX(const std::string& file_name, std::unique_ptr<TUniDIB>& image);
// The same for a picture held in memory.
int LoadPCXBytes(const std::string& bytes, std::unique_ptr<TUniDIB>& image);

// The picture as black dots (clear bits) on white (set bits), whatever colours the file
// gives. Returns null when LoadPCX fails (its code in *result when given); raises
// ETessera(kPcxNotTwoColor) for a picture of other than two colours.
std::unique_ptr<TBitmap> LoadPCXBitmap(const std::string& file_name, int* result = nullptr);

// A short English explanation of a result code, for messages.
const char* PcxResultText(int code);

}  // namespace tessera
