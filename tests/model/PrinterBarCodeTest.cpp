/*
 * Tests TPrinterBarCode, the "B" element line. It holds position, rotation, code kind, narrow and
 * wide bar sizes, height, readable flag and data, and keeps a TBarcodeGenerator set from those
 * fields for the preview. ParseLine stores the fields in order and calls Configure only once every
 * number has parsed. Draw places the generator's bitmap at the anchor and records Bounds, which
 * Intersects and HitHandle then use. The constructor and MoveBy snap to multiples of 8 toward
 * zero, and Edit opens the barcode page and reconfigures afterwards.
 */
#include "model/PrinterBarCode.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "support/RecordingHost.h"

namespace tessera {
namespace {

using testing::TRecordingHost;

// ParseLine expects the line without its leading letter.
std::unique_ptr<TPrinterBarCode> Parse(const std::string& line_without_letter) {
  auto e = std::make_unique<TPrinterBarCode>(0, 0);
  e->ParseLine(line_without_letter);
  return e;
}

TEST(PrinterBarCode, DefaultElementLine) {
  TPrinterBarCode e(16, 24);
  // The argument is the output written so far; the element appends its own line after it.
  EXPECT_EQ(e.EmitLine(""), "B16,24,0,E30,1,2,10,N,\"012345678901\"\r\n");
  EXPECT_EQ(e.EmitLine("  "), "  B16,24,0,E30,1,2,10,N,\"012345678901\"\r\n");
}

TEST(PrinterBarCode, ParseAndWriteBack) {
  struct Case {
    std::string line;  // without the leading "B"
    int32_t kind;
    bool human_readable;
    std::string written;  // empty: the line itself
  } cases[] = {
      {"10,20,0,E30,1,2,10,N,\"012345678901\"", 0, false, ""},
      {"10,20,1,E80,2,4,30,B,\"1234567\"", 1, true, ""},
      {"10,20,2,UA,3,6,50,N,\"01234567890\"", 2, false, ""},
      {"10,20,3,3,2,5,40,B,\"ABC-123\"", 3, true, ""},
      {"-8,0,0,3C,1,2,10,N,\"AB\"", 4, false, ""},
      {"10,20,0,e30,1,2,10,n,\"1\"", 0, false, "10,20,0,E30,1,2,10,N,\"1\""},
      {"10,20,0,3c,1,2,10,b,\"1\"", 4, true, "10,20,0,3C,1,2,10,B,\"1\""},
      {"10,20,0,E80,1,2,10,Y,\"1\"", 1, false, "10,20,0,E80,1,2,10,N,\"1\""},
      // Fields are not trimmed: a code with a blank is not in the table, and is kept.
      {"10,20,0,E30 ,1,2,10,N,\"1\"", -1, false, ""},
      {"10,20,0,QR,1,2,10,N,\"1\"", -1, false, ""},
      {"10,20,0,qr,1,2,10,N,\"1\"", -1, false, ""},
      {"10,20,0,,1,2,10,N,\"1\"", -1, false, ""},
      // The data runs to the end of the line, commas and references included.
      {"0,0,0,3,1,2,10,N,\"A,B\",\"C\"", 3, false, ""},
      {"0,0,0,E30,1,2,10,N,\"12\"V00\"34\"", 0, false, ""},
      {"0,0,0,E30,1,2,10,N,", 0, false, ""},
      {"0,0,0,E30,1,2,10,N,no quotes", 0, false, ""},
      // Absurd sizes are kept unchanged; only the preview is bounded.
      {"0,0,7,3,99999,-5,2147483647,B,\"X\"", 3, true, ""},
      {"0,0,0,E30,-2147483648,0,-10,N,\"1\"", 0, false, ""},
  };
  // Kind is the code's position in a table matched without regard to case (E30 0, E80 1, UA 2, 3
  // 3, 3C 4), and the code is written back in upper case. An unknown code gets -1 but keeps its
  // text. Only B or b turns the readable text on, so Y is written back as N.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    auto e = Parse(c.line);
    EXPECT_EQ(e->Kind, c.kind);
    EXPECT_EQ(e->HumanReadable, c.human_readable);
    EXPECT_EQ(e->EmitLine(""), "B" + (c.written.empty() ? c.line : c.written) + "\r\n");
    // A second round trip changes nothing more.
    auto again = Parse(e->EmitLine("").substr(1, e->EmitLine("").size() - 3));
    EXPECT_EQ(again->EmitLine(""), e->EmitLine(""));
  }
}

TEST(PrinterBarCode, ParseSetsEveryField) {
  // Data keeps the quotes and the trailing x exactly as written; only the preview looks inside it.
  auto e = Parse("-13,21,2,3C,3,7,44,B,\"ab\"x");
  EXPECT_EQ(e->X, -13);  // parsed positions are not snapped
  EXPECT_EQ(e->Y, 21);
  EXPECT_EQ(e->Rotation, 2);
  EXPECT_EQ(e->Kind, 4);
  EXPECT_EQ(e->Narrow, 3);
  EXPECT_EQ(e->Wide, 7);
  EXPECT_EQ(e->Height, 44);
  EXPECT_TRUE(e->HumanReadable);
  EXPECT_EQ(e->Data, "\"ab\"x");
}

TEST(PrinterBarCode, ParseConfiguresTheGenerator) {
  auto e = Parse("0,0,1,3C,2,5,33,B,\"12\"V00\"34\"");
  const TBarcodeGenerator& g = e->Generator;
  EXPECT_EQ(g.Rotation(), 1);
  EXPECT_EQ(g.Kind(), 4);
  EXPECT_EQ(g.Narrow(), 2);
  EXPECT_EQ(g.Wide(), 5);
  EXPECT_EQ(g.Height(), 33);
  EXPECT_TRUE(g.HumanReadable());
  // The V00 reference and the second quoted part never reach the preview.
  EXPECT_EQ(g.Text(), "12");  // only the first quoted segment
  ASSERT_NE(g.Bitmap(), nullptr);
  // The expected width works out to 45 * 5 / 4 = 56 in integer arithmetic. With rotation 1 it
  // follows the bar height of 33, not the data.
  EXPECT_EQ(g.Bitmap()->Width(), (33 + 12) * 5 / 4);  // turned
}

TEST(PrinterBarCode, PreviewText) {
  struct Case {
    std::string data, preview;
  } cases[] = {
      {"\"012345678901\"", "012345678901"},
      {"\"A,B\"", "A,B"},
      {"\"\"", ""},
      {"no quotes", ""},
      {"\"unterminated", ""},
      {"x\"in\"side\"", "in"},
  };
  // The preview is the text between the first two quotes anywhere in Data. With no closing quote
  // it is empty.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    TPrinterBarCode e(0, 0);
    e.Kind = 3;
    e.Data = c.data;
    e.Configure();
    EXPECT_EQ(e.Generator.Text(), c.preview);
    EXPECT_EQ(e.Data, c.data);
  }
}

