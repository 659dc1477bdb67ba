// View > Exact view: off by default, it repaints the page as the printer prints the label
// (fields filled, real symbols, reversed text reversed) and is remembered for the next window.

#include <gtest/gtest.h>

#include <QAction>
#include <memory>

#include "GuiTestSupport.h"
#include "app/Application.h"
#include "support/TestFiles.h"

namespace tessera {
namespace {

using testing::TBoxRecordingHost;
using testing::TPrivateSettings;

class ExactViewTest : public ::testing::Test {
 protected:
  std::unique_ptr<TProgramWindows> Open() {
    return std::make_unique<TProgramWindows>(std::make_unique<TBoxRecordingHost>());
  }
  static QAction* Option(TfMain& main) { return main.findChild<QAction*>("aExactView"); }
  static TBitmap PageWith(TfMain& main, const char* line) {
    main.Editor().Template.Elements.Clear();
    TMemoryStream text(std::string(line) + "\r\nFE\r\n");
    main.Editor().Template.Elements.LoadFromStream(text);
    main.Editor().Paint();
    return main.Editor().Picture();
  }
  static const TPrinterAbstract& ElementAt(TfMain& main, int32_t x, int32_t y) {
    const TDrawList& elements = main.Editor().Template.Elements;
    for (int i = 0; i < elements.Count(); ++i) {
      if (elements.Items(i).X == x && elements.Items(i).Y == y) return elements.Items(i);
    }
    throw std::runtime_error("no element there");
  }
  static int64_t BlackIn(const TBitmap& page, const TRect& r) {
    int64_t black = 0;
    for (int32_t y = r.top; y < r.bottom; ++y) {
      for (int32_t x = r.left; x < r.right; ++x) black += page.IsBlack(x, y) ? 1 : 0;
    }
    return black;
  }
  // The rightmost black dot of the rows from top to bottom inside the label's frame (a box
  // from x 4 to 383), or -1.
  static int32_t RightmostBlack(const TBitmap& page, int32_t top, int32_t bottom) {
    int32_t right = -1;
    for (int32_t y = top; y < bottom; ++y) {
      for (int32_t x = 8; x < 376; ++x) {
        if (page.IsBlack(x, y)) right = std::max(right, x);
      }
    }
    return right;
  }

  TPrivateSettings settings_;
};

TEST_F(ExactViewTest, RepaintsAndIsRemembered) {
  const char* ean13 = "B16,16,0,E30,2,4,60,N,\"400638133393\"";
  TBitmap sketch, exact;
  {
    auto windows = Open();
    TfMain& main = windows->fMain();
    QAction* option = Option(main);
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(option->text(), "E&xact view");
    EXPECT_TRUE(option->isCheckable());
    EXPECT_FALSE(option->isChecked());
    sketch = PageWith(main, ean13);
    option->setChecked(true);
    EXPECT_NE(main.Editor().Picture(), sketch) << "toggling repaints with the printed symbol";
    exact = PageWith(main, ean13);
    EXPECT_NE(exact, sketch);
  }
  {
    auto windows = Open();
    TfMain& main = windows->fMain();
    ASSERT_TRUE(Option(main)->isChecked());
    EXPECT_EQ(PageWith(main, ean13), exact);
    Option(main)->setChecked(false);
    EXPECT_EQ(main.Editor().Picture(), sketch);
  }
  EXPECT_FALSE(Option(Open()->fMain())->isChecked());
}

TEST_F(ExactViewTest, ShippingExampleShowsTheCounterBarcodeAndReversedTextAsPrinted) {
  auto windows = Open();
  TfMain& main = windows->fMain();
  TMemoryStream text(
      testing::ReadFile(std::string(TESSERA_SOURCE_DIR) + "/data/examples/shipping-label.txt"));
  main.Editor().Template.LoadFromStream(text);
  // The Code 39 symbol of counter C00 (8 digits, with check character) at (16, 312), 100 dots
  // high; "Срочно" (R) at (272, 232).
  const int32_t bars_top = 312, bars_bottom = 412;
  main.Editor().Paint();
  const TBitmap preview = main.Editor().Picture();
  const TRect reversed_preview = ElementAt(main, 272, 232).Bounds;
  Option(main)->setChecked(true);
  const TBitmap exact = main.Editor().Picture();
  ASSERT_EQ(main.Editor().ExactViewProblem, "");

  // The preview has no value for the counter: a short symbol of start and stop characters.
  EXPECT_LT(RightmostBlack(preview, bars_top, bars_bottom), 16 + 100);
  // Printed, 11 characters of 27 dots and their gaps: about 320 dots, with its digits under it.
  const int32_t right = RightmostBlack(exact, bars_top, bars_bottom);
  EXPECT_GE(right, 16 + 300);
  EXPECT_LT(right, 376);
  const TRect barcode = ElementAt(main, 16, bars_top).Bounds;
  EXPECT_GE(barcode.right - barcode.left, 300) << "picked where it prints";
  // Code 39 leaves a quarter of its height above its digit line.
  EXPECT_GT(BlackIn(exact, {16, bars_bottom, 16 + 8 * 8, bars_bottom + 40}), 40)
      << "the counter's digits under the bars";
  EXPECT_EQ(BlackIn(preview, {16, bars_bottom, 16 + 8 * 8, bars_bottom + 40}), 0);

  // Reversed text: white on black in the exact view, black on white in the preview.
  const TRect reversed = ElementAt(main, 272, 232).Bounds;
  const int64_t area = int64_t{reversed.right - reversed.left} * (reversed.bottom - reversed.top);
  ASSERT_GT(area, 0);
  EXPECT_GT(BlackIn(exact, reversed) * 2, area);
  EXPECT_LT(BlackIn(preview, reversed_preview) * 2, area);
}

}  // namespace
}  // namespace tessera
