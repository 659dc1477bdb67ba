// The printer prints real symbols: every barcode of the example labels, printed at every
// rotation, is read back by an independent reader (zbarimg) with the data it should carry.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "emulator/EmulatorSupport.h"
#include "model/PrinterBarCode.h"
#include "platform/Errors.h"
#include "platform/PngFile.h"
#include "print/LabelRenderer.h"
#include "render/BitFont.h"
#include "render/BitmapOps.h"
#include "support/Shell.h"
#include "support/TestFiles.h"

namespace tessera {
namespace {

namespace fs = std::filesystem;
using testing::Quote;
using testing::Shell;

bool HaveZbarimg() {
  return Shell("command -v zbarimg >/dev/null").status == 0;
}

std::vector<std::string> ExampleLines(const std::string& name) {
  const std::string text =
      testing::ReadFile(std::string(TESSERA_SOURCE_DIR) + "/data/examples/" + name);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

bool IsHeaderLine(const std::string& line) {
  // The label length and reference point are set by each test label itself.
  return !line.empty() && std::string("FVCDIZ").find(line[0]) != std::string::npos;
}

// The fields of a "B" line without its letter: x, y, rotation and the rest.
struct TBarcodeLine {
  int32_t x = 0, y = 0, rotation = 0;
  std::string rest;  // from the kind on
  std::string Text() const {
    return "B" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(rotation) +
           "," + rest;
  }
};

TBarcodeLine SplitBarcodeLine(const std::string& line) {
  TBarcodeLine b;
  const size_t c1 = line.find(','), c2 = line.find(',', c1 + 1), c3 = line.find(',', c2 + 1);
  b.x = std::stoi(line.substr(1, c1 - 1));
  b.y = std::stoi(line.substr(c1 + 1, c2 - c1 - 1));
  b.rotation = std::stoi(line.substr(c2 + 1, c3 - c2 - 1));
  b.rest = line.substr(c3 + 1);
  return b;
}

// What a reader reports: "TYPE:DATA" lines, sorted.
std::multiset<std::string> Read(const fs::path& png) {
  const testing::TRun run = Shell(
      "zbarimg --quiet -Sdisable -Sean13.enable -Sean8.enable "
      "-Supca.enable -Scode39.enable " +
      Quote(png.string()) + " 2>/dev/null");
  std::multiset<std::string> symbols;
  size_t start = 0;
  while (start < run.output.size()) {
    const size_t end = run.output.find('\n', start);
    symbols.insert(run.output.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return symbols;
}

struct TExample {
  std::string file;
  TLabelFields fields;
  std::vector<std::string> graphics;
  // Each barcode line's data once the fields are filled, and what a reader reports for it,
  // in the order of the file.
  std::vector<std::string> data;
  std::vector<std::string> symbols;
};

std::string Code39(const std::string& data, bool with_check) {
  return "CODE-39:" + data +
         (with_check ? std::string(1, TBarcodeGenerator::Code39CheckCharacter(data)) : "");
}

std::vector<TExample> Examples() {
  TExample product{"product-label.txt", {}, {"EAC"}, {}, {}};
  product.fields.counters = {{0, "00042"}, {1, "123456"}};
  product.fields.variables = {{0, "ORDER-1"}};
  product.data = {"460700123456", "012345678905", "9638507", "P123456"};
  product.symbols = {"EAN-13:4607001234562", "UPC-A:012345678905", "EAN-8:96385074",
                     Code39("P123456", false)};
  TExample shipping{"shipping-label.txt", {}, {"NVLOGO"}, {}, {}};
  shipping.fields.counters = {{0, "00000042"}};
  shipping.fields.variables = {{0, "ORDER-1"}, {1, "SOMEONE"}, {2, "183038"}};
  shipping.data = {"00000042", "460123456789"};
  shipping.symbols = {Code39("00000042", true), "EAN-13:4601234567893"};
  return {product, shipping};
}

class ExactSymbols : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::TestFolderPath("tessera-exact");
    fs::create_directories(dir_);
    // Any two-colour picture stands in for the examples' stored graphics.
    TBitmap logo(24, 24, clWhite);
    for (int32_t i = 0; i < 24; ++i) logo.SetPixel(i, i, clBlack);
    for (const char* name : {"EAC", "NVLOGO"})
      store_.Put(TStoreKind::Graphic, name, testing::MakePcx(logo));
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Print(const std::vector<std::string>& lines, const TLabelFields& fields,
                 const std::string& name) {
    const fs::path png = dir_ / (name + ".png");
    SavePng(renderer_.Render(lines, fields), png.string());
    return png;
  }

  fs::path dir_;
  TPrinterStore store_{"", 64};
  TLabelRenderer renderer_{store_};
};

TEST_F(ExactSymbols, ExampleLabelsScanAsPrinted) {
  if (!HaveZbarimg()) GTEST_SKIP() << "zbarimg not found: install zbar-tools to read labels back";
  for (const TExample& example : Examples()) {
    SCOPED_TRACE(example.file);
    const std::multiset<std::string> expected(example.symbols.begin(), example.symbols.end());
    EXPECT_EQ(Read(Print(ExampleLines(example.file), example.fields, "whole")), expected);
  }
}

TEST_F(ExactSymbols, EveryBarcodeScansAtEveryRotation) {
  if (!HaveZbarimg()) GTEST_SKIP() << "zbarimg not found: install zbar-tools to read labels back";
  // Leaves the quiet zones a reader needs around the longest symbol, within the print width.
  constexpr int32_t kMargin = 24;
  for (const TExample& example : Examples()) {
    const std::vector<std::string> lines = ExampleLines(example.file);
    std::vector<std::string> header;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(header), IsHeaderLine);
    size_t symbol = 0;
    for (const std::string& line : lines) {
      if (line.empty() || line[0] != 'B') continue;
      ASSERT_LT(symbol, example.symbols.size());
      for (int32_t rotation = 0; rotation < 4; ++rotation) {
        SCOPED_TRACE(example.file + ": " + line + " at rotation " + std::to_string(rotation));
        TBarcodeLine b = SplitBarcodeLine(line);
        b.rotation = rotation;
        // The printed symbol's size, to put its top-left corner at the margin.
        TPrinterBarCode element(0, 0);
        const std::string text = b.Text();
        element.ParseLine(text.substr(1, text.rfind(',')) + "\"" + example.data[symbol] + "\"");
        ASSERT_NE(element.Generator.Bitmap(), nullptr);
        const int32_t w = element.Generator.Bitmap()->Width();
        const int32_t h = element.Generator.Bitmap()->Height();
        b.x = kMargin + (rotation >= 2 ? w : 0);
        b.y = kMargin + (rotation == 1 || rotation == 2 ? h : 0);
        std::vector<std::string> label = header;
        label.push_back("Q" + std::to_string(h + 2 * kMargin) + ",24");
        label.push_back(b.Text());
        label.push_back("FE");
        const fs::path png = Print(label, example.fields, "one");
        EXPECT_EQ(Read(png), std::multiset<std::string>{example.symbols[symbol]});
      }
      ++symbol;
    }
    EXPECT_EQ(symbol, example.symbols.size()) << example.file;
  }
}

// The part of a label at (left, top) of the given size.
TBitmap Crop(const TBitmap& label, int32_t left, int32_t top, int32_t width, int32_t height) {
  TBitmap out(width, height, clWhite);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) out.SetPixel(x, y, label.Pixel(left + x, top + y));
  }
  return out;
}

TEST_F(ExactSymbols, DigitsUnderTheBarsArePrintedWhole) {
  // At module widths 1 and 2 the digit line is wider than the bars; the check digit used to
  // be cut there ("460123456789" and a sliver of the 3).
  const struct {
    const char* code;
    const char* data;
    const char* digits;
  } kinds[] = {{"E30", "460123456789", "4601234567893"},
               {"E80", "9638507", "96385074"},
               {"UA", "03600029145", "036000291452"}};
  constexpr int32_t kMargin = 8, kBars = 40;
  const TBitFont font(false);
  for (const auto& kind : kinds) {
    for (int32_t narrow = 1; narrow <= 3; ++narrow) {
      for (int32_t rotation = 0; rotation < 4; ++rotation) {
        const std::string rest = std::string(kind.code) + "," + std::to_string(narrow) + "," +
                                 std::to_string(2 * narrow) + "," + std::to_string(kBars) + ",B,";
        TPrinterBarCode element(0, 0);
        element.ParseLine("0,0," + std::to_string(rotation) + "," + rest + "\"" + kind.data + "\"");
        element.SetExactSymbols(true);
        ASSERT_NE(element.Generator.Bitmap(), nullptr);
        const int32_t w = element.Generator.Bitmap()->Width();
        const int32_t h = element.Generator.Bitmap()->Height();
        TBarcodeLine b{kMargin + (rotation >= 2 ? w : 0),
                       kMargin + (rotation == 1 || rotation == 2 ? h : 0), rotation,
                       rest + "\"" + kind.data + "\""};
        SCOPED_TRACE(b.Text());
        const TBitmap label =
            renderer_.Render({"Q" + std::to_string(h + 2 * kMargin) + ",24", b.Text()}, {});
        const TBitmap unturned =
            RotatedCopy(Crop(label, kMargin, kMargin, w, h), (4 - rotation) % 4);
        ASSERT_EQ(unturned.Height(), kBars + TBarcodeGenerator::kTextLineHeight);

        // The digit line under the bars is the whole text, drawn alone.
        TTextStyle style;
        style.XMul = narrow / 2 + 1;
        int64_t text_width = 0, text_height = 0;
        font.TextSize(style, kind.digits, text_width, text_height);
        EXPECT_GE(unturned.Width(), text_width);
        TBitmap expected(unturned.Width(), TBarcodeGenerator::kTextLineHeight, clWhite);
        TCanvas canvas(expected);
        TRect covered;
        font.DrawText(style, 0, 0, kind.digits, canvas, covered);
        EXPECT_EQ(Crop(unturned, 0, kBars, unturned.Width(), TBarcodeGenerator::kTextLineHeight),
                  expected);
        // The bars still scan as the same symbol and sit where the sketch has them.
        EXPECT_EQ(unturned.Pixel(narrow - 1, 0), clWhite);
        EXPECT_EQ(unturned.Pixel(narrow, 0), clBlack);
      }
    }
  }
}

TEST_F(ExactSymbols, DataThePrinterCannotPrintIsRefused) {
  const struct {
    std::string line, message;
  } cases[] = {
      {"B16,16,0,E30,2,4,60,N,\"4006381333932\"",
       "barcode data \"4006381333932\" has the check digit 2 where 1 belongs"},
      {"B16,16,0,E80,2,4,60,N,\"96385075\"", "has the check digit 5 where 4 belongs"},
      {"B16,16,0,UA,2,4,60,N,\"01234567890\"", ""},  // 11 digits: the printer adds the 12th
      {"B16,16,0,E30,2,4,60,N,\"46012\"",
       "barcode data \"46012\" cannot be printed as EAN-13: give 12 digits, or 13 with the check "
       "digit"},
      {"B16,16,0,E30,2,4,60,N,\"46012345678X\"", "cannot be printed as EAN-13"},
      {"B16,16,0,UA,2,4,60,N,\"0123456789051\"", "cannot be printed as UPC-A"},
      // A variable whose value does not fit is found at print time too.
      {"B16,16,0,E80,2,4,60,N,V00", "barcode data \"ORDER-1\" cannot be printed as EAN-8"},
      {"B16,16,0,3,2,4,60,N,V00", ""},  // Code 39 carries any text
  };
  TLabelFields fields;
  fields.variables = {{0, "ORDER-1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::vector<std::string> label = {"Q120,24", c.line};
    if (c.message.empty()) {
      EXPECT_NO_THROW(renderer_.Render(label, fields));
      continue;
    }
    try {
      renderer_.Render(label, fields);
      ADD_FAILURE() << "printed";
    } catch (const ETessera& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace tessera