// Fields are read left to right, so X and Y are already overwritten when a later field fails. An
// empty field and a field with blanks are both rejected, and the error quotes the field as
// written.
TEST(PrinterBarCode, BadNumberKeepsEarlierFieldsAndSkipsConfigure) {
  auto e = Parse("8,16,0,3,1,2,10,N,\"OLD\"");
  struct Case {
    std::string line, bad_field;
  } cases[] = {
      {"40,48,x,E80,1,2,10,N,\"NEW\"", "x"},
      {"40,48,1,E80,1,2,,N,\"NEW\"", ""},
      {"40,48,1,E80,1, 2 ,10,N,\"NEW\"", " 2 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    try {
      e->ParseLine(c.line);
      FAIL() << "expected a conversion error";
    } catch (const EConvertError& err) {
      EXPECT_EQ(std::string(err.what()), "'" + c.bad_field + "' is not a valid integer value");
    }
    EXPECT_EQ(e->X, 40);
    EXPECT_EQ(e->Y, 48);
    // Configure was never reached, so the generator still shows the line parsed before.
    EXPECT_EQ(e->Generator.Text(), "OLD");  // the preview was not rebuilt
    EXPECT_EQ(e->Generator.Kind(), 3);
  }
}

TEST(PrinterBarCode, CreateAndMoveSnapTowardsZero) {
  TPrinterBarCode e(13, 21);
  EXPECT_EQ(e.X, 8);
  EXPECT_EQ(e.Y, 16);
  // Bounds starts as an empty rectangle at the snapped point, until Draw measures the picture.
  EXPECT_EQ(e.Bounds, (TRect{8, 16, 8, 16}));
  TPrinterBarCode negative(-13, -7);
  EXPECT_EQ(negative.X, -8);
  EXPECT_EQ(negative.Y, 0);
  // MoveBy snaps the offsets, not the result: -12 becomes -8 and 20 becomes 16, so (8,16) moves to
  // (0,32). Both 7 and -7 become 0, so the second move changes nothing.
  e.MoveBy(-12, 20);
  EXPECT_EQ(e.X, 0);
  EXPECT_EQ(e.Y, 32);
  e.MoveBy(7, -7);
  EXPECT_EQ(e.X, 0);
  EXPECT_EQ(e.Y, 32);
}

TEST(PrinterBarCode, FreshElementShowsTheGeneratorsOwnDefaults) {
  TPrinterBarCode e(0, 0);
  e.Kind = 3;
  e.Height = 50;
  // Not configured until Edit or ParseLine: an EAN-13 of the empty text, 10 dots high.
  ASSERT_NE(e.Generator.Bitmap(), nullptr);
  // Setting fields directly does not touch the generator, so its bitmap keeps the generator's own
  // size.
  EXPECT_EQ(e.Generator.Bitmap()->Width(), 104);
  EXPECT_EQ(e.Generator.Bitmap()->Height(), 10);
}

