// Zoom, the status bar readout, save in place and the recent files, driven through real key,
// wheel and mouse events on the main window.

#include <QFileInfo>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "GuiTestSupport.h"
#include "app/Application.h"
#include "app/RecentFiles.h"
#include "model/PrinterBox.h"
#include "model/PrinterLine.h"

namespace tessera {
namespace {

using testing::Drag;
using testing::SendMouse;

const std::string kLabel =
    "FS\"LABEL1\"\r\nD9\r\nI1\r\nZT\r\nQ400,24\r\nR0,0\r\nLO16,16,100,0\r\nFE\r\n";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override { OpenWindows(); }

  void OpenWindows() {
    windows_.reset();
    auto host = std::make_unique<testing::TBoxRecordingHost>();
    host_ = host.get();
    windows_ = std::make_unique<TProgramWindows>(std::move(host));
    main().AskTemplateFileName = [this](bool save, const QString& proposed) {
      ++asked_;
      asked_save_ = save;
      proposed_ = proposed;
      return answer_path_;
    };
  }
  TfMain& main() { return windows_->fMain(); }
  TPageEditor& editor() { return main().Editor(); }
  TPageEditorWidget* page() { return main().PageEditor1; }

  void Show() {
    main().show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
    main().ScrollBox1->setFocus();
  }
  // Keys as the user types them, so that they go through the window's shortcuts.
  void Press(const char* keys) {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &main();
    QTest::keySequence(target, QKeySequence(keys));
  }
  void Wheel(QPoint at_view, int delta, Qt::KeyboardModifiers mods) {
    QWidget* view = main().ScrollBox1->viewport();
    QWheelEvent event(QPointF(at_view), QPointF(view->mapToGlobal(at_view)), QPoint(),
                      QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &event);
  }
  // The screen pixel in the middle of a dot at the current zoom.
  QPoint At(int x, int y) {
    const int z = page()->Zoom();
    return {x * z + z / 2, y * z + z / 2};
  }
  std::string File(const std::string& name, const std::string& text) {
    const std::string path = settings_.Dir() + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  QStringList RecentItems() {
    QStringList items;
    for (QAction* a : main().RecentMenu->actions())
      if (!a->isSeparator() && a != main().aClearRecent) items << a->text();
    return items;
  }

  testing::TPrivateSettings settings_;
  testing::TBoxRecordingHost* host_ = nullptr;
  std::unique_ptr<TProgramWindows> windows_;
  int asked_ = 0;
  bool asked_save_ = false;
  QString proposed_, answer_path_;
};

TEST_F(ViewTest, ZoomKeysStepWithinLimitsAndTheStatusBarShowsTheZoom) {
  Show();
  struct Step {
    const char* keys;
    int zoom;
  };
  // Below 1:1 the levels are -2 (50 %) and -4 (25 %).
  const Step steps[] = {
      {"Ctrl++", 2},  {"Ctrl+=", 3},  {"Ctrl+-", 2}, {"Ctrl+0", 1}, {"Ctrl+-", -2}, {"Ctrl+-", -4},
      {"Ctrl+-", -4}, {"Ctrl++", -2}, {"Ctrl++", 1}, {"Ctrl++", 2}, {"Ctrl++", 3},  {"Ctrl++", 4},
      {"Ctrl++", 5},  {"Ctrl++", 6},  {"Ctrl++", 7}, {"Ctrl++", 8}, {"Ctrl++", 8},  {"Ctrl+0", 1}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.keys);
    Press(s.keys);
    EXPECT_EQ(page()->Zoom(), s.zoom);
    const double scale = s.zoom > 0 ? s.zoom : 1.0 / -s.zoom;
    EXPECT_EQ(page()->size(), QSize(608, 400) * scale);
    EXPECT_EQ(main().ZoomPanel->text(), QString("Zoom %1%").arg(scale * 100));
  }
}

TEST_F(ViewTest, CtrlWheelZoomsAroundThePointerAndThePlainWheelDoesNot) {
  Show();
  QWidget* view = main().ScrollBox1->viewport();
  const QPoint pointer = page()->mapTo(view, At(300, 200));
  Wheel(pointer, 120, Qt::ControlModifier);
  ASSERT_EQ(page()->Zoom(), 2);
  // The dot under the pointer is still under it.
  EXPECT_EQ(page()->DotAt(page()->mapFrom(view, pointer)), QPoint(300, 200));
  // A touchpad's half steps add up to one.
  Wheel(pointer, 60, Qt::ControlModifier);
  EXPECT_EQ(page()->Zoom(), 2);
  Wheel(pointer, 60, Qt::ControlModifier);
  EXPECT_EQ(page()->Zoom(), 3);
  EXPECT_EQ(page()->DotAt(page()->mapFrom(view, pointer)), QPoint(300, 200));
  Wheel(pointer, -240, Qt::ControlModifier);
  EXPECT_EQ(page()->Zoom(), 1);
  Wheel(pointer, 120, Qt::NoModifier);
  EXPECT_EQ(page()->Zoom(), 1);
}

TEST_F(ViewTest, PixelsMapToDotsRoundingDown) {
  struct Case {
    int zoom;
    QPointF pixel;
    QPoint dot;
  };
  const Case cases[] = {{1, {5, 7}, {5, 7}},    {4, {3, 3}, {0, 0}},
                        {4, {4, 7.5}, {1, 1}},  {4, {-1, -4}, {-1, -1}},
                        {4, {-5, 0}, {-2, 0}},  {8, {327, 328}, {40, 41}},
                        {-2, {3, 3.5}, {6, 7}}, {-4, {10.5, 0.2}, {42, 0}}};
  for (const Case& c : cases) {
    page()->SetZoom(c.zoom);
    EXPECT_EQ(page()->DotAt(c.pixel), c.dot) << c.zoom << " " << c.pixel.x() << "," << c.pixel.y();
  }
}

TEST_F(ViewTest, DrawingSelectingMovingAndResizingWorkAtEveryZoom) {
  Show();
  for (int zoom : {1, 2, 3, 8}) {
    SCOPED_TRACE(zoom);
    editor().Clear();
    editor().Paint();
    main().SetZoom(zoom);
    ASSERT_EQ(page()->Zoom(), zoom);
    main().aBox->trigger();
    Drag(page(), At(40, 40), At(120, 100));
    ASSERT_EQ(editor().Template.Elements.Count(), 1);
    auto& box = dynamic_cast<TPrinterBox&>(editor().Template.Elements.Items(0));
    EXPECT_EQ(box.X, 40);
    EXPECT_EQ(box.Y, 40);
    EXPECT_EQ(box.Right, 120);
    EXPECT_EQ(box.Bottom, 96);
    // Select by its edge and move it by snapped dots.
    SendMouse(page(), QEvent::MouseMove, At(41, 60), Qt::NoButton, Qt::NoButton);
    Drag(page(), At(41, 60), At(57, 84));
    EXPECT_TRUE(box.Selected);
    EXPECT_EQ(box.X, 56);
    EXPECT_EQ(box.Y, 64);
    // Its corner handle is found under the pointer and drags the corner.
    SendMouse(page(), QEvent::MouseMove, At(136, 120), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(page()->cursor().shape(), Qt::SizeFDiagCursor);
    Drag(page(), At(136, 120), At(170, 150));
    EXPECT_EQ(box.Right, 168);
    EXPECT_EQ(box.Bottom, 144);
    EXPECT_TRUE(box.Selected);
    // A rubber band drawn across it toggles it.
    Drag(page(), At(300, 300), At(100, 100));
    EXPECT_FALSE(box.Selected);
    Drag(page(), At(300, 300), At(100, 100));
    EXPECT_TRUE(box.Selected);
  }
}

TEST_F(ViewTest, ZoomedPageShowsWholeDotsAndOnePixelGridPoints) {
  Show();
  main().aLine->trigger();
  Drag(page(), {0, 48}, {200, 48});
  main().SetZoom(4);
  const QImage shown = page()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shown.size(), QSize(608 * 4, 400 * 4));
  // The line's dot (100, 48) is a 4 x 4 black square; the dot below is white.
  for (int dy = 0; dy < 4; ++dy)
    for (int dx = 0; dx < 4; ++dx) EXPECT_EQ(shown.pixel(400 + dx, 192 + dy) & 0xFFFFFF, 0u);
  EXPECT_EQ(shown.pixel(400, 196) & 0xFFFFFF, 0xFFFFFFu);
  // The grid point of dot (16, 16) is one grey pixel at the dot's corner, not a square.
  EXPECT_EQ(shown.pixel(64, 64) & 0xFFFFFF, 0xC0C0C0u);
  for (QPoint p : {QPoint(65, 64), QPoint(64, 65), QPoint(67, 67)})
    EXPECT_EQ(shown.pixel(p) & 0xFFFFFF, 0xFFFFFFu) << p.x() << "," << p.y();
}

TEST_F(ViewTest, TheLongestLabelAtTheLargestZoomPaintsAcrossBands) {
  editor().Template.Settings.YSize = TPageEditor::kMaxPaintHeight;
  main().aBox->trigger();
  Drag(page(), {8, 8}, {200, 16000});  // a box whose bottom edge is far down
  main().SetZoom(TPageEditorWidget::kMaxZoom);
  ASSERT_EQ(page()->size(), QSize(608, TPageEditor::kMaxPaintHeight) * 8);
  // A strip of 110 dot rows around the box's bottom left corner: two bands of rows.
  const int top = 15900;
  const QRect strip(0, top * 8, 64 * 8, 110 * 8);
  const QImage shown = page()->grab(strip).toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shown.size(), strip.size());
  // The box's left edge (x 8) reaches down to its bottom edge (y 16000), black all the way.
  for (int y = top; y < 16000; ++y)
    ASSERT_EQ(shown.pixel(8 * 8 + 4, (y - top) * 8 + 4) & 0xFFFFFF, 0u) << y;
  EXPECT_EQ(shown.pixel(20 * 8, (15999 - top) * 8 + 4) & 0xFFFFFF, 0u);  // the bottom edge
  EXPECT_EQ(shown.pixel(20 * 8, (16004 - top) * 8) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(shown.pixel(20 * 8, (15990 - top) * 8) & 0xFFFFFF, 0xFFFFFFu);  // inside the box
}

TEST_F(ViewTest, OnAHighDensityScreenEachDotIsWholeDevicePixels) {
  main().aLine->trigger();
  Drag(page(), {0, 48}, {200, 48});
  for (int zoom : {1, 3}) {
    SCOPED_TRACE(zoom);
    page()->SetZoom(zoom);
    // Drawn as a screen of device pixel ratio 2 draws it: one dot per logical pixel at 1:1.
    QImage screen(page()->size() * 2, QImage::Format_RGB32);
    screen.setDevicePixelRatio(2);
    screen.fill(Qt::red);
    page()->render(&screen);
    const int d = 2 * zoom;  // device pixels per dot
    for (int dy = 0; dy < d; ++dy)
      for (int dx = 0; dx < d; ++dx)
        ASSERT_EQ(screen.pixel(100 * d + dx, 48 * d + dy) & 0xFFFFFF, 0u) << dx << "," << dy;
    // Sharp edges: pure white right above and below the line, nothing in between.
    EXPECT_EQ(screen.pixel(100 * d, 48 * d - 1) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(screen.pixel(100 * d, 49 * d) & 0xFFFFFF, 0xFFFFFFu);
  }
}

TEST_F(ViewTest, FitLabelTakesTheLargestZoomThatShowsTheLabel) {
  Show();
  main().resize(1700, 1150);
  QTest::qWait(0);
  // The view has room for the 608 x 400 label twice over, not three times.
  const QSize room = main().ScrollBox1->maximumViewportSize();
  ASSERT_GE(room.width(), 608 * 2 + 32);
  ASSERT_GE(room.height(), 400 * 2 + 32);
  ASSERT_LT(room.width(), 608 * 3 + 32);
  Press("Ctrl+9");
  EXPECT_EQ(page()->Zoom(), 2);
  EXPECT_EQ(main().ScrollBox1->horizontalScrollBar()->value(), 0);
  // A label longer than the view is shown reduced, down to 25 %.
  editor().Template.Settings.YSize = 1600;
  editor().Paint();
  Press("Ctrl+9");
  EXPECT_EQ(page()->Zoom(), -2);
  EXPECT_LE(page()->height() + 32, main().ScrollBox1->maximumViewportSize().height());
}

TEST_F(ViewTest, StatusBarShowsPointerAndSelectionInDotsAndMillimetres) {
  Show();
  main().SetZoom(2);
  SendMouse(page(), QEvent::MouseMove, At(45, 20), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(main().PositionPanel->text(), "45, 20 dots (5.625, 2.5 mm)");
  main().aBox->trigger();
  Drag(page(), At(40, 40), At(120, 100));
  SendMouse(page(), QEvent::MouseMove, At(41, 60), Qt::NoButton, Qt::NoButton);
  Drag(page(), At(41, 60), At(41, 60));
  EXPECT_EQ(main().SelectionPanel->text(), "Sel. 40, 40, 80 × 56 dots (5, 5, 10 × 7 mm)");
  EXPECT_FALSE(main().SelectionPanel->isHidden());
  // Two elements: the area that holds both.
  main().aLine->trigger();
  Drag(page(), At(200, 16), At(264, 16));
  SendMouse(page(), QEvent::MouseMove, At(300, 300), Qt::NoButton, Qt::NoButton);
  Drag(page(), At(300, 300), At(8, 8));
  EXPECT_EQ(main().SelectionPanel->text(), "Sel. 40, 16, 224 × 80 dots (5, 2, 28 × 10 mm)");
  // A click on empty space clears the selection and its readout.
  Drag(page(), At(400, 300), At(400, 300));
  EXPECT_TRUE(main().SelectionPanel->isHidden());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(page(), &leave);
  EXPECT_TRUE(main().PositionPanel->text().isEmpty());
}

TEST_F(ViewTest, CtrlSSavesInPlaceAfterAskingOnceAndCtrlShiftSAlwaysAsks) {
  Show();
  main().eTName->setText("SH/IP");
  const std::string first = settings_.Dir() + "/first.txt";
  answer_path_ = QString::fromStdString(first);
  Press("Ctrl+S");
  EXPECT_EQ(asked_, 1);
  EXPECT_TRUE(asked_save_);
  EXPECT_EQ(QFileInfo(proposed_).fileName(), "SH_IP.txt");  // not a folder "SH"
  EXPECT_EQ(ReadAll(first).substr(0, 10), "FS\"SH/IP\"\r");
  EXPECT_FALSE(main().IsModified());

  editor().Template.Elements.Add(std::make_unique<TPrinterLine>(8, 8));
  main().UpdateCaption();
  EXPECT_TRUE(main().windowTitle().endsWith(" *"));
  Press("Ctrl+S");
  EXPECT_EQ(asked_, 1);  // the file is known now
  EXPECT_NE(ReadAll(first).find("LO8,8,1,1\r\n"), std::string::npos) << ReadAll(first);
  EXPECT_FALSE(main().windowTitle().endsWith(" *"));

  const std::string second = settings_.Dir() + "/second.txt";
  answer_path_ = QString::fromStdString(second);
  Press("Ctrl+Shift+S");
  EXPECT_EQ(asked_, 2);
  EXPECT_EQ(QFileInfo(proposed_).fileName(), "first.txt");
  EXPECT_EQ(ReadAll(second), ReadAll(first));
  EXPECT_EQ(main().FilePath(), QFileInfo(QString::fromStdString(second)).absoluteFilePath());
}

TEST_F(ViewTest, ASaveInPlaceThatFailsSaysSoAndKeepsTheChange) {
  Show();
  const std::string path = File("gone/label.txt", kLabel);
  ASSERT_TRUE(main().OpenTemplateFile(QString::fromStdString(path)));
  std::filesystem::remove_all(settings_.Dir() + "/gone");
  editor().Template.Elements.Add(std::make_unique<TPrinterLine>(8, 8));
  main().UpdateCaption();
  Press("Ctrl+S");
  EXPECT_EQ(asked_, 0);
  ASSERT_EQ(host_->boxes.size(), 1u);
  EXPECT_TRUE(host_->boxes[0].text.contains("label.txt")) << host_->boxes[0].text.toStdString();
  EXPECT_TRUE(host_->boxes[0].text.contains("Save as"));
  EXPECT_TRUE(main().IsModified());
  EXPECT_TRUE(main().windowTitle().endsWith(" *"));
  // Closing asks to save; the save fails again, so the window stays with the work.
  host_->save_answer = TConfirmResult::Yes;
  EXPECT_FALSE(main().close());
  EXPECT_TRUE(main().isVisible());
  EXPECT_TRUE(main().IsModified());
  // Saved elsewhere, the change is kept and the marker goes.
  answer_path_ = QString::fromStdString(File("elsewhere.txt", ""));
  Press("Ctrl+Shift+S");
  EXPECT_FALSE(main().IsModified());
  EXPECT_NE(ReadAll(answer_path_.toStdString()).find("LO8,8,1,1\r\n"), std::string::npos);
}

TEST_F(ViewTest, RecentFilesNewestFirstKeptAcrossRunsAndTheLastFolderRemembered) {
  const QString a = QString::fromStdString(File("a/a.txt", kLabel));
  const QString b = QString::fromStdString(File("b/b.txt", kLabel));
  EXPECT_EQ(RecentItems(), QStringList({"(no recent files)"}));
  EXPECT_FALSE(main().aClearRecent->isEnabled());
  ASSERT_TRUE(main().OpenTemplateFile(a));
  ASSERT_TRUE(main().SaveTemplateFile(b));
  ASSERT_TRUE(main().OpenTemplateFile(a));
  EXPECT_EQ(RecentItems(), QStringList({"&1 " + a, "&2 " + b}));

  // The next run sees the same list and starts its file dialogs in the last folder.
  OpenWindows();
  EXPECT_EQ(RecentItems(), QStringList({"&1 " + a, "&2 " + b}));
  main().aLoadTempate->trigger();
  EXPECT_EQ(QFileInfo(proposed_).absolutePath(), QFileInfo(a).absolutePath());

  // Choosing an item opens that file.
  main().RecentMenu->actions()[1]->trigger();
  EXPECT_EQ(main().FilePath(), b);
  EXPECT_EQ(RecentItems().front(), "&1 " + b);

  // A file that has gone is reported and taken off.
  std::filesystem::remove(a.toStdString());
  main().RecentMenu->actions()[1]->trigger();
  ASSERT_EQ(host_->boxes.size(), 1u);
  EXPECT_TRUE(host_->boxes[0].text.contains("no longer exists"));
  EXPECT_EQ(RecentItems(), QStringList({"&1 " + b}));
  EXPECT_EQ(main().FilePath(), b);

  // At most eight, the newest first.
  for (int i = 0; i < 10; ++i)
    ASSERT_TRUE(main().SaveTemplateFile(
        QString::fromStdString(File("c/" + std::to_string(i) + ".txt", ""))));
  const QStringList items = RecentItems();
  ASSERT_EQ(items.size(), 8);
  EXPECT_TRUE(items.front().endsWith("/c/9.txt"));
  EXPECT_TRUE(items.back().endsWith("/c/2.txt"));
  main().aClearRecent->trigger();
  EXPECT_EQ(RecentItems(), QStringList({"(no recent files)"}));
}

TEST_F(ViewTest, RecentFileNamesWithAnyCharactersComeBackAsTheyWere) {
  const QString dir = QString::fromStdString(settings_.Dir());
  const QStringList names = {"line\nbreak.txt", "Этикетка.txt", "a=b;c [d].txt", "back\\slash.txt",
                             " spaced .txt"};
  for (const QString& name : names) TRecentFiles::Add(dir + "/" + name);
  QStringList expected;
  for (const QString& name : names) expected.prepend(dir + "/" + name);
  EXPECT_EQ(TRecentFiles::Files(), expected);
  EXPECT_EQ(TRecentFiles::LastFolder(), dir);
  TRecentFiles::Remove(expected[1]);
  expected.removeAt(1);
  EXPECT_EQ(TRecentFiles::Files(), expected);
}

TEST_F(ViewTest, ViewMenuAndSaveItemsSitWhereExpected) {
  QStringList file;
  for (QAction* a : main().menuBar()->actions().front()->menu()->actions())
    if (!a->isSeparator()) file << a->text();
  EXPECT_EQ(file.mid(0, 5), QStringList({"&New", "&Open", "Open &Recent", "Sa&ve", "&Save as"}));
  EXPECT_EQ(main().aSave->shortcut(), QKeySequence("Ctrl+S"));
  EXPECT_EQ(main().aSaveTemplate->shortcut(), QKeySequence("Ctrl+Shift+S"));
  QStringList view;
  for (QAction* a : main().findChild<QMenu*>("ViewMenu")->actions())
    if (!a->isSeparator()) view << a->text();
  EXPECT_EQ(view,
            QStringList({"Zoom &In", "Zoom &Out", "&Actual Size", "&Fit Label", "E&xact view"}));
}

}  // namespace
}  // namespace tessera
