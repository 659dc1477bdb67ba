// The main window's template and printer commands end to end: the real window, its
// dialogs and the virtual printer over a pseudo-terminal.

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "app/Application.h"
#include "commands/PrinterCommands.h"
#include "commands/TemplateText.h"
#include "dialogs/PrintDialog.h"
#include "dialogs/ValueDialog.h"
#include "emulator/VirtualPrinter.h"
#include "link/CPrinter.h"
#include "link/Inventory.h"
#include "platform/PngFile.h"
#include "qtsupport/Cp1251.h"
#include "support/AttachedPrinter.h"

namespace tessera {
namespace {

using testing::TBoxRecordingHost;
using testing::TPrivateSettings;

// Answers the modal dialogs that open while it lives, the way a user would: the print
// dialog with the counts given, the value dialog with the next value.
class TDialogAnswers {
 public:
  // The 20 ms repeating timer fires inside the event loop of whatever modal dialog is open, so a
  // dialog opened by a triggered action is answered without the test returning first; the timer
  // stops when this object goes out of scope.
  TDialogAnswers(int copies, int duplicates, std::vector<std::string> values)
      : copies_(copies), duplicates_(duplicates), values_(std::move(values)) {
    // The lambda holds `this`; timer_ is a member and dies with the object, so it never calls into
    // a destroyed TDialogAnswers.
    QObject::connect(&timer_, &QTimer::timeout, [this] { Answer(); });
    timer_.start(20);
  }

  // One entry per value dialog answered, in order; its size also picks the next value to type.
  std::vector<QString> prompts;  // what each value dialog showed
  // Lets a test check that the print dialog opened exactly once.
  int print_dialogs = 0;

 private:
  // Runs on every tick; while no modal of either type is active it does nothing, so ticks between
  // dialogs are harmless.
  void Answer() {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* print = qobject_cast<TfPrint*>(modal)) {
      ++print_dialogs;
      // seCC takes the copies and seDC the duplicates given to the constructor; the BitBtn2 click
      // then closes the dialog with those counts.
      print->seCC->setValue(copies_);
      print->seDC->setValue(duplicates_);
      print->BitBtn2->click();
    } else if (auto* value = qobject_cast<TfrmValueOf*>(modal)) {
      prompts.push_back(value->lbVarName->toPlainText());
      // The prompt is pushed first, so `next` is this dialog's zero-based index: the first dialog
      // gets values_[0], the second values_[1]; once the list runs out the field is left empty.
      const size_t next = prompts.size() - 1;
      value->edValueOf->setText(next < values_.size() ? FromCp1251(values_[next]) : QString());
      value->Button1->click();
    }
  }

  int copies_, duplicates_;
  std::vector<std::string> values_;
  QTimer timer_;
};

// A form that declares counter C00 and prints it as text; the print test relies on its value
// changing from one set to the next.
const std::vector<std::string> kCounterLabel = {
    "FS\"CNT\"", "C00,04,R0,+1,\"Count\"", "D9", "I1", "ZT", "Q120,24",
    "R0,0",      "A16,16,0,3,1,1,N,C00",   "FE"};
// Two text elements under the name "Untitled", stored under another name and read back in the
// round-trip test.
const std::vector<std::string> kTwoTexts = {"FS\"Untitled\"",
                                            "D9",
                                            "I1",
                                            "ZT",
                                            "Q560,40",
                                            "R0,0",
                                            "A16,16,0,2,1,1,N,\"FIRST\"",
                                            "A16,56,0,3,1,1,N,\"SECOND\"",
                                            "FE"};
// A form with variable V00 labelled "Name", so printing the stored form must ask for its value.
const std::vector<std::string> kVariableLabel = {
    "FS\"VARS\"", "V00,10,N ,\"Name\"",   "D9", "I1", "ZT", "Q120,24",
    "R0,0",       "A16,16,0,3,1,1,N,V00", "FE"};

class CommandsWindowTest : public ::testing::Test {
 protected:
  // The virtual printer keeps its store and its printed labels under this test's private folder,
  // so each test starts with no stored forms and no printed files, and it is attached before the
  // windows are built.
  void SetUp() override {
    TVirtualPrinterOptions options;
    options.store_dir = settings_.Dir() + "/store";
    options.output_dir = settings_.Dir() + "/labels";
    options.dip = "10000000";
    attached_.emplace(options);
    auto host = std::make_unique<TBoxRecordingHost>();
    // Non-owning: ownership moves into TProgramWindows on the next line, so host_ is valid only
    // while windows_ lives.
    host_ = host.get();
    windows_ = std::make_unique<TProgramWindows>(std::move(host));
  }
  // Windows go first, then the printer, the reverse of SetUp, so the window never outlives the
  // printer it talks to.
  void TearDown() override {
    windows_.reset();
    attached_.reset();
  }

