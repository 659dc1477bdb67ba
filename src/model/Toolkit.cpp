/*
 * Helpers for splitting command-line fields, reading lines from a memory stream, bringing 64-bit
 * geometry back into 32 bits and painting selection handles. The handle painters share one pen and
 * brush setup and clamp every coordinate before it reaches the canvas.
 */
#include "model/Toolkit.h"

#include <algorithm>
#include <utility>

namespace tessera {

void NextField(std::string& s, const std::string& sep, std::string& field) {
  // An empty separator never matches, so the whole remainder becomes the field. For s = "10,20"
  // one call gives "10" and leaves "20"; a second call gives "20" and empties s.
  const size_t p = sep.empty() ? std::string::npos : s.find(sep);
  if (p != std::string::npos) {
    field = s.substr(0, p);
    s.erase(0, p + sep.size());
  } else {
    field = std::move(s);
    s.clear();
  }
}

TLineStatus ReadLine(TMemoryStream& stream, std::string& line) {
  line.clear();
  uint8_t c = 0;
  // Line ends are skipped after the text, not before it, so a stream that begins with CR LF yields
  // an empty first line.
  if (!stream.ReadByte(c)) return TLineStatus::EndOfStream;
  while (c != '\r' && c != '\n') {
    line.push_back(static_cast<char>(c));
    if (!stream.ReadByte(c)) return TLineStatus::EndOfStream;
  }
  // The whole run of CR and LF is consumed, then the position steps back so the next line's first
  // byte is read again. "A\r\n\r\nB" gives "A" with More, then "B" with EndOfStream.
  while (c == '\r' || c == '\n') {
    if (!stream.ReadByte(c)) return TLineStatus::EndOfStream;
  }
  stream.SetPosition(stream.Position() - 1);
  return TLineStatus::More;
}

void ReadRawLine(TMemoryStream& stream, std::string& line) {
  line.clear();
  uint8_t c = 0;
  while (stream.ReadByte(c)) {
    line.push_back(static_cast<char>(c));
    // The line feed stays in the line, so writing the lines back reproduces the bytes.
    if (c == '\n') break;
  }
}

int32_t Near(int64_t v) {
  // 700,000,000 becomes 536,870,912, which is kFar.
  return static_cast<int32_t>(std::clamp(v, -kFar, kFar));
}

TPoint NearPoint(int64_t x, int64_t y) {
  return {Near(x), Near(y)};
}

void SwapInt(int32_t& a, int32_t& b) {
  std::swap(a, b);
}

TRect NormalizedRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (x1 > x2) SwapInt(x1, x2);
  if (y1 > y2) SwapInt(y1, y2);
  return {x1, y1, x2, y2};
}

TRect RectFromPoints(TPoint p1, TPoint p2) {
  return NormalizedRect(p1.x, p1.y, p2.x, p2.y);
}

namespace {

void PrepareHandlePen(TCanvas& canvas) {
  canvas.brush = {HandleColor, TBrushStyle::Solid};
  canvas.pen = {clBlack, 1, TPenStyle::Solid};
}

// Handles of elements far outside the page are never visible; keeping the corners inside
// half the 32-bit range lets the arithmetic around them stay free of overflow.
int32_t Tame(int64_t v) {
  // Clamping at 2^30 leaves room for the 3-dot and 5-dot offsets added around a handle without
  // reaching the int32 limits.
  constexpr int64_t kLimit = int64_t{1} << 30;
  return static_cast<int32_t>(std::clamp(v, -kLimit, kLimit));
}

void Square(TCanvas& canvas, int32_t x, int32_t y) {
  // Each square spans x - 3 to x + 3, six dots across, centred on the corner.
  canvas.Rectangle(Tame(int64_t{x} - 3), Tame(int64_t{y} - 3), Tame(int64_t{x} + 3),
                   Tame(int64_t{y} + 3));
}

}  // namespace

void DrawCornerHandles(TCanvas& canvas, const TRect& r) {
  PrepareHandlePen(canvas);
  Square(canvas, r.left, r.top);
  Square(canvas, r.left, r.bottom);
  Square(canvas, r.right, r.top);
  Square(canvas, r.right, r.bottom);
}

void DrawEndHandles(TCanvas& canvas, const TRect& r) {
  PrepareHandlePen(canvas);
  Square(canvas, r.left, r.top);
  Square(canvas, r.right, r.bottom);
}

void DrawResizeHandles(TCanvas& canvas, const TRect& r) {
  DrawCornerHandles(canvas, r);
  // The navy pen colour stays on the canvas after this call.
  canvas.pen.color = clNavy;
  canvas.Ellipse(Tame(int64_t{r.right} - 5), Tame(int64_t{r.bottom} - 5),
                 Tame(int64_t{r.right} + 5), Tame(int64_t{r.bottom} + 5));
}

}  // namespace tessera
