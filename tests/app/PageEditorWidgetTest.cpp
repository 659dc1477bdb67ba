// Drawing through real mouse events on the page editor widget inside the main window.

#include "editor/widgets/PageEditorWidget.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "GuiTestSupport.h"
#include "app/Application.h"
#include "editor/EditTools.h"
#include "editor/widgets/ToolCursors.h"
#include "model/PrinterBarCode.h"
#include "model/PrinterBox.h"
#include "model/PrinterImage.h"
#include "model/PrinterLine.h"
#include "model/PrinterText.h"

namespace tessera {
namespace {

using testing::Drag;
using testing::SendMouse;

class PageEditorWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    windows_ = std::make_unique<TProgramWindows>(std::make_unique<testing::TBoxRecordingHost>());
    widget_ = main().PageEditor1;
  }
  TfMain& main() { return windows_->fMain(); }
  TPageEditor& editor() { return main().Editor(); }

  testing::TPrivateSettings settings_;
  std::unique_ptr<TProgramWindows> windows_;
  TPageEditorWidget* widget_ = nullptr;
};

TEST_F(PageEditorWidgetTest, EachToolCreatesItsElementWithTheMouse) {
  struct Case {
    const char* name;
    QAction* TfMain::*action;
    QPoint from, to;
    std::function<void(TPrinterAbstract&)> check;
  };
  const Case cases[] = {
      {"text",
       &TfMain::aLabel,
       {43, 29},
       {43, 29},
       [](TPrinterAbstract& e) {
         ASSERT_NE(dynamic_cast<TPrinterText*>(&e), nullptr);
         EXPECT_EQ(e.X, 40);
         EXPECT_EQ(e.Y, 24);
       }},
      {"barcode",
       &TfMain::aBarcode,
       {100, 100},
       {100, 100},
       [](TPrinterAbstract& e) {
         ASSERT_NE(dynamic_cast<TPrinterBarCode*>(&e), nullptr);
         EXPECT_EQ(e.X, 96);
         EXPECT_EQ(e.Y, 96);
       }},
      {"line",
       &TfMain::aLine,
       {16, 200},
       {123, 250},
       [](TPrinterAbstract& e) {
         auto* line = dynamic_cast<TPrinterLine*>(&e);
         ASSERT_NE(line, nullptr);
         EXPECT_EQ(line->X, 16);
         EXPECT_EQ(line->Y, 200);
         EXPECT_EQ(line->DX, 104);
         EXPECT_EQ(line->DY, 48);
       }},
      {"box",
       &TfMain::aBox,
       {200, 40},
       {300, 135},
       [](TPrinterAbstract& e) {
         auto* box = dynamic_cast<TPrinterBox*>(&e);
         ASSERT_NE(box, nullptr);
         EXPECT_EQ(box->X, 200);
         EXPECT_EQ(box->Y, 40);
         EXPECT_EQ(box->Right, 296);
         EXPECT_EQ(box->Bottom, 128);
       }},
      {"image",
       &TfMain::aImage,
       {320, 320},
       {320, 320},
       [](TPrinterAbstract& e) {
         auto* image = dynamic_cast<TPrinterImage*>(&e);
         ASSERT_NE(image, nullptr);
         EXPECT_EQ(image->X, 320);
         EXPECT_EQ(image->Width, 60);
         EXPECT_EQ(image->Height, 60);
       }},
  };
  int count = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    (main().*c.action)->trigger();
    EXPECT_TRUE((main().*c.action)->isChecked());
    EXPECT_NE(QApplication::overrideCursor(), nullptr);  // the tool's cursor
    Drag(widget_, c.from, c.to);
    ASSERT_EQ(editor().Template.Elements.Count(), ++count);
    c.check(editor().Template.Elements.Items(count - 1));
    // One-shot tools: the selection tool is in force again, its button pressed.
    EXPECT_EQ(editor().Tool, etNone);
    EXPECT_TRUE(main().aClear->isChecked());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
}

