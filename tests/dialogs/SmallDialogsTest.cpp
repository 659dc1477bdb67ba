// The variable, value, print and date/time dialogs, driven without a modal loop: fill,
// set controls, press the button, read the result.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "DialogFixture.h"
#include "dialogs/DateTimeDialog.h"
#include "dialogs/PrintDialog.h"
#include "dialogs/ValueDialog.h"
#include "dialogs/VariableDialog.h"
#include "model/Variables.h"
#include "support/FixedTime.h"

namespace tessera {
namespace {

using testing::DialogTest;

// DialogTest supplies host_, which collects the errors the dialogs would have shown.
class SmallDialogsTest : public DialogTest {};

TEST_F(SmallDialogsTest, CounterWithAnUnknownAlignmentKeepsItWhenNoneIsChosen) {
  TCounter counter;
  counter.Name = "Lot";
  counter.Length = 5;
  counter.Align = 'C';
  counter.PadChar = '*';
  counter.Number = 7;
  counter.Step = -3;
  // The first argument picks counter mode, which shows Panel1 with the increment box.
  TfVariable dialog(true, counter);
  EXPECT_FALSE(dialog.Panel1->isHidden());
  EXPECT_EQ(dialog.eName->text(), "Lot");
  // C is not one of the list's letters, so nothing is selected, and OK with nothing selected keeps
  // C.
  EXPECT_EQ(dialog.cbAlign->currentIndex(), -1);
  EXPECT_EQ(dialog.seInc->value(), -3);
  dialog.seLength->setValue(12);
  dialog.seInc->setValue(9);
  dialog.BitBtn1->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(counter.Align, 'C');
  EXPECT_EQ(counter.Length, 12);
  EXPECT_EQ(counter.Step, 9);
  // PadChar and Number have no control in this dialog, so OK leaves them as they were.
  EXPECT_EQ(counter.PadChar, '*');  // never touched here
  EXPECT_EQ(counter.Number, 7);
}

TEST_F(SmallDialogsTest, AlignmentLettersMapBothWays) {
  const struct {
    char letter;
    int index;
  } cases[] = {{'N', 0}, {'R', 1}, {'L', 2}};
  for (const auto& c : cases) {
    TVariable variable;
    variable.Align = c.letter;
    TfVariable dialog(false, variable);
    EXPECT_EQ(dialog.cbAlign->currentIndex(), c.index) << c.letter;
    // Moves to the next item, wrapping from 2 back to 0; the stored letter must be the first
    // letter of the chosen item's text.
    dialog.cbAlign->setCurrentIndex((c.index + 1) % 3);
    dialog.BitBtn1->click();
    EXPECT_EQ(variable.Align, dialog.cbAlign->currentText().at(0).toLatin1());
  }
}

TEST_F(SmallDialogsTest, VariableModeHidesTheIncrementAndLeavesACountersStepAlone) {
  TCounter counter;
  counter.Step = 4;
  // Variable mode hides the increment panel, and OK then never writes Step, even after the box has
  // been changed.
  TfVariable dialog(false, counter);
  EXPECT_TRUE(dialog.Panel1->isHidden());
  dialog.seInc->setValue(-9);
  dialog.eName->setText("Batch");
  dialog.BitBtn1->click();
  EXPECT_EQ(counter.Step, 4);
  EXPECT_EQ(counter.Name, "Batch");
}

TEST_F(SmallDialogsTest, CancelLeavesTheItemAndAMissingItemShowsNothing) {
  TVariable variable;
  variable.Name = "Price";
  {
    TfVariable dialog(false, variable);
    dialog.eName->setText("Other");
    dialog.seLength->setValue(3);
    // BitBtn2 cancels: the dialog is rejected and the name and length keep their values.
    dialog.BitBtn2->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
  }
  EXPECT_EQ(variable.Name, "Price");
  // 8 is the length TVariable starts with.
  EXPECT_EQ(variable.Length, 8);
  // With no item to edit, EditVariable returns mrNone and opens no dialog.
  EXPECT_EQ(EditVariable(false, nullptr), mrNone);
}

TEST_F(SmallDialogsTest, NamesThatWouldBreakTheCommandLineAreRefused) {
  for (const QString& bad : {QString("Pri\"ce"), QString("Pri\tce")}) {
    TVariable variable;
    variable.Name = "Price";
    TfVariable dialog(false, variable);
    // The dialog is shown so that isVisible can show it staying open after the refusal.
    dialog.show();
    dialog.eName->setText(bad);
    dialog.BitBtn1->click();
    EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
    EXPECT_EQ(variable.Name, "Price");
    ASSERT_FALSE(host_.errors.empty());
    EXPECT_NE(host_.errors.back().find("variable name"), std::string::npos) << host_.errors.back();
  }
  // The first refusal names the double quote and the second the tab as code 9.
  EXPECT_NE(host_.errors[0].find("double quote"), std::string::npos);
  EXPECT_NE(host_.errors[1].find("code 9"), std::string::npos);
}

TEST_F(SmallDialogsTest, CyrillicNamesReachTheModelAsWindows1251) {
  TVariable variable;
  TfVariable dialog(false, variable);
  dialog.eName->setText(QString::fromUtf8("Цена"));
  dialog.BitBtn1->click();
  // The edit's Cyrillic text is stored as single-byte codes.
  EXPECT_EQ(variable.Name, "\xD6\xE5\xED\xE0");
}

TEST_F(SmallDialogsTest, ValuePromptShowsTheVariableCleanlyAndEscapeCancels) {
  // What the printer sends around the name stays out of the prompt.
  const struct {
    const char* answer;
    const char* shown;
  } prompts[] = {{"Price\xC0", "PriceА"},
                 {"?\r\nORDER?", "ORDER"},
                 {"\r\nLot number ?\r\n", "Lot number"},
                 {"?\r\n", ""}};
  for (const auto& p : prompts) {
    TfrmValueOf dialog(p.answer);
    EXPECT_EQ(dialog.lbVarName->toPlainText(),
              QString::fromUtf8("&Set value of variable [%1]").arg(QString::fromUtf8(p.shown)));
  }

  TfrmValueOf dialog("Price");
  // The value is empty before anything is typed.
  EXPECT_EQ(dialog.Value(), "");
  dialog.show();
  QTest::keyClicks(dialog.edValueOf, "12.50");
  // Escape rejects the dialog even after typing.
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);

