#pragma once
// PNG output of bitmaps (one pixel per dot), for the command-line tool and the virtual printer.

#include <string>

#include "platform/Bitmap.h"

namespace tessera {

// Encodes the bitmap as an 8-bit RGB PNG.
std::string EncodePng(const TBitmap& bitmap);
// Writes atomically; raises EInOutError naming the file on failure.
void SavePng(const TBitmap& bitmap, const std::string& path);
// Reads any PNG libpng understands into a bitmap (used by tests and tools).
TBitmap LoadPng(const std::string& path);

}  // namespace tessera
