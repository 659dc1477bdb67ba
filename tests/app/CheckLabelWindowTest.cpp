// "Check label" in the designer: the findings are listed with their lines, and activating
// one selects its element in the drawing.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>
#include <memory>
#include <optional>
#include <string>

#include <QPushButton>

#include "../image/PcxFixture.h"
#include "GuiTestSupport.h"
#include "app/Application.h"
#include "app/MainWindowCheck.h"
#include "dialogs/CheckDialog.h"
#include "emulator/VirtualPrinter.h"
#include "link/CPrinter.h"
#include "link/GraphicTransfer.h"
#include "platform/Stream.h"
#include "support/AttachedPrinter.h"

namespace tessera {
namespace {

using testing::TBoxRecordingHost;
using testing::TPrivateSettings;

// Holds three elements in order: text 0 fits; text 1 starts at x 300 in font 4 doubled across and
// is the single finding the tests expect past the print width; element 2 is a line.
const char* const kLabel =
    "FS\"CHK\"\r\nQ400,40\r\nA16,16,0,1,1,1,N,\"FITS\"\r\n"
    "A300,100,0,4,2,1,N,\"WIDE TEXT\"\r\nLO16,200,100,0\r\nFE\r\n";

// SetUp gives the windows a host that records message boxes instead of showing them, so tests can
// assert that none appeared.
class CheckLabelWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto host = std::make_unique<TBoxRecordingHost>();
    host_ = host.get();
    windows_ = std::make_unique<TProgramWindows>(std::move(host));
  }
  TfMain& main() { return windows_->fMain(); }

  // Opens the file through the main window as a user would; an ASSERT failing here returns only
  // from this helper, not from the test.
  void Open(const std::string& text) {
    const std::string path = settings_.Dir() + "/label.txt";
    WriteFileAtomically(path, text);
    ASSERT_TRUE(main().OpenTemplateFile(QString::fromStdString(path)));
  }

  // The single click makes the item current before the double click. Both clicks go to the
  // viewport, which receives an item view's mouse events.
  void DoubleClick(QTreeWidget* list, int row) {
    QTreeWidgetItem* item = list->topLevelItem(row);
    ASSERT_NE(item, nullptr);
    const QPoint at = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  }

  // Reads the flag from the template's element list, independently of the check dialog.
  bool Selected(int index) { return main().Editor().Template.Elements.Items(index).Selected; }

  // Members are destroyed in reverse order, so windows_ goes before the settings_ it was set up
  // under.
  TPrivateSettings settings_;
  TBoxRecordingHost* host_ = nullptr;
  std::unique_ptr<TProgramWindows> windows_;
};

TEST_F(CheckLabelWindowTest, ListsFindingsAndDoubleClickSelectsTheElement) {
  Open(kLabel);
  // Element 2 is selected first so the test can show that the double click replaces the selection
  // rather than adding to it.
  main().Editor().Template.Elements.Items(2).Selected = true;
  QAction* action = main().findChild<QAction*>("CheckLabel1");
  ASSERT_NE(action, nullptr);
  action->trigger();

  auto* dialog = main().findChild<TfCheckLabel*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  ASSERT_EQ(dialog->lvFindings->topLevelItemCount(), 1);
  QTreeWidgetItem* row = dialog->lvFindings->topLevelItem(0);
  // The line of the text the designer stores (and the "Edit" tab shows): the header is
  // written whole, six lines, so the second text is on line 8.
  EXPECT_EQ(row->text(0), "8");
  EXPECT_TRUE(row->text(1).contains("past the print width")) << row->text(1).toStdString();
  EXPECT_TRUE(dialog->lSummary->text().contains("1 finding"));

  DoubleClick(dialog->lvFindings, 0);
  EXPECT_TRUE(Selected(1));
  EXPECT_FALSE(Selected(0));
  EXPECT_FALSE(Selected(2)) << "the selection before is replaced";
  EXPECT_TRUE(main().StatusText(1).contains("Line 8")) << main().StatusText(1).toStdString();
  EXPECT_TRUE(host_->boxes.empty());
}

TEST_F(CheckLabelWindowTest, OverlapWarningsCanBeSwitchedOffForOneLabel) {
  // The counter's symbol is short as a reference and about 320 dots wide once filled.
  const std::string overlapping =
      "FS\"OVL\"\r\nC00,08,R0,+1,\"Serial\"\r\nQ300,40\r\n"
      "B16,100,0,3C,2,5,60,B,\"\"C00\"\"\r\nA260,120,0,2,1,1,N,\"Note\"\r\nFE\r\n";
  Open(overlapping);
  main().findChild<QAction*>("CheckLabel1")->trigger();
  auto* dialog = main().findChild<TfCheckLabel*>();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->cbOverlaps->isChecked());
  ASSERT_EQ(dialog->lvFindings->topLevelItemCount(), 1);
  EXPECT_TRUE(dialog->lvFindings->topLevelItem(0)->text(1).startsWith("Warning: Once its fields"))
      << dialog->lvFindings->topLevelItem(0)->text(1).toStdString();

  // No button is needed: the finding disappears as soon as the box is cleared.
  dialog->cbOverlaps->setChecked(false);  // checks again at once
  EXPECT_EQ(dialog->lvFindings->topLevelItemCount(), 0);
  // Remembered for this label, not for others.
  main().findChild<QAction*>("CheckLabel1")->trigger();
  // Triggering the check again reuses the same dialog, which keeps the box unchecked for this
  // label.
  EXPECT_FALSE(dialog->cbOverlaps->isChecked());
  EXPECT_EQ(dialog->lvFindings->topLevelItemCount(), 0);
  std::string other = overlapping;
  // Changing the label's FS name from OVL to OTHER makes it another label, for which overlap
  // warnings start switched on again.
  other.replace(other.find("OVL"), 3, "OTHER");
  Open(other);
  main().findChild<QAction*>("CheckLabel1")->trigger();
  EXPECT_TRUE(dialog->cbOverlaps->isChecked());
  EXPECT_EQ(dialog->lvFindings->topLevelItemCount(), 1);
}