TEST_F(PageEditorWidgetTest, ToolCursorsAreRegisteredPictures) {
  for (int number : {crLine, crBox, crText, crBarCode, crImage}) {
    ASSERT_TRUE(ToolCursorRegistered(number)) << number;
    const QCursor cursor = ScreenCursor(number);
    EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
    const QImage picture = cursor.pixmap().toImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(cursor.hotSpot(), QPoint(7, 7));
  }
  // The five pictures differ from each other.
  for (int a = crImage; a <= crLine; ++a)
    for (int b = a + 1; b <= crLine; ++b)
      EXPECT_NE(ScreenCursor(a).pixmap().toImage(), ScreenCursor(b).pixmap().toImage())
          << ToolCursorName(a) << " " << ToolCursorName(b);
  main().aBox->trigger();
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->pixmap().toImage(),
            ScreenCursor(crBox).pixmap().toImage());
  main().aClear->trigger();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A tool added to the tool table without a picture of its own would show the arrow.
TEST_F(PageEditorWidgetTest, EveryDrawingToolOfTheTableHasItsOwnCursorPicture) {
  std::vector<QImage> pictures;
  for (const TEditToolInfo& info : EditTools()) {
    if (info.Tool == etNone) continue;
    SCOPED_TRACE(info.Action);
    const QCursor cursor = CursorFor(info.Cursor, info.Letter);
    ASSERT_EQ(cursor.shape(), Qt::BitmapCursor);
    const QImage picture = cursor.pixmap().toImage();
    for (const QImage& other : pictures) EXPECT_NE(picture, other);
    pictures.push_back(picture);
  }
  // A kind without a picture of its own shows its letter, apart from every tool's picture,
  // the text tool's "A" included.
  for (const char letter : {'A', 'W', 'Q'}) {
    SCOPED_TRACE(letter);
    const QCursor cursor = CursorFor(TEditorCursor::KindLetter, letter);
    ASSERT_EQ(cursor.shape(), Qt::BitmapCursor);
    const QImage picture = cursor.pixmap().toImage();
    for (const QImage& other : pictures) EXPECT_NE(picture, other);
    pictures.push_back(picture);
  }
}

TEST_F(PageEditorWidgetTest, SelectMoveAndDeleteWithMouseAndKeys) {
  main().aBox->trigger();
  Drag(widget_, {40, 40}, {120, 100});
  ASSERT_EQ(editor().Template.Elements.Count(), 1);
  auto& box = dynamic_cast<TPrinterBox&>(editor().Template.Elements.Items(0));
  // Click on the edge selects; dragging then moves by the snapped offsets.
  SendMouse(widget_, QEvent::MouseMove, {41, 60}, Qt::NoButton, Qt::NoButton);
  Drag(widget_, {41, 60}, {57, 84});
  EXPECT_TRUE(box.Selected);
  EXPECT_EQ(box.X, 56);
  EXPECT_EQ(box.Y, 64);
  // The hover over a selected element shows the four-way move cursor.
  SendMouse(widget_, QEvent::MouseMove, {57, 84}, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(widget_->cursor().shape(), Qt::SizeAllCursor);
  // A double click with the right button deletes the selection.
  SendMouse(widget_, QEvent::MouseButtonPress, {300, 300}, Qt::RightButton, Qt::RightButton);
  SendMouse(widget_, QEvent::MouseButtonRelease, {300, 300}, Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(editor().Template.Elements.Count(), 1);
  SendMouse(widget_, QEvent::MouseButtonDblClick, {300, 300}, Qt::RightButton, Qt::RightButton);
  EXPECT_EQ(editor().Template.Elements.Count(), 0);
}

TEST_F(PageEditorWidgetTest, ShowsTheEditorsPictureOnePixelPerDot) {
  main().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main()));
  main().aLine->trigger();
  Drag(widget_, {0, 48}, {200, 48});
  const QImage shown = widget_->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shown.size(), QSize(608, 400));
  // The line's dots are black on screen where the editor's bitmap has them black.
  EXPECT_EQ(editor().Picture().Pixel(100, 48), clBlack);
  EXPECT_EQ(shown.pixel(100, 48) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(shown.pixel(100, 60) & 0xFFFFFF, 0xFFFFFFu);
  // The page sits at (16, 16) inside the scroll box.
  EXPECT_EQ(widget_->mapTo(main().ScrollBox1->widget(), QPoint(0, 0)), QPoint(16, 16));
}

}  // namespace
}  // namespace tessera
