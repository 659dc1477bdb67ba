#include "model/PrinterImage.h"

#include "image/Pcx.h"
#include "platform/Host.h"

namespace tessera {

TPrinterImage::TPrinterImage(int32_t x, int32_t y) : TPrinterAbstract(x, y) {}

TRect TPrinterImage::GetBounds() const {
  if (Bitmap) {
    Width = Bitmap->Width();
    Height = Bitmap->Height();
  }
  return NormalizedRect(X, Y, X + Width, Y + Height);
}

void TPrinterImage::Edit() {
  Host().EditElement(*this, ppImage);
}

void TPrinterImage::Draw(TCanvas& canvas) {
  TPrinterAbstract::Draw(canvas);
  if (!Bitmap && !Name.empty()) {
    // A missing or unusable file only means no preview; the frame below says as much.
    try {
      Bitmap = LoadPCXBitmap(Name + ".PCX");
    } catch (const std::exception&) {
      Bitmap.reset();
    }
  }
  const TRect r = GetBounds();
  if (Bitmap) {
    canvas.Draw(r.left, r.top, *Bitmap);
  } else {
    canvas.DrawFocusRect(r);
  }
  if (Selected) DrawCornerHandles(canvas, r);
}

bool TPrinterImage::Intersects(const TRect& r) {
  return GetBounds().Intersects(r);
}

std::string TPrinterImage::EmitLine(const std::string& prefix) {
  return prefix + "GG" + std::to_string(X) + "," + std::to_string(Y) + ",\"" + Name + "\"" + kCrLf;
}

void TPrinterImage::ParseLine(const std::string& line) {
  std::string rest = line.empty() ? line : line.substr(1);  // the second "G"
  std::string field;
  NextField(rest, ",", field);
  X = StrToInt(field);
  NextField(rest, ",", field);
  Y = StrToInt(field);
  // The quotes are dropped by position, whatever the two characters are.
  if (!rest.empty()) rest.erase(0, 1);
  if (!rest.empty()) rest.pop_back();
  Name = rest;
}

}  // namespace tessera
