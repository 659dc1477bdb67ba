// Editing on the page as users of label designers expect, through real key and mouse
// events: arrows move every kind by a dot, frames do not swallow rubber bands, Shift+click
// adds to the selection, the page zooms out, and the keys work again after a dialog.

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "GuiTestSupport.h"
#include "app/Application.h"
#include "dialogs/PageSetupDialog.h"
#include "dialogs/PropertyDialog.h"
#include "dialogs/pages/ImagePage.h"
#include "model/PrinterBox.h"

namespace tessera {
namespace {

using testing::Drag;
using testing::SendMouse;

// A text, a frame with a text inside it, a line, a barcode and a stored graphic.
const char* const kLabel =
    "FS\"PARCEL\"\r\n"
    "D9\r\n"
    "I1\r\n"
    "ZT\r\n"
    "Q400,24\r\n"
    "R0,0\r\n"
    "A16,16,0,1,1,1,N,\"Text\"\r\n"
    "X200,96,2,400,304\r\n"
    "A240,160,0,1,1,1,N,\"In\"\r\n"
    "LO16,200,80,2\r\n"
    "B16,280,0,3,2,4,40,N,\"123\"\r\n"
    "GG480,16,\"LOGO\"\r\n"
    "FE\r\n";
enum { kText, kFrame, kInner, kLine, kBarcode, kGraphic };

class PageGesturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto host = std::make_unique<testing::TBoxRecordingHost>();
    host_ = host.get();
    windows_ = std::make_unique<TProgramWindows>(std::move(host));
    main().show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
    const std::string path = settings_.Dir() + "/parcel.txt";
    std::ofstream(path, std::ios::binary) << kLabel;
    ASSERT_TRUE(main().OpenTemplateFile(QString::fromStdString(path)));
    page()->setFocus();
  }
  TfMain& main() { return windows_->fMain(); }
  TPageEditor& editor() { return main().Editor(); }
  TPageEditorWidget* page() { return main().PageEditor1; }
  TPrinterAbstract& Item(int i) { return editor().Template.Elements.Items(i); }
  std::vector<int> Selected() {
    std::vector<int> s;
    for (int i = 0; i < editor().Template.Elements.Count(); ++i)
      if (Item(i).Selected) s.push_back(i);
    return s;
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key, mods);
  }
  void Click(QPoint dot, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    SendMouse(page(), QEvent::MouseMove, dot, Qt::NoButton, Qt::NoButton, mods);
    SendMouse(page(), QEvent::MouseButtonPress, dot, Qt::LeftButton, Qt::LeftButton, mods);
    SendMouse(page(), QEvent::MouseButtonRelease, dot, Qt::LeftButton, Qt::NoButton, mods);
  }
  // Selects element i alone, by Tab from an empty selection.
  void SelectOnly(int i) {
    Key(Qt::Key_Escape);
    for (int k = 0; k <= i; ++k) Key(Qt::Key_Tab);
    ASSERT_EQ(Selected(), std::vector<int>{i});
  }
  // Runs `answer` on the modal dialog of type T as soon as it shows.
  template <typename T>
  void AnswerDialog(std::function<void(T&)> answer) {
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [answer, poll] {
      if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget()))
        return answer(*dialog);
      QTimer::singleShot(10, *poll);
    };
    QTimer::singleShot(0, *poll);
  }

  testing::TPrivateSettings settings_;
  testing::TBoxRecordingHost* host_ = nullptr;
  std::unique_ptr<TProgramWindows> windows_;
};

