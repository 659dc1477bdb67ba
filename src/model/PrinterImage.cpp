#include "model/PrinterImage.h"

#include <cctype>
#include <filesystem>

#include "image/Pcx.h"
#include "platform/Host.h"

namespace tessera {

namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Graphic names are upper case in the printer, but pictures copied to a Linux disk are
// often "logo.pcx": the exact name wins, any spelling of it will do.
std::string PicturePath(const std::string& name) {
  const std::string exact = name + ".PCX";
  std::error_code error;
  if (std::filesystem::exists(exact, error)) return exact;
  for (const auto& entry : std::filesystem::directory_iterator(".", error)) {
    const std::string file = entry.path().filename().string();
    if (SameIgnoringCase(file, exact)) return file;
  }
  return exact;
}

}  // namespace

TPrinterImage::TPrinterImage(int32_t x, int32_t y) : TPrinterAbstract(x, y) {}

TRect TPrinterImage::GetBounds() const {
  if (Bitmap) {
    Width = Bitmap->Width();
    Height = Bitmap->Height();
  }
  return NormalizedRect(Near(X), Near(Y), Near(int64_t{X} + Width), Near(int64_t{Y} + Height));
}

void TPrinterImage::Edit() {
  Host().EditElement(*this, ppImage);
}

void TPrinterImage::Draw(TCanvas& canvas) {
  TPrinterAbstract::Draw(canvas);
  if (!Bitmap && !Name.empty()) {
    // A missing or unusable file only means no preview; the frame below says as much.
    try {
      Bitmap = LoadPCXBitmap(PicturePath(Name));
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

std::string TPrinterImage::EmitLine(const std::string& prefix) const {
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