TEST(PrinterBarCode, DrawSetsBoundsAndHandles) {
  auto e = Parse("40,50,0,3,1,2,20,N,\"AB\"");
  TBitmap page(200, 200);
  TCanvas canvas(page);
  e->Draw(canvas);
  // The picture measures 59 dots across and Height 20 down from the anchor. Right and bottom are
  // exclusive, so the rectangle at column 99 below misses.
  EXPECT_EQ(e->Bounds, (TRect{40, 50, 99, 70}));
  EXPECT_EQ(e->GetBounds(), e->Bounds);
  EXPECT_TRUE(page.IsBlack(48, 50));
  EXPECT_TRUE(e->Intersects({48, 60, 49, 61}));
  EXPECT_FALSE(e->Intersects({99, 60, 100, 61}));
  EXPECT_FALSE(e->HitHandle({98, 69, 98, 69}));
  EXPECT_FALSE(page.IsBlack(37, 47));  // no handles while unselected

  TBitmap selected_page(200, 200);
  TCanvas selected_canvas(selected_page);
  e->Selected = true;
  e->Draw(selected_canvas);
  // The handle outlines lie outside Bounds: three dots above and left of (40,50), and two dots
  // below and right of (99,70).
  EXPECT_TRUE(selected_page.IsBlack(37, 47));   // outline of the top-left handle
  EXPECT_TRUE(selected_page.IsBlack(101, 72));  // and of the bottom-right one

  // Rotation 2: the picture lies up and to the left of the anchor.
  auto turned = Parse("100,100,2,3,1,2,20,N,\"AB\"");
  turned->Draw(canvas);
  // The same 59 by 20 picture, now ending at the anchor: 100 - 59 = 41 and 100 - 20 = 80.
  EXPECT_EQ(turned->Bounds, (TRect{41, 80, 100, 100}));
}

TEST(PrinterBarCode, UnknownCodeDrawsNoBars) {
  auto e = Parse("40,50,0,QR,1,2,20,N,\"AB\"");
  TBitmap page(200, 200);
  TCanvas canvas(page);
  e->Draw(canvas);
  // With Kind -1 there is no picture, so Bounds stays empty and nothing, not even the whole page,
  // intersects it.
  EXPECT_TRUE(e->Bounds.IsEmpty());
  EXPECT_FALSE(e->Intersects({0, 0, 200, 200}));
  EXPECT_EQ(page, TBitmap(200, 200));
}

// Configure runs whether the host confirms or cancels, so the generator follows the fields set
// before Edit either way.
TEST(PrinterBarCode, EditOpensTheBarcodePageAndConfiguresEitherWay) {
  for (bool confirmed : {true, false}) {
    TRecordingHost host;
    host.edit_answer = confirmed;
    TPrinterBarCode e(0, 0);
    e.Kind = 3;
    e.Data = "\"ABC\"";
    e.Edit();
    ASSERT_EQ(host.edits.size(), 1u);
    EXPECT_EQ(host.edits[0].element, &e);
    EXPECT_EQ(host.edits[0].page, ppBarcode);
    EXPECT_EQ(e.Generator.Kind(), 3);
    EXPECT_EQ(e.Generator.Text(), "ABC");
  }
}

TEST(PrinterBarCode, InvalidPreviewTextIsTheGeneratorsConcern) {
  TRecordingHost host;
  auto e = Parse("0,0,0,E80,1,2,10,N,\"12AB\"");
  // The generator reports the text it cannot encode through the host, and the message quotes the
  // text in the generator's own form. ParseLine itself does not throw, and Data is written back
  // unchanged.
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].find("[12AB0000]"), std::string::npos);
  EXPECT_EQ(e->EmitLine(""), "B0,0,0,E80,1,2,10,N,\"12AB\"\r\n");
}

TEST(PrinterBarCode, AbsurdSizesDrawWithinBounds) {
  for (const char* line :
       {"0,0,0,3,2147483647,2147483647,2147483647,B,\"X\"", "0,0,1,E30,-100,5,-2147483648,B,\"1\"",
        "2147483647,-2147483648,3,3C,99999,99999,99999,N,\"ZZ\""}) {
    SCOPED_TRACE(line);
    auto e = Parse(line);
    TBitmap page(64, 64);
    TCanvas canvas(page);
    e->Draw(canvas);
    // Drawing extreme sizes must finish without changing any stored field.
    EXPECT_EQ(e->EmitLine(""), std::string("B") + line + "\r\n");
  }
}

}  // namespace
}  // namespace tessera