TEST_F(PageGesturesTest, ArrowsMoveEveryKindOneDotAndShiftArrowsOneGridStep) {
  struct Move {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int dx, dy;
  };
  const Move moves[] = {
      {Qt::Key_Right, Qt::NoModifier, 1, 0},    {Qt::Key_Down, Qt::NoModifier, 0, 1},
      {Qt::Key_Left, Qt::NoModifier, -1, 0},    {Qt::Key_Up, Qt::NoModifier, 0, -1},
      {Qt::Key_Right, Qt::ShiftModifier, 8, 0}, {Qt::Key_Down, Qt::ShiftModifier, 0, 8}};
  for (int kind : {kText, kFrame, kLine, kBarcode, kGraphic}) {
    SCOPED_TRACE(kind);
    SelectOnly(kind);
    for (const Move& m : moves) {
      const int x = Item(kind).X, y = Item(kind).Y;
      Key(m.key, m.mods);
      EXPECT_EQ(Item(kind).X, x + m.dx);
      EXPECT_EQ(Item(kind).Y, y + m.dy);
    }
    EXPECT_EQ(Selected(), std::vector<int>{kind});
  }
  // The frame's far corner went along.
  EXPECT_EQ(static_cast<TPrinterBox&>(Item(kFrame)).Right, 400 + 8);
  // Each key press is one step back.
  const int x = Item(kGraphic).X;
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Item(kGraphic).Y, 16);
  EXPECT_EQ(Item(kGraphic).X, x);
}

TEST_F(PageGesturesTest, ADragInsideAFrameSelectsByRubberBandAndItsEdgeStillMovesIt) {
  // From the empty inside across the inner text: the text is selected, the frame stays.
  Drag(page(), {216, 120}, {296, 200});
  EXPECT_EQ(Selected(), std::vector<int>{kInner});
  EXPECT_EQ(Item(kFrame).X, 200);
  EXPECT_EQ(Item(kInner).X, 240);
  // A click in the empty inside picks the frame; its edge still takes it for a move.
  Click({344, 248});
  EXPECT_EQ(Selected(), std::vector<int>{kFrame});
  Key(Qt::Key_Escape);
  SendMouse(page(), QEvent::MouseMove, {200, 200}, Qt::NoButton, Qt::NoButton);
  Drag(page(), {200, 200}, {232, 200});
  EXPECT_EQ(Selected(), std::vector<int>{kFrame});
  EXPECT_EQ(Item(kFrame).X, 232);
  EXPECT_EQ(Item(kInner).X, 240);
}

TEST_F(PageGesturesTest, ShiftClickTogglesLikeCtrlClickAndShiftDragStillMoves) {
  Click({24, 24}, Qt::ShiftModifier);
  EXPECT_EQ(Selected(), std::vector<int>{kText});
  Click({248, 168}, Qt::ShiftModifier);
  EXPECT_EQ(Selected(), (std::vector<int>{kText, kInner}));
  Click({344, 248}, Qt::ShiftModifier);  // the frame, by its inside
  EXPECT_EQ(Selected(), (std::vector<int>{kText, kFrame, kInner}));
  Click({24, 24}, Qt::ShiftModifier);
  EXPECT_EQ(Selected(), (std::vector<int>{kFrame, kInner}));
  Click({24, 24}, Qt::ControlModifier);
  EXPECT_EQ(Selected(), (std::vector<int>{kText, kFrame, kInner}));
  // A Shift drag moves the selection as it stands.
  Drag(page(), {248, 168}, {264, 168}, Qt::ShiftModifier);
  EXPECT_EQ(Selected(), (std::vector<int>{kText, kFrame, kInner}));
  EXPECT_EQ(Item(kText).X, 32);
  EXPECT_EQ(Item(kFrame).X, 216);
}

TEST_F(PageGesturesTest, ZoomGoesDownToAQuarterAndKeepsOneDotLinesVisible) {
  main().ScrollBox1->setFocus();
  const struct {
    const char* keys;
    int zoom;
    QSize size;
    const char* shown;
  } steps[] = {{"Ctrl+-", -2, {304, 200}, "Zoom 50%"},
               {"Ctrl+-", -4, {152, 100}, "Zoom 25%"},
               {"Ctrl+-", -4, {152, 100}, "Zoom 25%"},
               {"Ctrl++", -2, {304, 200}, "Zoom 50%"},
               {"Ctrl++", 1, {608, 400}, "Zoom 100%"}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.shown);
    QTest::keySequence(QApplication::focusWidget(), QKeySequence(s.keys));
    EXPECT_EQ(page()->Zoom(), s.zoom);
    EXPECT_EQ(page()->size(), s.size);
    EXPECT_EQ(main().ZoomPanel->text(), s.shown);
  }
  // A line one dot high at 25 %: its row of pixels is dark, the rows around it are not.
  editor().Template.Elements.Items(kLine).Y = 201;
  main().SetZoom(-4);
  editor().Paint();
  const QImage shown = page()->grab().toImage();
  EXPECT_LT(qGray(shown.pixel(30 / 4, 201 / 4)), 100);
  EXPECT_GT(qGray(shown.pixel(30 / 4, 212 / 4)), 200);
  // Clicks land on the dot under the pointer: 4 dots to a pixel.
  EXPECT_EQ(page()->DotAt({10.5, 20.5}), QPoint(42, 82));
}

