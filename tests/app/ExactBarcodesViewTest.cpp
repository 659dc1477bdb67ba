// View > Exact barcodes: off by default, it repaints the page with the printed symbols and
// is remembered for the next window.

#include <gtest/gtest.h>

#include <QAction>
#include <memory>

#include "GuiTestSupport.h"
#include "app/Application.h"

namespace tessera {
namespace {

using testing::TBoxRecordingHost;
using testing::TPrivateSettings;

// Each Open builds fresh windows over the same private settings folder, so the option saved by one
// window is what the next one reads.
class ExactBarcodesViewTest : public ::testing::Test {
 protected:
  std::unique_ptr<TProgramWindows> Open() {
    return std::make_unique<TProgramWindows>(std::make_unique<TBoxRecordingHost>());
  }
  static QAction* Option(TfMain& main) { return main.findChild<QAction*>("aExactBarcodes"); }
  // Replaces all elements with one line followed by FE, repaints, and returns the page picture.
  static TBitmap PageWith(TfMain& main, const char* line) {
    main.Editor().Template.Elements.Clear();
    TMemoryStream text(std::string(line) + "\r\nFE\r\n");
    main.Editor().Template.Elements.LoadFromStream(text);
    main.Editor().Paint();
    return main.Editor().Picture();
  }

  TPrivateSettings settings_;
};

// The first window finds the option off and turns it on, the second finds it on and turns it off,
// and a third must see it off.
TEST_F(ExactBarcodesViewTest, RepaintsAndIsRemembered) {
  const char* ean13 = "B16,16,0,E30,2,4,60,N,\"400638133393\"";
  TBitmap sketch, exact;
  {
    auto windows = Open();
    TfMain& main = windows->fMain();
    QAction* option = Option(main);
    ASSERT_NE(option, nullptr);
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
    // With the option remembered on, the new window paints the same exact picture as the first.
    EXPECT_EQ(PageWith(main, ean13), exact);
    Option(main)->setChecked(false);
    EXPECT_EQ(main.Editor().Picture(), sketch);
  }
  // The windows from Open() live only for this expression; reading the option is all they are for.
  EXPECT_FALSE(Option(Open()->fMain())->isChecked());
}

}  // namespace
}  // namespace tessera
