#pragma once
// Quarter-turn helpers shared by the bitmap font and the barcode pictures.
// Rotation codes: 0 none, 1 = 90 degrees (reads bottom to top), 2 = 180 degrees,
// 3 = 270 degrees (reads top to bottom). Any other code is treated as 0.

#include <cstdint>

#include "platform/Bitmap.h"
#include "platform/Geometry.h"

namespace tessera {

// The rectangle R becomes when turned about its corner; only its width and height
// matter to callers. Rotations 1 and 3 swap width and height.
TRect RotateRect(int32_t rotation, const TRect& r);

// Copies every dot of source into target by the rotation map. Target is expected to
// have the rotated size already; dots that would fall outside it are dropped.
void RotateBitmap(const TBitmap& source, TBitmap& target, int32_t rotation);

// A new bitmap of the rotated size holding the turned source.
TBitmap RotatedCopy(const TBitmap& source, int32_t rotation);

}  // namespace tessera
