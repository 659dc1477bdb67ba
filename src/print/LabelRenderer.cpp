#include "print/LabelRenderer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "image/Pcx.h"
#include "model/DrawList.h"
#include "model/ElementKinds.h"
#include "model/PageSettings.h"
#include "model/Toolkit.h"
#include "platform/Canvas.h"
#include "platform/Convert.h"
#include "platform/Errors.h"
#include "platform/Stream.h"
#include "print/LabelLines.h"

namespace tessera {

namespace {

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
    const TElementKind* kind = line.empty() ? nullptr : FindElementKind(line[0]);
    const int commas = kind ? kind->DataAfterCommas : 0;
    if (commas > 0 && SplitAfterComma(line, commas, head, data)) {
      std::string value = ExpandData(data, fields);
      if (kind->DataIsText) value = FromPrinterCodePage(value, code_page);
      line = head + "\"" + value + "\"";
    }
    text += line + "\r\n";
  }
  return text;
}

std::unique_ptr<TBitmap> GraphicBitmap(const std::string& name, const std::string& bytes) {
  // The PCX reader works on files: hand it a private temporary copy.
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  if (error) {
    throw EInOutError("Cannot print graphic " + name + ": no temporary folder (" + error.message() +
                      "); set TMPDIR to an existing folder");
  }
  std::string path = (folder / "tessera-printer-XXXXXX").string();
  int fd = mkstemp(path.data());
  if (fd < 0) {
    throw EInOutError("Cannot print graphic " + name + ": cannot create a temporary file in " +
                      folder.string() + " (" + std::strerror(errno) + ")");
  }
  bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ::close(fd);
  std::unique_ptr<TBitmap> bitmap;
  try {
    if (written) bitmap = LoadPCXBitmap(path);
  } catch (const ETessera&) {
    bitmap.reset();
  }
  std::filesystem::remove(path, error);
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

// The last row of the bitmap with a black dot, or -1.
int32_t LowestBlackRow(const TBitmap& bitmap) {
  for (int32_t y = bitmap.Height() - 1; y >= 0; --y) {
    for (int32_t x = 0; x < bitmap.Width(); ++x) {
      if (bitmap.IsBlack(x, y)) return y;
    }
  }
  return -1;
}

// An exclusive-or line: drawn alone, then every black dot of it flips the label's dot.
// Its lowest dot is kept in *lowest when given: a flipped dot is still part of the label.
void DrawXorLine(TPrinterAbstract& line, TBitmap& label, int32_t* lowest) {
  TBitmap scratch(label.Width(), label.Height());
  TCanvas canvas(scratch);
  line.Draw(canvas);
  if (lowest) *lowest = std::max(*lowest, LowestBlackRow(scratch));
  for (int32_t y = 0; y < label.Height(); ++y) {
    for (int32_t x = 0; x < label.Width(); ++x) {
      if (scratch.IsBlack(x, y)) label.SetPixel(x, y, label.IsBlack(x, y) ? clWhite : clBlack);
    }
  }
}

// Whether the label's "Q" line leaves the length to the printer (says 0).
bool LengthLeftToPrinter(const std::vector<std::string>& lines) {
  bool sensed = false;
  for (const std::string& raw : lines) {
    const std::string line = TrimControls(raw);
    if (line.empty() || line[0] != 'Q') continue;
    std::string rest = line.substr(1), field;
    NextField(rest, ",", field);
    int32_t length = -1;
    sensed = TryStrToInt(TrimControls(field), length) && length == 0;
  }
  return sensed;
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

std::string ToPrinterCodePage(const std::string& text, int32_t code_page) {
  if (code_page < 1 || code_page > 3) return text;
  const int shift = code_page == 3 ? 0x60 : 0x40;
  std::string out = text;
  for (char& c : out) {
    auto b = static_cast<unsigned char>(c);
    if (b >= 0xC0) c = static_cast<char>((b - shift) & 0xFF);
  }
  return out;
}

TLabelRenderer::TLabelRenderer(const TPrinterStore& store, bool sense_length)
    : graphics_(
          [&store](const std::string& name) { return store.Find(TStoreKind::Graphic, name); }),
      sense_length_(sense_length) {}

TBitmap TLabelRenderer::Render(const std::vector<std::string>& lines,
                               const TLabelFields& fields) const {
  bool turn = false;
  TBitmap label = Draw(lines, fields, turn, nullptr);
  return turn ? Rotated180(label) : label;
}

TBitmap TLabelRenderer::RenderUnturned(const std::vector<std::string>& lines,
                                       const TLabelFields& fields,
                                       std::vector<TRect>* bounds) const {
  bool turn = false;
  return Draw(lines, fields, turn, bounds);
}

TBitmap TLabelRenderer::Draw(const std::vector<std::string>& lines, const TLabelFields& fields,
                             bool& turn, std::vector<TRect>* bounds) const {
  std::string header_text;
  for (const std::string& line : lines) header_text += line + "\r\n";
  TPageSettings settings;
  TMemoryStream header(header_text);
  settings.LoadFromStream(header);

  TDrawList elements;
  TMemoryStream body(ExpandedText(lines, fields, settings.CodePage));
  elements.LoadFromStream(body);

  // A sensed label is drawn on the longest paper and cut below its lowest dot.
  const bool sensed = sense_length_ && LengthLeftToPrinter(lines);
  const int32_t length = sensed ? kMaxLabelLength : std::clamp(settings.YSize, 1, kMaxLabelLength);
  int32_t lowest = -1;
  TBitmap label(kPrintWidth, length);
  TCanvas canvas(label);
  const int64_t dx = settings.MarginLeft, dy = settings.MarginTop;
  const TGraphicLoader load_graphic = [this](const std::string& name) {
    const std::string* bytes = graphics_ ? graphics_(name) : nullptr;
    if (!bytes) throw ETessera("no graphic " + name);
    return GraphicBitmap(name, *bytes);
  };
  for (int i = 0; i < elements.Count(); ++i) {
    TPrinterAbstract& element = elements.Items(i);
    // The reference point moves the whole label; both may sit anywhere in 32 bits.
    element.ShiftOnPaper(dx, dy);
    element.LoadGraphic(load_graphic);
    // The printer prints real symbols, and refuses the label rather than print one that
    // would not scan or would scan as another number.
    if (const std::string problem = element.PrintProblem(); !problem.empty())
      throw ETessera(problem);
    element.SetExactSymbols(true);
    // On paper black dots only ever add up.
    canvas.copy_mode = TCopyMode::SrcAnd;
    const TPaperInk ink = element.PaperInk();
    if (ink == TPaperInk::Exclusive) {
      DrawXorLine(element, label, sensed ? &lowest : nullptr);
    } else {
      element.Draw(canvas);
      if (ink == TPaperInk::Reversed) Invert(label, element.Bounds);
    }
    if (bounds) bounds->push_back(element.GetBounds());
  }
  if (sensed) {
    lowest = std::max(lowest, LowestBlackRow(label));
    // Nothing to feed by: the label gets the length it would have had without sensing.
    const int32_t cut =
        lowest < 0 ? settings.YSize : std::min(lowest + 1 + kSensedLabelMargin, kMaxLabelLength);
    TBitmap cropped(kPrintWidth, std::clamp(cut, 1, kMaxLabelLength));
    for (int32_t y = 0; y < cropped.Height(); ++y) {
      for (int32_t x = 0; x < kPrintWidth; ++x) cropped.SetPixel(x, y, label.Pixel(x, y));
    }
    label = std::move(cropped);
  }
  turn = settings.Direction;
  return label;
}

}  // namespace tessera
