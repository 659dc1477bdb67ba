/*
 * Tests TPrinterImage, the element line naming a PCX picture. ParseLine reads X, Y and the name,
 * and EmitLine writes them back. Until a picture loads, the element is a 60-dot square. Draw tries
 * on every paint to load NAME.PCX from the current directory, matching the file name without
 * regard to case. Once loaded, Bitmap sets the size, and a failed load leaves the dotted frame
 * without any message. The PrinterImageDraw fixture switches into a scratch directory so those
 * lookups find only the files a test writes.
 */
#include "model/PrinterImage.h"

#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "image/PcxFixture.h"
#include "support/RecordingHost.h"

namespace tessera {
namespace {

using testing::NoisePicture;
using testing::OneBitPcx;
using testing::PcxHeader;
using testing::PcxLayout;
using testing::RleEncode;
using testing::TRecordingHost;
using testing::TScratchDir;

// Runs the test inside a fresh current directory, where the previews are looked up.
class PrinterImageDraw : public ::testing::Test {
 protected:
  // The current directory is process-wide. It is saved here and restored in TearDown so later
  // tests do not run inside the scratch directory.
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir.Dir());
  }
  void TearDown() override { std::filesystem::current_path(previous_); }

  TScratchDir dir;
  TRecordingHost host;

 private:
  std::filesystem::path previous_;
};

// Dots of the page inside r that are not white.
int CountNonWhite(const TBitmap& page, const TRect& r) {
  // Right and bottom are exclusive, as in TRect.
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) n += page.Pixel(x, y) != clWhite;
  }
  return n;
}