  TfrmValueOf set("Price");
  set.show();
  QTest::keyClicks(set.edValueOf, "12.50");
  // Button1 accepts, and Value returns exactly what was typed.
  set.Button1->click();
  EXPECT_EQ(set.result(), QDialog::Accepted);
  EXPECT_EQ(set.Value(), "12.50");
}

TEST_F(SmallDialogsTest, PrintCountsReachTheRequestOnlyWhenConfirmed) {
  const struct {
    int copies, duplicates;
    bool print;
    TPrintRequest expected;
  } cases[] = {
      {1, 1, true, {true, 1, 1}},
      {3, 2, true, {true, 3, 2}},
      {500, 0, true, {true, 100, 1}},  // the boxes keep both counts within 1 to 100
      {3, 2, false, {false, 77, 88}},
  };
  for (const auto& c : cases) {
    TfPrint dialog;
    EXPECT_EQ(dialog.seCC->value(), 1);
    EXPECT_EQ(dialog.seDC->value(), 1);
    dialog.seCC->setValue(c.copies);
    dialog.seDC->setValue(c.duplicates);
    (c.print ? dialog.BitBtn2 : dialog.BitBtn1)->click();
    // The request starts with marker values, so any count the dialog does not write is easy to
    // see.
    TPrintRequest request{true, 77, 88};
    dialog.FillRequest(request);
    EXPECT_EQ(request.Confirmed, c.expected.Confirmed);
    EXPECT_EQ(request.Copies, c.expected.Copies);
    EXPECT_EQ(request.Duplicates, c.expected.Duplicates);
  }
}

TEST_F(SmallDialogsTest, DateTimeLinesFromTheFieldChoices) {
  const struct {
    bool time;
    // The separator is nullptr where the default separator is kept.
    int f1, f2, f3;  // -1 keeps the default selection
    const char* separator;
    const char* line;
  } cases[] = {
      {false, -1, -1, -1, nullptr, "TDDD-ME-Y2"},
      {true, -1, -1, -1, nullptr, "TTH-M-S"},
      {false, 2, 4, 5, ".", "TDY4.MN.DD"},
      {false, -1, -1, 0, "-", "TDDD-ME-"},
      {true, 3, 0, 1, "", "TTSH"},
  };
  for (const auto& c : cases) {
    TfDataTime dialog;
    if (c.time) dialog.rbTime->click();
    if (c.f1 >= 0) dialog.ComboBox1->setCurrentIndex(c.f1);
    if (c.f2 >= 0) dialog.ComboBox2->setCurrentIndex(c.f2);
    if (c.f3 >= 0) dialog.ComboBox3->setCurrentIndex(c.f3);
    // The separator box is editable, so the separator is set as its edit text.
    if (c.separator) dialog.ComboBox4->setEditText(c.separator);
    dialog.BitBtn2->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.line;
    EXPECT_EQ(dialog.Command, c.line);
  }
  EXPECT_TRUE(host_.errors.empty());
}

TEST_F(SmallDialogsTest, DateTimeExampleFollowsEveryChange) {
  TfDataTime dialog;
  // A fixed clock keeps the example label the same on every run.
  dialog.SetExampleTime(testing::FixedCalendarTime());
  // Day, month in digits ("ME"), year: as the label will show it.
  EXPECT_EQ(dialog.ComboBox2->currentText(), "M with digits");
  EXPECT_EQ(dialog.lEx->text(), "07-12-26");
  dialog.ComboBox4->setEditText("/");
  // Changing the separator rebuilds the example at once.
  EXPECT_EQ(dialog.lEx->text(), "07/12/26");
  dialog.ComboBox2->setCurrentIndex(4);
  EXPECT_EQ(dialog.ComboBox2->currentText(), "M with chars");
  EXPECT_EQ(dialog.lEx->text(), "07/DEC/26");
  // Command follows every change without BitBtn2 being pressed.
  EXPECT_EQ(dialog.Command, "TDDD/MN/Y2");
  // Switching to time reloads the field lists with four items starting at Hour, and the example
  // and command follow.
  dialog.rbTime->click();
  EXPECT_EQ(dialog.ComboBox1->currentText(), "Hour");
  EXPECT_EQ(dialog.ComboBox1->count(), 4);
  EXPECT_EQ(dialog.lEx->text(), "00/15/30");
  EXPECT_EQ(dialog.Command, "TTH/M/S");
}

TEST_F(SmallDialogsTest, DateTimeFieldsMustBeUnique) {
  TfDataTime dialog;
  // Shown so that isVisible can show the dialog staying open after each refusal.
  dialog.show();
  dialog.ComboBox2->setCurrentIndex(0);
  dialog.ComboBox3->setCurrentIndex(0);
  // Two fields with the same choice are refused with one error, and the dialog is neither accepted
  // nor closed.
  dialog.BitBtn2->click();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  ASSERT_EQ(host_.errors.size(), 1u);
  EXPECT_EQ(host_.errors[0], "Each field must be unique");
  dialog.ComboBox1->setCurrentIndex(3);  // Field 1 equal to Field 2's old value
  dialog.ComboBox2->setCurrentIndex(3);
  dialog.ComboBox3->setCurrentIndex(5);
  // Field 1 and Field 2 are now the same, so this is refused again.
  dialog.BitBtn2->click();
  EXPECT_EQ(host_.errors.size(), 2u);
  dialog.ComboBox2->setCurrentIndex(1);
  // Once all three fields differ, OK closes the dialog and the command is built from the three
  // fields.
  dialog.BitBtn2->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.Command, "TDME-Y2-DD");
}

}  // namespace
}  // namespace tessera
