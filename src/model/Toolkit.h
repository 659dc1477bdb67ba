#pragma once
// The small toolkit every command-line parser and writer uses: fields, lines,
// rectangles and the selection-handle painters.

#include <string>

#include "platform/Canvas.h"
#include "platform/Convert.h"
#include "platform/Errors.h"
#include "platform/Geometry.h"
#include "platform/Stream.h"

namespace tessera {

inline constexpr char kCrLf[] = "\r\n";

// Drawing colours of the model.
inline constexpr TColor InkColor = clBlack;
inline constexpr TColor PaperColor = clWhite;
inline constexpr TColor HandleColor = clWhite;

// Splits the next field off the front of S at the first Sep. No quoting: a separator
// inside double quotes ends the field too.
void NextField(std::string& s, const std::string& sep, std::string& field);

// What ReadLine found: another line follows, or the stream is exhausted and the line
// delivered with this signal (possibly empty) is the last one.
enum class TLineStatus { More, EndOfStream };

// Reads the next non-empty line; every run of CR and LF bytes counts as one line end.
[[nodiscard]] TLineStatus ReadLine(TMemoryStream& stream, std::string& line);

// Bytes up to and including the next line feed (or to the end of the stream).
void ReadRawLine(TMemoryStream& stream, std::string& line);

// Template values may sit anywhere in 32 bits; element geometry is worked out in 64 bits
// and brought within kFar, where the canvas and the handle painters cannot overflow.
// Nothing that far out is on any page, so the visible result is unchanged.
inline constexpr int64_t kFar = int64_t{1} << 29;
int32_t Near(int64_t v);
TPoint NearPoint(int64_t x, int64_t y);

void SwapInt(int32_t& a, int32_t& b);
TRect NormalizedRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
TRect RectFromPoints(TPoint p1, TPoint p2);

// Selection handles: 6 x 6-dot white squares with a black outline.
void DrawCornerHandles(TCanvas& canvas, const TRect& r);
void DrawEndHandles(TCanvas& canvas, const TRect& r);
// Corner handles plus a navy-outlined white circle on the bottom-right corner.
void DrawResizeHandles(TCanvas& canvas, const TRect& r);

}  // namespace tessera