  TfMain& main() { return windows_->fMain(); }

  // Loads the lines into the editor, repaints, and puts the FS name into the name field as opening
  // a file would; a save then uses that name unless the test changes the field.
  void Draw(const std::vector<std::string>& lines) {
    ReadTemplateInto(main().Editor().Template, JoinTemplateLines(lines));
    main().Editor().Paint();
    main().eTName->setText(FromCp1251(main().Editor().GetFormName()));
  }

  // aGetInfo refreshes the tree from the printer; the first child whose first column matches
  // exactly is made current, and null means the printer does not list the form.
  QTreeWidgetItem* Select(const QString& form) {
    main().aGetInfo->trigger();
    for (int i = 0; i < main().TemplatesNode->childCount(); ++i) {
      QTreeWidgetItem* node = main().TemplatesNode->child(i);
      if (node->text(0) != form) continue;
      main().TreeView1->setCurrentItem(node);
      return node;
    }
    return nullptr;
  }

  // Reads the printer's inventory over a separate transient link to the same device, so the check
  // sees what the printer holds rather than what the window shows.
  std::vector<std::string> StoredForms() {
    TCPrinter link(TCPrinter::TSettingsMode::Transient);
    link.DevicePath = attached_->Printer().DevicePath();
    std::vector<std::string> names;
    for (const auto& form : ReadPrinterInventory(link).Forms) names.push_back(form.Name);
    return names;
  }

