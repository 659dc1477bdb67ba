// The "Draw" and "Edit" views of one template and the conversion between them.

#include <QApplication>
#include <QTabBar>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <memory>

#include "GuiTestSupport.h"
#include "app/Application.h"
#include "model/PrinterLine.h"
#include "platform/Stream.h"
#include "qtsupport/Cp1251.h"

namespace tessera {
namespace {

// Members are built in declaration order, so settings_ already exists when SetUp makes the windows
// and is destroyed after them. Each test gets fresh windows and a host that records message boxes
// instead of showing them.
class TabConversionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto host = std::make_unique<testing::TBoxRecordingHost>();
    host_ = host.get();
    windows_ = std::make_unique<TProgramWindows>(std::move(host));
  }
  TfMain& main() { return windows_->fMain(); }
  TPageEditor& editor() { return main().Editor(); }
  // Changing the current page is what converts: going to Edit writes the drawing out as text, and
  // going to Draw reads the text back into the drawing.
  void ToEdit() { main().PageControl1->setCurrentWidget(main().tsEditor); }
  void ToDraw() { main().PageControl1->setCurrentWidget(main().tsGEditor); }
  // Lines are split and joined on '\n' only, so each element of the list is one command line.
  QStringList MemoLines() { return main().mEdit->toPlainText().split('\n'); }
  void SetMemo(const QStringList& lines) { main().mEdit->setPlainText(lines.join('\n')); }

  testing::TPrivateSettings settings_;
  testing::TBoxRecordingHost* host_ = nullptr;
  std::unique_ptr<TProgramWindows> windows_;
};

TEST_F(TabConversionTest, NewTemplateShowsItsWholeCommandText) {
  ToEdit();
  EXPECT_EQ(MemoLines(),
            QStringList({"FS\"Untitled\"", "D9", "I1", "ZT", "Q400,40", "R0,0", "FE"}));
}

TEST_F(TabConversionTest, NameFieldAndDrawingReachTheText) {
  main().eTName->setText(QString::fromUtf8("Этикетка"));
  main().aLine->trigger();
  testing::Drag(main().PageEditor1, {16, 16}, {96, 16});
  ToEdit();
  const QStringList lines = MemoLines();
  EXPECT_EQ(lines.front(), QString::fromUtf8("FS\"Этикетка\""));
  EXPECT_TRUE(lines.contains("LO16,16,80,0")) << lines.join('|').toStdString();
  EXPECT_EQ(lines.back(), "FE");
}

// The text asks for Q800,16, yet YSize stays 400 and Distance 40, and the page widget stays 400
// high. Going back to Draw takes the name, R's left margin of 8, D's brightness of 5 and the one
// element, but keeps the label size.
TEST_F(TabConversionTest, ReturningToDrawReadsTheTextButKeepsTheLabelSize) {
  ToEdit();
  SetMemo({"FS\"RENAMED\"", "D5", "I1", "ZT", "Q800,16", "R8,16", "LO8,8,40,0", "FE"});
  ToDraw();
  EXPECT_EQ(main().PageControl1->currentWidget(), main().tsGEditor);
  EXPECT_EQ(main().eTName->text(), "RENAMED");
  EXPECT_EQ(editor().Template.Settings.YSize, 400);
  EXPECT_EQ(editor().Template.Settings.Distance, 40);
  EXPECT_EQ(editor().Template.Settings.MarginLeft, 8);
  EXPECT_EQ(editor().Template.Settings.Brightness, 5);
  ASSERT_EQ(editor().Template.Elements.Count(), 1);
  EXPECT_NE(dynamic_cast<TPrinterLine*>(&editor().Template.Elements.Items(0)), nullptr);
  EXPECT_EQ(main().PageEditor1->height(), 400);
}

TEST_F(TabConversionTest, TextThatDoesNotReadKeepsBothViews) {
  main().aLine->trigger();
  testing::Drag(main().PageEditor1, {16, 16}, {96, 16});
  ToEdit();
  const QStringList bad = {"FS\"BAD\"", "Q400,40", "LO8,8,40,0", "X8,8,2,1x0,100", "FE"};
  SetMemo(bad);
  ToDraw();
  // Still on "Edit", the typed text untouched, the drawing as it was.
  EXPECT_EQ(main().PageControl1->currentWidget(), main().tsEditor);
  EXPECT_EQ(MemoLines(), bad);
  ASSERT_EQ(editor().Template.Elements.Count(), 1);
  EXPECT_EQ(editor().Template.Elements.Items(0).X, 16);
  EXPECT_EQ(main().eTName->text(), "Untitled");
  ASSERT_EQ(host_->boxes.size(), 1u);
  EXPECT_EQ(host_->boxes[0].kind, TQtHost::TBoxKind::Error);
  EXPECT_TRUE(host_->boxes[0].text.contains("'1x0' is not a valid integer value"));
  EXPECT_TRUE(host_->boxes[0].text.contains("Line 4: X8,8,2,1x0,100"));
  // The cursor waits on the line to fix.
  EXPECT_EQ(main().mEdit->textCursor().blockNumber(), 3);
  // Fixed, it reads.
  SetMemo({"FS\"GOOD\"", "Q400,40", "X8,8,2,100,100", "FE"});
  ToDraw();
  EXPECT_EQ(main().PageControl1->currentWidget(), main().tsGEditor);
  EXPECT_EQ(main().eTName->text(), "GOOD");
  EXPECT_EQ(editor().Template.Elements.Count(), 1);
}