TEST(PrinterImage, ReadsAndWritesItsLine) {
  struct Case {
    std::string line;  // without the leading "G"
    int32_t x, y;
    std::string name;
    std::string written;
  };
  // ParseLine skips the G after the line letter, then reads X and Y. The name is what follows with
  // its first and last characters cut, so unquoted LOGO becomes OG. A lone quote or a missing
  // field gives an empty name, and starting from old shows that the empty name replaces it.
  const Case cases[] = {
      {"G16,8,\"LOGO\"", 16, 8, "LOGO", "GG16,8,\"LOGO\"\r\n"},
      {"G-4,0,\"A,B C\"", -4, 0, "A,B C", "GG-4,0,\"A,B C\"\r\n"},
      {"G16,8,LOGO", 16, 8, "OG", "GG16,8,\"OG\"\r\n"},  // no quotes: the ends go anyway
      {"G1,2,\"\"", 1, 2, "", "GG1,2,\"\"\r\n"},
      {"G1,2,\"", 1, 2, "", "GG1,2,\"\"\r\n"},
      {"G1,2", 1, 2, "", "GG1,2,\"\"\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TPrinterImage image(0, 0);
    image.Name = "old";
    image.ParseLine(c.line);
    EXPECT_EQ(image.X, c.x);
    EXPECT_EQ(image.Y, c.y);
    EXPECT_EQ(image.Name, c.name);
    EXPECT_EQ(image.EmitLine(""), c.written);
    EXPECT_EQ(image.EmitLine("TDDD\r\n"), "TDDD\r\n" + c.written);
  }
}

TEST(PrinterImage, BadNumbersRaiseTheConversionError) {
  // Numbers are not trimmed. A missing Y or an empty line also raises.
  for (const char* line : {"Gx,8,\"L\"", "G16,,\"L\"", "G16", "", "G 16 ,8,\"L\""}) {
    SCOPED_TRACE(line);
    TPrinterImage image(0, 0);
    EXPECT_THROW(image.ParseLine(line), EConvertError);
  }
}

// Without a bitmap, the bounds are X and Y plus 60 each. MoveBy shifts them by the exact offsets,
// with no snapping.
TEST(PrinterImage, StartsAsASixtyDotSquareAtItsPoint) {
  TPrinterImage image(16, 8);
  EXPECT_EQ(image.Width, 60);
  EXPECT_EQ(image.Height, 60);
  EXPECT_EQ(image.GetBounds(), (TRect{16, 8, 76, 68}));
  EXPECT_FALSE(image.Bitmap);
  EXPECT_FALSE(image.Selected);
  image.MoveBy(4, -8);
  EXPECT_EQ(image.GetBounds(), (TRect{20, 0, 80, 60}));
}

TEST(PrinterImage, TakesItsSizeFromTheBitmap) {
  TPrinterImage image(16, 8);
  image.Bitmap = std::make_unique<TBitmap>(120, 40);
  // Bounds grow with the bitmap: 16 + 120 = 136 and 8 + 40 = 48.
  EXPECT_EQ(image.GetBounds(), (TRect{16, 8, 136, 48}));
  EXPECT_EQ(image.Width, 120);
  EXPECT_EQ(image.Height, 40);
}

TEST(PrinterImage, IntersectsItsAreaOnly) {
  TPrinterImage image(16, 8);
  struct Case {
    TRect r;
    bool hit;
  };
  // (76,8) lies just past the exclusive right edge. The rectangle ending at (16,8) only touches
  // the corner from outside. An empty rectangle misses even inside the area.
  const Case cases[] = {{{16, 8, 17, 9}, true},   {{75, 67, 76, 68}, true},
                        {{76, 8, 77, 9}, false},  {{15, 7, 16, 8}, false},
                        {{0, 0, 100, 100}, true}, {{20, 20, 20, 20}, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(image.Intersects(c.r), c.hit) << c.r.left << "," << c.r.top;
  }
  // The bottom-right corner dot is not a handle hit.
  EXPECT_FALSE(image.HitHandle({75, 67, 75, 67}));
}

TEST_F(PrinterImageDraw, FarAwayPlacesStayOffThePage) {
  // Its 60-dot frame would pass the end of 32 bits; wrapped, it spanned the whole page.
  for (const char* line :
       {"G2147483647,0,\"NONE\"", "G0,2147483600,\"NONE\"", "G2147483647,2147483647,\"NONE\""}) {
    TPrinterImage image(0, 0);
    image.ParseLine(line);
    image.Selected = true;
    EXPECT_FALSE(image.Intersects({0, 0, 608, 400})) << line;
    const TRect r = image.GetBounds();
    EXPECT_LE(r.left, r.right) << line;
    EXPECT_LE(r.top, r.bottom) << line;
    TBitmap page(64, 64, clWhite);
    TCanvas canvas(page);
    image.Draw(canvas);
    EXPECT_EQ(CountNonWhite(page, {0, 0, 64, 64}), 0) << line;
    // Drawing and hit tests leave the stored position alone, so the line writes back exactly as
    // parsed.
    EXPECT_EQ(image.EmitLine(""), "G" + std::string(line) + "\r\n");
  }
}

TEST(PrinterImage, EditOpensTheImagePage) {
  TRecordingHost host;
  TPrinterImage image(0, 0);
  image.Edit();
  ASSERT_EQ(host.edits.size(), 1u);
  EXPECT_EQ(host.edits[0].element, &image);
  EXPECT_EQ(host.edits[0].page, ppImage);
}

TEST_F(PrinterImageDraw, WithoutItsFileShowsADottedFrame) {
  TPrinterImage image(0, 0);
  image.ParseLine("G16,8,\"LOGO\"");
  TBitmap page(200, 100);
  TCanvas canvas(page);
  image.Draw(canvas);
  EXPECT_FALSE(image.Bitmap);
  EXPECT_EQ(page.Pixel(16, 8), clBlack);  // the frame's corner
  // The frame is dotted every other dot from the corner, so offset 58 is black and offset 1 is
  // white.
  EXPECT_EQ(page.Pixel(74, 8), clBlack);  // top edge, every other dot
  EXPECT_EQ(page.Pixel(17, 8), clWhite);
  EXPECT_EQ(page.Pixel(75, 67), clBlack);              // bottom-right corner
  EXPECT_EQ(CountNonWhite(page, {17, 9, 75, 67}), 0);  // nothing inside
  EXPECT_EQ(CountNonWhite(page, {76, 0, 200, 100}), 0);
  EXPECT_EQ(CountNonWhite(page, {0, 68, 200, 100}), 0);
  // A missing file is not reported to the user.
  EXPECT_TRUE(host.messages.empty());
  EXPECT_TRUE(host.errors.empty());
}

TEST_F(PrinterImageDraw, LoadsItsPictureFromTheCurrentDirectory) {
  TPrinterImage image(16, 8);
  image.Name = "LOGO";
  TBitmap page(200, 100);
  TCanvas canvas(page);
  image.Draw(canvas);
  EXPECT_FALSE(image.Bitmap);  // no file yet

  // In the PCX, true rows mean white dots. The file is written only after the first Draw, to show
  // that a failed load is retried.
  const auto rows = NoisePicture(120, 40, 5);  // true: white dot
  dir.Write("LOGO.PCX", OneBitPcx(rows));
  page.Fill(clWhite);
  image.Draw(canvas);  // tried again at every paint
  ASSERT_TRUE(image.Bitmap);
  EXPECT_EQ(image.GetBounds(), (TRect{16, 8, 136, 48}));
  EXPECT_EQ(image.Width, 120);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 120; ++x) {
      // Each picture dot lands at the element's position plus its own offset, in the same colour.
      ASSERT_EQ(page.Pixel(16 + x, 8 + y), rows[y][x] ? clWhite : clBlack) << x << "," << y;
    }
  }
  EXPECT_EQ(CountNonWhite(page, {136, 0, 200, 100}), 0);
}