  TPrivateSettings settings_;
  std::optional<testing::TAttachedPrinter> attached_;
  TBoxRecordingHost* host_ = nullptr;
  std::unique_ptr<TProgramWindows> windows_;
};

// Store, clear, select and load: the loaded template must equal the stored one and the graphic
// editor tab must be shown.
TEST_F(CommandsWindowTest, StoresTheDrawingAndLoadsItBackFromTheTree) {
  Draw(kTwoTexts);
  main().eTName->setText("TWO");
  main().aSaveToPrinter->trigger();
  EXPECT_EQ(main().StatusText(1), "Saved to printer.");
  const std::string stored = TemplateText(main().Editor().Template);

  // Starting a new template asks for confirmation; Yes lets it clear the drawing so the load has
  // something to restore.
  host_->answer = TConfirmResult::Yes;
  main().aNewTemplate->trigger();
  ASSERT_EQ(main().Editor().Template.Elements.Count(), 0);
  ASSERT_NE(Select("TWO"), nullptr);
  main().aLoadFromPrinter->trigger();

  EXPECT_EQ(main().eTName->text(), "TWO");
  EXPECT_EQ(TemplateText(main().Editor().Template), stored);
  EXPECT_EQ(main().PageControl1->currentWidget(), main().tsGEditor);
}

// An empty name gives exactly one message box and leaves the printer's store empty.
TEST_F(CommandsWindowTest, AnEmptyNameIsRefusedAndNothingIsStored) {
  Draw(kCounterLabel);
  main().eTName->setText("");
  main().aSaveToPrinter->trigger();
  ASSERT_EQ(host_->boxes.size(), 1u);
  EXPECT_EQ(host_->boxes[0].text, "Blanc template name is not valid");
  EXPECT_TRUE(StoredForms().empty());
}

TEST_F(CommandsWindowTest, AStoreThatCannotReachThePrinterIsReportedAsFailed) {
  Draw(kCounterLabel);
  // Points the shared printer link at a path in the empty private folder, so opening the device
  // fails.
  CPrinter().DevicePath = settings_.Dir() + "/no-printer";
  main().aSaveToPrinter->trigger();
  ASSERT_EQ(host_->boxes.size(), 1u);
  EXPECT_TRUE(host_->boxes[0].text.contains("Error opening")) << host_->boxes[0].text.toStdString();
  EXPECT_EQ(main().StatusText(1), "Saving to printer failed.");
}

// Three copies with two duplicates each gives 3 × 2 = 6 labels; printed[0] and [1] are the same
// set, [2] has the next counter value.
TEST_F(CommandsWindowTest, PrintsThroughThePrintDialogWithCopiesAndDuplicates) {
  Draw(kCounterLabel);
  TDialogAnswers answers(3, 2, {"1"});
  main().aPrint->trigger();

  EXPECT_EQ(answers.print_dialogs, 1);
  EXPECT_EQ(main().StatusText(1), "Printed.");
  const std::vector<std::string> printed = attached_->Printer().PrintedFiles();
  ASSERT_EQ(printed.size(), 6u);
  // Each set twice; the counter steps from set to set.
  EXPECT_TRUE(LoadPng(printed[0]) == LoadPng(printed[1]));
  EXPECT_FALSE(LoadPng(printed[1]) == LoadPng(printed[2]));
  EXPECT_FALSE(LoadPng(printed[3]) == LoadPng(printed[4]));
}

// The stored form is printed from the tree; the value dialog shows the variable's label and takes
// "ADA".
TEST_F(CommandsWindowTest, PrintsAStoredFormWithTheValueTypedInTheValueDialog) {
  Draw(kVariableLabel);
  main().aSaveToPrinter->trigger();
  ASSERT_NE(Select("VARS"), nullptr);
  TDialogAnswers answers(1, 1, {"ADA"});

  main().aPPrint->trigger();

  ASSERT_EQ(answers.prompts.size(), 1u);
  EXPECT_TRUE(answers.prompts[0].startsWith("&Set value of variable ["));
  EXPECT_TRUE(answers.prompts[0].contains("Name")) << answers.prompts[0].toStdString();
  EXPECT_EQ(attached_->Printer().PrintedFiles().size(), 1u);
  EXPECT_EQ(main().StatusText(1), "Printed.");
}

// With the text tab shown, printing reads the memo rather than the drawing, so a fault only in the
// memo must stop the print.
TEST_F(CommandsWindowTest, PrintTakesTheEditTextWhenEditIsShown) {
  Draw(kCounterLabel);
  main().PageControl1->setCurrentWidget(main().tsEditor);
  // The drawing reads fine; only the text typed in "Edit" has a bad label length.
  QString text = main().mEdit->toPlainText();
  // The letter O replaces a zero in the Q line, the sixth line of kCounterLabel (FS, C00, D9, I1,
  // ZT, Q), which the message must name.
  text.replace("Q120,24", "Q12O,24");
  main().mEdit->setPlainText(text);
  // Replaces the print dialog with fixed counts of one and one, so no modal dialog opens.
  main().AskPrintCounts = [] { return std::optional<TPrintCounts>({1, 1}); };

  main().aPrint->trigger();

  ASSERT_EQ(host_->boxes.size(), 1u);
  EXPECT_TRUE(host_->boxes[0].text.contains("Line 6 of the template does not read"))
      << host_->boxes[0].text.toStdString();
  EXPECT_TRUE(attached_->Printer().PrintedFiles().empty());
}

}  // namespace
}  // namespace tessera