// Moving focus from the memo to a control outside the pages reads the text in and switches to
// Draw, just as a tab change would.
TEST_F(TabConversionTest, LeavingThePagesForAnotherControlCarriesTheTypedText) {
  main().show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
  ToEdit();
  main().mEdit->setFocus();
  SetMemo({"FS\"TYPED\"", "LO8,8,40,0", "FE"});
  main().TreeView1->setFocus();
  EXPECT_EQ(main().PageControl1->currentWidget(), main().tsGEditor);
  EXPECT_EQ(main().eTName->text(), "TYPED");
  EXPECT_EQ(editor().Template.Elements.Count(), 1);
  // The next visit to "Edit" shows what was typed, read back from the drawing.
  ToEdit();
  EXPECT_EQ(MemoLines().front(), "FS\"TYPED\"");
  EXPECT_TRUE(MemoLines().contains("LO8,8,40,0"));
}

// Two rounds, each putting the focus inside a page before clicking a tab, check that every trip
// between Edit and Draw keeps the one box and raises no box.
TEST_F(TabConversionTest, ClickingTheTabsWithTheFocusInsideAPageKeepsTheDrawing) {
  main().show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
  main().aBox->trigger();
  testing::Drag(main().PageEditor1, {8, 8}, {200, 100});
  QTabBar* tabs = main().PageControl1->tabBar();
  for (int round = 0; round < 2; ++round) {
    main().ScrollBox1->setFocus();  // as a click into the page's scroll box leaves it
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    ASSERT_EQ(main().PageControl1->currentWidget(), main().tsEditor);
    EXPECT_TRUE(MemoLines().contains("X8,8,1,200,96")) << MemoLines().join('|').toStdString();
    main().mEdit->setFocus();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    ASSERT_EQ(main().PageControl1->currentWidget(), main().tsGEditor);
    EXPECT_EQ(editor().Template.Elements.Count(), 1);
  }
  EXPECT_TRUE(host_->boxes.empty());
}

// The file gets CRLF after every line, including the last.
TEST_F(TabConversionTest, SavingFromEditWritesTheTypedTextAndNewRefreshesIt) {
  ToEdit();
  SetMemo({"FS\"TYPED\"", "D9", "I1", "ZT", "Q400,40", "R0,0", "LO8,8,40,0", "FE"});
  const std::string path = settings_.Dir() + "/typed.txt";
  ASSERT_TRUE(main().SaveTemplateFile(QString::fromStdString(path)));
  const std::string written = TMemoryStream::LoadFromFile(path).Bytes();
  EXPECT_EQ(written, "FS\"TYPED\"\r\nD9\r\nI1\r\nZT\r\nQ400,40\r\nR0,0\r\nLO8,8,40,0\r\nFE\r\n");
  // A text that does not read is not saved over a good file.
  SetMemo({"FS\"TYPED\"", "LO8,8,4x0,0", "FE"});
  // SaveTemplateFile returns false for text that does not read, and the file keeps the bytes it
  // had before.
  EXPECT_FALSE(main().SaveTemplateFile(QString::fromStdString(path)));
  EXPECT_EQ(TMemoryStream::LoadFromFile(path).Bytes(), written);
  // A new template on "Edit" shows the new text, so the old one cannot come back.
  main().aNewTemplate->trigger();
  EXPECT_EQ(MemoLines().front(), "FS\"Untitled\"");
  ToDraw();
  EXPECT_EQ(editor().Template.Elements.Count(), 0);
}

TEST_F(TabConversionTest, BytesWithoutPrintableFormSurviveTheMemo) {
  ToEdit();
  // A non-breaking space and the code page's one unassigned byte, inside a text line.
  const std::string line =
      "A8,8,0,1,1,1,N,\"a\xA0"
      "b\x98\"";
  SetMemo({"FS\"X\"", FromCp1251(line), "FE"});
  EXPECT_EQ(main().MemoText(), "FS\"X\"\r\n" + line + "\r\nFE\r\n");
}

}  // namespace
}  // namespace tessera