TEST_F(PrinterImageDraw, FindsItsPictureWhateverTheCaseOfTheFileName) {
  // The lookup matches the whole name without regard to case, so NVLOG does not find nvLogo.pcx.
  dir.Write("nvLogo.pcx", OneBitPcx({{false, true}}));  // black, white
  TPrinterImage image(0, 0);
  image.Name = "NVLOGO";
  TBitmap page(4, 4);
  TCanvas canvas(page);
  image.Draw(canvas);
  ASSERT_TRUE(image.Bitmap);
  EXPECT_EQ(page.Pixel(0, 0), clBlack);
  EXPECT_EQ(page.Pixel(1, 0), clWhite);

  TPrinterImage other(0, 0);
  other.Name = "NVLOG";  // a prefix is not the same name
  other.Draw(canvas);
  EXPECT_FALSE(other.Bitmap);
}

TEST_F(PrinterImageDraw, UsesTheCanvasCopyMode) {
  dir.Write("DOT.PCX", OneBitPcx({{true, false}}));  // white, black
  TPrinterImage image(0, 0);
  image.Name = "DOT";
  TBitmap page(4, 4, clBlack);
  TCanvas canvas(page);
  // With SrcAnd, a white picture dot ANDed with the black page stays black. SrcCopy then puts the
  // picture's own dots in place.
  canvas.copy_mode = TCopyMode::SrcAnd;
  image.Draw(canvas);
  EXPECT_EQ(page.Pixel(0, 0), clBlack);  // white leaves the page as it was
  canvas.copy_mode = TCopyMode::SrcCopy;
  image.Draw(canvas);
  EXPECT_EQ(page.Pixel(0, 0), clWhite);
  EXPECT_EQ(page.Pixel(1, 0), clBlack);
}

TEST_F(PrinterImageDraw, UnusablePicturesLeaveTheFrameSilently) {
  dir.Write("COLOUR.PCX",
            PcxHeader(PcxLayout(8, 2, 1, 4)) + RleEncode(std::vector<uint8_t>(16, 3)));
  dir.Write("BROKEN.PCX", "not a picture");
  // Both files exist but neither loads, so Bitmap stays empty and the frame is drawn as if no file
  // were there.
  for (const char* name : {"COLOUR", "BROKEN"}) {
    SCOPED_TRACE(name);
    TPrinterImage image(0, 0);
    image.Name = name;
    TBitmap page(70, 70);
    TCanvas canvas(page);
    image.Draw(canvas);
    EXPECT_FALSE(image.Bitmap);
    EXPECT_EQ(page.Pixel(0, 0), clBlack);  // the frame
    EXPECT_EQ(page.Pixel(58, 0), clBlack);
  }
  EXPECT_TRUE(host.messages.empty());
  EXPECT_TRUE(host.errors.empty());
}

TEST_F(PrinterImageDraw, SelectedImagesShowCornerHandles) {
  TPrinterImage image(20, 20);
  image.Selected = true;
  TBitmap page(100, 100);
  TCanvas canvas(page);
  image.Draw(canvas);
  // Each of the four corners gets a handle with a black outline around a white inside.
  for (auto [x, y] : {std::pair{17, 17}, {77, 17}, {17, 77}, {77, 77}}) {
    EXPECT_EQ(page.Pixel(x, y), clBlack) << x << "," << y;  // handle outlines
  }
  EXPECT_EQ(page.Pixel(18, 18), clWhite);  // handle inside
}

}  // namespace
}  // namespace tessera