TEST_F(CheckLabelWindowTest, TheEditTextIsCarriedIntoTheDrawingAndChecked) {
  Open(kLabel);
  main().PageControl1->setCurrentWidget(main().tsEditor);
  // The new text drops the wide text, so checking from the Edit tab carries it into the drawing
  // and finds nothing.
  main().mEdit->setPlainText("FS\"CHK\"\nQ400,40\nA16,16,0,1,1,1,N,\"FITS\"\nFE\n");
  TfCheckLabel* dialog = CheckLabelOf(main());
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(main().EditTabActive());
  EXPECT_EQ(dialog->lvFindings->topLevelItemCount(), 0);
  EXPECT_TRUE(dialog->lSummary->text().contains("Nothing on this label would print wrong"));

  // A text that does not read stays on "Edit" with its error and is not checked.
  main().PageControl1->setCurrentWidget(main().tsEditor);
  // The y coordinate x does not read, so one message box is expected and no dialog is returned.
  main().mEdit->setPlainText("FS\"CHK\"\nA16,x,0,1,1,1,N,\"BAD\"\nFE\n");
  EXPECT_EQ(CheckLabelOf(main()), nullptr);
  EXPECT_TRUE(main().EditTabActive());
  EXPECT_EQ(host_->boxes.size(), 1u);
}

TEST_F(CheckLabelWindowTest, AChangedLabelIsCheckedAgainInsteadOfSelectingAnotherElement) {
  Open(kLabel);
  TfCheckLabel* dialog = CheckLabelOf(main());
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(dialog->lvFindings->topLevelItemCount(), 1);
  // Deleting the first text shifts the wide text from index 1 to 0, so the listed finding now
  // names a stale index.
  main().Editor().Template.Elements.Delete(0);  // the finding's element is now index 0

  DoubleClick(dialog->lvFindings, 0);
  // The first double click notices the change and checks again instead of selecting. The second,
  // on the fresh finding, selects element 0.
  EXPECT_FALSE(Selected(0));
  ASSERT_EQ(dialog->lvFindings->topLevelItemCount(), 1);
  EXPECT_EQ(dialog->Findings()[0].Element, 0);
  EXPECT_TRUE(main().StatusText(1).contains("checked again"));
  DoubleClick(dialog->lvFindings, 0);
  EXPECT_TRUE(Selected(0));
}

class CheckLabelPrinterTest : public CheckLabelWindowTest {
 protected:
  // The attached printer is built before the windows and, in TearDown, released after them.
  void SetUp() override {
    TVirtualPrinterOptions options;
    options.store_dir = settings_.Dir() + "/store";
    attached_.emplace(options);
    CheckLabelWindowTest::SetUp();
  }
  void TearDown() override {
    windows_.reset();
    attached_.reset();
  }
  std::optional<testing::TAttachedPrinter> attached_;
};

TEST_F(CheckLabelPrinterTest, GraphicsAreLookedUpInThePrinterOnRequest) {
  {
    // A link of its own stores LOGO in the printer and is gone at the end of the block, before the
    // label is opened.
    TCPrinter link(TCPrinter::TSettingsMode::Transient);
    link.DevicePath = attached_->Printer().DevicePath();
    UploadGraphic(link, "LOGO", testing::OneBitPcx(testing::NoisePicture(16, 8, 5)), 0);
  }
  Open("FS\"IMG\"\r\nQ400,40\r\nGG16,16,\"LOGO\"\r\nGG16,100,\"SEAL\"\r\nFE\r\n");
  TfCheckLabel* dialog = CheckLabelOf(main());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->lvFindings->topLevelItemCount(), 0) << "no printer asked yet";
  EXPECT_TRUE(dialog->lSummary->text().contains("not looked up"));

  // The printer is asked only when this button is clicked.
  dialog->bPrinter->click();
  ASSERT_EQ(dialog->lvFindings->topLevelItemCount(), 1);
  EXPECT_EQ(dialog->lvFindings->topLevelItem(0)->text(0), "8");
  EXPECT_TRUE(dialog->lvFindings->topLevelItem(0)->text(1).contains("\"SEAL\" is not stored"));
  EXPECT_TRUE(dialog->lSummary->text().contains("were looked up in the printer"));
  EXPECT_TRUE(dialog->bPrinter->isEnabled()) << "enabled again once the job is over";
  EXPECT_TRUE(host_->boxes.empty());
}

}  // namespace
}  // namespace tessera
