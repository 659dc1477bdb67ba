/*
 * Keeps a barcode element's command-line fields and mirrors them into a TBarcodeGenerator for the
 * preview. ParseLine and Edit both end in Configure, which copies the fields and the first quoted
 * part of Data into the generator. Draw, PreviewDots, SetExactSymbols and PrintProblem work from
 * the generator's state; EmitLine writes the fields themselves.
 */
#include "model/PrinterBarCode.h"

#include "platform/Host.h"
#include "render/ExactBarcode.h"

namespace tessera {

namespace {

// Integer division truncates towards zero: 13 gives 8 and -13 gives -8.
int32_t SnapToGrid(int32_t v) {
  return v / 8 * 8;
}

// Only a-z are raised; bytes of 128 and above pass unchanged.
std::string UpperAscii(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

int32_t ReadInt(std::string& rest) {
  std::string field;
  NextField(rest, ",", field);
  return StrToInt(field);
}

}  // namespace

TPrinterBarCode::TPrinterBarCode(int32_t x, int32_t y)
    : TPrinterAbstract(SnapToGrid(x), SnapToGrid(y)) {}

void TPrinterBarCode::Edit() {
  Host().EditElement(*this, ppBarcode);
  // Confirmed or not, so that the preview always shows the fields as they now are.
  Configure();
}

void TPrinterBarCode::Draw(TCanvas& canvas) {
  TPrinterAbstract::Draw(canvas);
  // With no picture, Bounds shrinks to the empty rectangle at the anchor, so the bounds of an
  // earlier picture are not kept.
  if (Generator.Bitmap()) {
    Generator.Draw(X, Y, canvas, Bounds);
  } else {
    Bounds = {X, Y, X, Y};
  }
  if (Selected) DrawCornerHandles(canvas, Bounds);
}

void TPrinterBarCode::MoveBy(int32_t dx, int32_t dy) {
  // The step is snapped, not the position: a drag of 7 dots moves nothing, and one of 13 moves 8.
  TPrinterAbstract::MoveBy(SnapToGrid(dx), SnapToGrid(dy));
}

std::string TPrinterBarCode::KindCode() const {
  // Kinds 0-4 write the table's upper-case code even when the file had "e30"; Kind -1 writes
  // ReadCode back.
  if (Kind >= 0 && Kind < 5) return kCodes[Kind];
  return ReadCode;
}

std::string TPrinterBarCode::EmitLine(const std::string& prefix) const {
  // Built by concatenation: Data is written back byte for byte, whatever it holds.
  std::string line = prefix;
  // Appended piece by piece: "B" + std::string&& trips a false -Wrestrict in GCC 12 at -O3.
  auto field = [&line](const std::string& text) {
    line += text;
    line += ',';
  };
  line += 'B';
  field(std::to_string(X));
  field(std::to_string(Y));
  field(std::to_string(Rotation));
  field(KindCode());
  field(std::to_string(Narrow));
  field(std::to_string(Wide));
  field(std::to_string(Height));
  line += HumanReadable ? "B" : "N";
  line += ",";
  line += Data;
  line += kCrLf;
  return line;
}

void TPrinterBarCode::ParseLine(const std::string& line) {
  std::string rest = line;
  X = ReadInt(rest);
  Y = ReadInt(rest);
  Rotation = ReadInt(rest);
  std::string field;
  NextField(rest, ",", field);
  ReadCode = field;
  // Codes match ignoring ASCII case, so "ua" gives Kind 2; an unknown code leaves Kind at -1.
  const std::string code = UpperAscii(field);
  Kind = -1;
  for (int32_t i = 0; i < 5; ++i) {
    if (code == kCodes[i]) {
      Kind = i;
      break;
    }
  }
  Narrow = ReadInt(rest);
  Wide = ReadInt(rest);
  Height = ReadInt(rest);
  NextField(rest, ",", field);
  // "b" or "B" turns on the human-readable line; any other value is written back as "N".
  HumanReadable = UpperAscii(field) == "B";
  // Data keeps everything after the eighth field, commas and quotes included.
  Data = rest;
  Configure();
}

void TPrinterBarCode::SetExactSymbols(bool exact) {
  if (Generator.Exact() == exact) return;
  Generator.SetExact(exact);
  // Only the numeric kinds differ between the two views.
  if (IsNumericBarcodeKind(Generator.Kind())) Generator.Regenerate();
}

std::string TPrinterBarCode::PrintProblem() const {
  const int32_t kind = Generator.Kind();
  if (kind == bkCode39 || kind == bkCode39Check) {
    // Any other character prints a symbol that scans as something else (or nothing).
    static const std::string kCode39 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ -.$/+%";
    const std::string& text = Generator.Text();
    const size_t bad = text.find_first_not_of(kCode39);
    if (bad == std::string::npos) return {};
    // Reports the first byte outside the Code 39 set: a printable one in quotes, any other in hex,
    // so "ab" names "a" and a tab names 0x09.
    const auto byte = static_cast<unsigned char>(text[bad]);
    return Format(
        "barcode data \"%s\": Code 39 has no symbol for %s (it carries the digits, "
        "capital letters A-Z, space and - . $ / + %%); change the data",
        EscapeControlBytes(text).c_str(),
        byte >= 0x20 && byte < 0x7F ? Format("\"%c\"", text[bad]).c_str()
                                    : Format("the byte 0x%02X", byte).c_str());
  }
  return ExactBarcodeProblem(kind, Generator.Text());
}

void TPrinterBarCode::Configure() {
  Generator.SetRotation(Rotation);
  Generator.SetWide(Wide);
  Generator.SetNarrow(Narrow);
  Generator.SetHumanReadable(HumanReadable);
  Generator.SetKind(Kind);
  Generator.SetHeight(Height);
  std::string preview;
  // Only text between the first two quotes reaches the preview: "ABC",x gives ABC, and Data
  // without a closing quote gives an empty text.
  const size_t open = Data.find('"');
  if (open != std::string::npos) {
    const size_t close = Data.find('"', open + 1);
    if (close != std::string::npos) preview = Data.substr(open + 1, close - open - 1);
  }
  Generator.SetText(preview);
}

}  // namespace tessera