TEST_F(PageGesturesTest, FitLabelFitsALabelLargerThanTheView) {
  main().resize(900, 600);
  QTest::qWait(0);
  editor().Template.Settings.YSize = 1200;
  editor().Paint();
  main().aZoomFit->trigger();
  EXPECT_LT(page()->Zoom(), 1);
  const QSize room = main().ScrollBox1->maximumViewportSize();
  EXPECT_LE(page()->height(), room.height());
  EXPECT_LE(page()->width(), room.width());
}

TEST_F(PageGesturesTest, AfterADialogTheKeysWorkAndAResizeKeepsTheSelection) {
  SelectOnly(kText);
  AnswerDialog<TfPageSetup>([](TfPageSetup& dialog) { dialog.bOk->click(); });
  main().aPageSetup->trigger();  // a dialog from the menu, not from the page
  main().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
  ASSERT_EQ(QApplication::focusWidget(), page());
  Key(Qt::Key_Right);
  EXPECT_EQ(Item(kText).X, 17);
  // A printer command greys the page out while it runs (here it fails: no printer).
  main().aGetInfo->trigger();
  ASSERT_FALSE(host_->boxes.empty());
  EXPECT_EQ(QApplication::focusWidget(), page());
  Key(Qt::Key_Right);
  EXPECT_EQ(Item(kText).X, 18);

  // The frame's handle drags its corner; the frame stays selected.
  SelectOnly(kFrame);
  SendMouse(page(), QEvent::MouseMove, {400, 304}, Qt::NoButton, Qt::NoButton);
  Drag(page(), {400, 304}, {440, 344});
  EXPECT_EQ(static_cast<TPrinterBox&>(Item(kFrame)).Right, 440);
  EXPECT_EQ(Selected(), std::vector<int>{kFrame});
}

TEST_F(PageGesturesTest, TheImageDialogShowsTheGraphicsNameAndPosition) {
  QString name, position;
  AnswerDialog<TfProp>([&](TfProp& dialog) {
    auto& image = dialog.PageOf<TImagePage>();
    name = image.lGraphicName->text();
    position = image.lPosition->text();
    dialog.bCancel->click();
  });
  SelectOnly(kGraphic);
  Key(Qt::Key_Return);
  EXPECT_EQ(name, "Graphic: LOGO");
  EXPECT_EQ(position, "Position: 480, 16 dots");
}

TEST_F(PageGesturesTest, TabCyclesElementsAndCtrlTabLeavesThePageNamedForScreenReaders) {
  Key(Qt::Key_Tab);
  EXPECT_EQ(Selected(), std::vector<int>{kText});
  EXPECT_EQ(QApplication::focusWidget(), page());
  Key(Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_NE(QApplication::focusWidget(), page());
  EXPECT_EQ(page()->accessibleName(), "Label page");
  EXPECT_EQ(main().eTName->accessibleName(), "Form name");
  EXPECT_EQ(main().TreeView1->accessibleName(), "Printer contents");
}

TEST_F(PageGesturesTest, LoadFromPrinterWithNothingSelectedSaysWhatToDo) {
  main().aLoadFromPrinter->trigger();
  EXPECT_EQ(main().StatusText(1),
            "Select a template stored in the printer first (Get Printer Info, F5).");
}

}  // namespace
}  // namespace tessera
