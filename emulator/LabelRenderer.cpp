#include "emulator/LabelRenderer.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>

#include "emulator/LabelLines.h"
#include "image/Pcx.h"
#include "model/DrawList.h"
#include "model/PageSettings.h"
#include "model/PrinterBox.h"
#include "model/PrinterImage.h"
#include "model/PrinterLine.h"
#include "model/PrinterText.h"
#include "platform/Canvas.h"
#include "platform/Errors.h"
#include "platform/Stream.h"

namespace tessera {

namespace {

// Text elements render with the one shared preview font; labels are rendered one at a
// time so that two printers in one process never change its settings under each other.
std::mutex& RenderMutex() {
  static std::mutex mutex;
  return mutex;
}

// Everything after the n-th comma of a line, and what comes before it.
bool SplitAfterComma(const std::string& line, int n, std::string& head, std::string& data) {
  size_t pos = 0;
  for (int i = 0; i < n; ++i) {
    pos = line.find(',', pos);
    if (pos == std::string::npos) return false;
    ++pos;
  }
  head = line.substr(0, pos);
  data = line.substr(pos);
  return true;
}

// The label lines with the data of every text and barcode line filled in and quoted
// once, so that the elements print the values and not the references.
std::string ExpandedText(const std::vector<std::string>& lines, const TLabelFields& fields,
                         int32_t code_page) {
  std::string text;
  for (const std::string& raw : lines) {
    std::string line = TrimControls(raw), head, data;
    const int commas = line.empty() ? 0 : line[0] == 'A' ? 7 : line[0] == 'B' ? 8 : 0;
    if (commas > 0 && SplitAfterComma(line, commas, head, data)) {
      std::string value = ExpandData(data, fields);
      if (line[0] == 'A') value = FromPrinterCodePage(value, code_page);
      line = head + "\"" + value + "\"";
    }
    text += line + "\r\n";
  }
  return text;
}

std::unique_ptr<TBitmap> GraphicBitmap(const std::string& name, const std::string& bytes) {
  // The PCX reader works on files: hand it a private temporary copy.
  std::string path = (std::filesystem::temp_directory_path() / "tessera-printer-XXXXXX").string();
  int fd = mkstemp(path.data());
  if (fd < 0) throw EInOutError("Cannot create a temporary file for graphic " + name);
  bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ::close(fd);
  std::unique_ptr<TBitmap> bitmap;
  try {
    if (written) bitmap = LoadPCXBitmap(path);
  } catch (const ETessera&) {
    bitmap.reset();
  }
  std::filesystem::remove(path);
  if (!bitmap) throw ETessera("graphic " + name + " is not a two-colour PCX picture");
  return bitmap;
}

void Invert(TBitmap& bitmap, const TRect& r) {
  const int32_t left = std::max(r.left, 0), right = std::min(r.right, bitmap.Width());
  const int32_t top = std::max(r.top, 0), bottom = std::min(r.bottom, bitmap.Height());
  for (int32_t y = top; y < bottom; ++y) {
    for (int32_t x = left; x < right; ++x) {
      bitmap.SetPixel(x, y, bitmap.IsBlack(x, y) ? clWhite : clBlack);
    }
  }
}

// An exclusive-or line: drawn alone, then every black dot of it flips the label's dot.
void DrawXorLine(TPrinterAbstract& line, TBitmap& label) {
  TBitmap scratch(label.Width(), label.Height());
  TCanvas canvas(scratch);
  line.Draw(canvas);
  for (int32_t y = 0; y < label.Height(); ++y) {
    for (int32_t x = 0; x < label.Width(); ++x) {
      if (scratch.IsBlack(x, y)) label.SetPixel(x, y, label.IsBlack(x, y) ? clWhite : clBlack);
    }
  }
}

TBitmap Rotated180(const TBitmap& source) {
  TBitmap out(source.Width(), source.Height());
  for (int32_t y = 0; y < source.Height(); ++y) {
    for (int32_t x = 0; x < source.Width(); ++x) {
      out.SetPixel(source.Width() - 1 - x, source.Height() - 1 - y, source.Pixel(x, y));
    }
  }
  return out;
}

}  // namespace

std::string FromPrinterCodePage(const std::string& text, int32_t code_page) {
  if (code_page < 1 || code_page > 3) return text;
  const int offset = code_page == 3 ? 0x60 : 0x40;
  std::string out = text;
  for (char& c : out) {
    auto b = static_cast<unsigned char>(c);
    if (b >= 0x80 && b <= 0xBF) c = static_cast<char>((b + offset) & 0xFF);
  }
  return out;
}

TBitmap TLabelRenderer::Render(const std::vector<std::string>& lines,
                               const TLabelFields& fields) const {
  std::lock_guard<std::mutex> lock(RenderMutex());
  std::string header_text;
  for (const std::string& line : lines) header_text += line + "\r\n";
  TPageSettings settings;
  TMemoryStream header(header_text);
  settings.LoadFromStream(header);

  TDrawList elements;
  TMemoryStream body(ExpandedText(lines, fields, settings.CodePage));
  elements.LoadFromStream(body);

  const int32_t length = std::clamp(settings.YSize, 1, kMaxLabelLength);
  TBitmap label(kPrintWidth, length);
  TCanvas canvas(label);
  for (int i = 0; i < elements.Count(); ++i) {
    TPrinterAbstract& element = elements.Items(i);
    // The reference point moves the whole label.
    element.X += settings.MarginLeft;
    element.Y += settings.MarginTop;
    if (auto* box = dynamic_cast<TPrinterBox*>(&element)) {
      box->Right += settings.MarginLeft;
      box->Bottom += settings.MarginTop;
    }
    if (auto* image = dynamic_cast<TPrinterImage*>(&element)) {
      const std::string* bytes = store_.Find(TStoreKind::Graphic, image->Name);
      if (!bytes) throw ETessera("no graphic " + image->Name);
      image->Bitmap = GraphicBitmap(image->Name, *bytes);
    }
    // On paper black dots only ever add up.
    canvas.copy_mode = TCopyMode::SrcAnd;
    auto* line = dynamic_cast<TPrinterLine*>(&element);
    if (line && line->XorMode) {
      DrawXorLine(*line, label);
      continue;
    }
    element.Draw(canvas);
    auto* text = dynamic_cast<TPrinterText*>(&element);
    if (text && text->Reverse) Invert(label, text->Bounds);
  }
  return settings.Direction ? Rotated180(label) : label;
}

}  // namespace tessera
