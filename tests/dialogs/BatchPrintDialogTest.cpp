// Printing from a data file in the designer: the rows in the table, the column of each
// variable, the preview of the selected row, and printing rows to the virtual printer with
// progress and Cancel.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <memory>

#include "DialogFixture.h"
#include "dialogs/BatchPrintDialog.h"
#include "dialogs/PrintDialog.h"
#include "emulator/VirtualPrinter.h"
#include "link/CPrinter.h"
#include "platform/PngFile.h"

namespace tessera {
namespace {

using testing::DialogTest;

const std::string kLabel =
    "FS\"ITEM\"\r\nV00,10,N ,\"Article\"\r\nV01,04,R0,\"Qty\"\r\nQ120,24\r\n"
    "A10,10,0,2,1,1,N,\"ART \"V00\"\"\r\nA10,50,0,2,1,1,N,\"QTY \"V01\"\"\r\nFE\r\n";

// Wraps the bitmap's pixels as 32-bit RGB with the bitmap's own row stride; copy() gives the image
// its own pixels, so it outlives the bitmap and compares by content with the previews.
QImage View(const TBitmap& bitmap) {
  return QImage(reinterpret_cast<const uchar*>(bitmap.Data()), bitmap.Width(), bitmap.Height(),
                bitmap.BytesPerLine(), QImage::Format_RGB32)
      .copy();
}

// Each test gets its own virtual printer writing PNGs under the test folder, and the shared
// CPrinter link is pointed at it so the dialog's prints land there.
class BatchPrintDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    TVirtualPrinterOptions options;
    options.output_dir = Dir() + "/labels";
    options.dip = "10000000";  // the template's label length goes out, as the preview draws it
    options.speed = 115200;
    // The printer must be started before its DevicePath is handed to CPrinter below.
    printer_ = std::make_unique<TVirtualPrinter>(options);
    printer_->Start();
    program_printer_ = std::make_unique<TProgramPrinter>();
    CPrinter().DevicePath = printer_->DevicePath();
    CPrinter().Speed = 115200;
    label_.LoadFromText(kLabel);
  }
  void TearDown() override {
    // Torn down in reverse order of SetUp: the program printer goes before the virtual printer
    // stops.
    program_printer_.reset();
    printer_->Stop();
    DialogTest::TearDown();
  }

  // Every call overwrites the same rows.csv; binary mode keeps "\n" exactly as written, with no
  // line-end translation.
  QString WriteCsv(const std::string& text) {
    const std::string path = Dir() + "/rows.csv";
    std::ofstream(path, std::ios::binary) << text;
    return QString::fromStdString(path);
  }

  // The preview follows the table's selection, so selecting the row is what chooses the row
  // Preview draws.
  QImage PreviewOf(TfBatchPrint& dialog, int row) {
    dialog.tRows->selectRow(row);
    return dialog.Preview();
  }

  std::unique_ptr<TVirtualPrinter> printer_;
  std::unique_ptr<TProgramPrinter> program_printer_;
  TTemplate label_;
};

TEST_F(BatchPrintDialogTest, RowsColumnsAndThePreviewOfTheSelectedRow) {
  TfBatchPrint dialog(label_, {1, 1});
  // The column choosers exist before any file is loaded: one per template variable, Article and
  // Qty.
  ASSERT_EQ(dialog.cbColumns.size(), 2u);
  ASSERT_TRUE(dialog.LoadDataFile(WriteCsv("Article,Count\nBOLT-8,12\nNUT-8,7\n")));
  EXPECT_EQ(dialog.tRows->rowCount(), 2);
  EXPECT_EQ(dialog.tRows->columnCount(), 2);
  EXPECT_EQ(dialog.tRows->item(1, 0)->text(), "NUT-8");
  // Same name: chosen at once; no column of the name: none until the user picks one.
  EXPECT_EQ(dialog.cbColumns[0]->currentText(), "Article");
  // The file has Count but no Qty column, so Qty stays unmapped and the preview below is null,
  // with a label naming the unmapped variable.
  EXPECT_EQ(dialog.cbColumns[1]->currentText(), "(no column)");
  EXPECT_TRUE(dialog.Preview().isNull());
  EXPECT_TRUE(dialog.lPreview->text().contains("Qty")) << dialog.lPreview->text().toStdString();

  dialog.cbColumns[1]->setCurrentText("Count");
  ASSERT_EQ(dialog.Mapping().size(), 2u);
  // Each Mapping entry pairs a file column with the template variable it fills: ("Count", "Qty").
  EXPECT_EQ(dialog.Mapping()[1], std::make_pair(std::string("Count"), std::string("Qty")));
  const QImage first = PreviewOf(dialog, 0);
  const QImage second = PreviewOf(dialog, 1);
  ASSERT_FALSE(first.isNull());
  // The preview is 384 dots wide and 120 high, the same 120 as the template's Q120.
  EXPECT_EQ(first.width(), 384);
  EXPECT_EQ(first.height(), 120);
  EXPECT_NE(first, second);
  EXPECT_EQ(PreviewOf(dialog, 0), first);  // the same row draws the same label
}

TEST_F(BatchPrintDialogTest, PrintsTheChosenRowsAsPreviewed) {
  TfBatchPrint dialog(label_, {1, 1});
  ASSERT_TRUE(
      dialog.LoadDataFile(WriteCsv("Article,Qty\nBOLT-8,12\nNUT-8,7\nPIN,1\nWASHER,150\n")));
  std::vector<QImage> previews;
  // Previews are taken before printing so that each printed PNG, in print order, can be compared
  // with the preview of its row.
  for (int row : {0, 1, 3}) previews.push_back(PreviewOf(dialog, row));

  // PrintRows takes zero-based row indices and returns how many labels went out.
  EXPECT_EQ(dialog.PrintRows({0, 1, 3}), 3u);
  const std::vector<std::string> printed = printer_->PrintedFiles();
  ASSERT_EQ(printed.size(), 3u);
  for (size_t i = 0; i < printed.size(); ++i) {
    EXPECT_EQ(View(LoadPng(printed[i])), previews[i]) << "label " << i;
  }
  EXPECT_EQ(dialog.pbProgress->value(), 3);
  // The status counts rows from one and joins neighbours into a range: indices {0, 1, 3} become
  // "rows 1–2, 4".
  EXPECT_TRUE(dialog.lStatus->text().startsWith("Printed 3 label(s): rows 1\u20132, 4 printed"))
      << dialog.lStatus->text().toStdString();
  EXPECT_TRUE(host_.errors.empty());
  // Once printing ends, Print all is enabled again and Cancel is disabled.
  EXPECT_TRUE(dialog.bPrintAll->isEnabled());
  EXPECT_FALSE(dialog.bCancel->isEnabled());
}

TEST_F(BatchPrintDialogTest, ABadRowStopsThePrintBeforeAnyLabelUnlessSkipped) {
  TfBatchPrint dialog(label_, {1, 1});
  // TOO-LONG-NAME (13 characters) is meant not to fit Article, so the row at index 1 is bad.
  ASSERT_TRUE(dialog.LoadDataFile(WriteCsv("Article,Qty\nBOLT-8,12\nTOO-LONG-NAME,1\nPIN,1\n")));
  EXPECT_TRUE(PreviewOf(dialog, 1).isNull());
  EXPECT_TRUE(dialog.lPreview->text().contains("cannot print"));

  // Every chosen row is checked before any label goes out, so one bad row means zero labels, not a
  // partial batch.
  EXPECT_EQ(dialog.PrintRows({0, 1, 2}), 0u);
  EXPECT_TRUE(printer_->PrintedFiles().empty());
  ASSERT_EQ(host_.errors.size(), 1u);
  EXPECT_NE(host_.errors[0].find("row 2 (line 3)"), std::string::npos) << host_.errors[0];

  // A bad row that is not chosen is no obstacle, and skipping leaves out only the bad one.
  EXPECT_EQ(dialog.PrintRows({2}), 1u);
  // With skipping on, rows 0 and 2 print, which makes 1 + 2 = 3 files in all.
  dialog.cbSkipBad->setChecked(true);
  EXPECT_EQ(dialog.PrintRows({0, 1, 2}), 2u);
  EXPECT_EQ(printer_->PrintedFiles().size(), 3u);
  EXPECT_TRUE(dialog.lStatus->text().contains("1 bad row(s) skipped"));
}

TEST_F(BatchPrintDialogTest, CancelStopsAfterTheLabelBeingPrinted) {
  TfBatchPrint dialog(label_, {1, 1});
  ASSERT_TRUE(dialog.LoadDataFile(WriteCsv("Article,Qty\nA,1\nB,2\nC,3\nD,4\n")));
  // Pressed as soon as the dialog handles events, which it does after each label.
  QTimer::singleShot(0, dialog.bCancel, [&] {
    EXPECT_TRUE(dialog.bCancel->isEnabled());
    EXPECT_FALSE(dialog.bPrintAll->isEnabled());
    dialog.bCancel->click();
  });
  dialog.bPrintAll->click();
  // Only row A was printed before the cancel took effect.
  EXPECT_EQ(printer_->PrintedFiles().size(), 1u);
  EXPECT_TRUE(dialog.lStatus->text().contains(
      "Printing stopped: row 1 printed; rows 2\u20134 not printed. Press \"Resume from row 2\""))
      << dialog.lStatus->text().toStdString();
  EXPECT_TRUE(host_.errors.empty());
  // Resuming prints the rest once each.
  ASSERT_TRUE(dialog.bResume->isVisibleTo(&dialog));
  EXPECT_EQ(dialog.bResume->text(), "Resume from row 2");
  dialog.bResume->click();
  // 1 file before the cancel plus rows 2–4 makes 4, with no row printed twice.
  EXPECT_EQ(printer_->PrintedFiles().size(), 4u);
  EXPECT_FALSE(dialog.bResume->isVisibleTo(&dialog));
}

TEST_F(BatchPrintDialogTest, ACounterStartsWhereTheFormsLastBatchLeftIt) {
  TTemplate label;
  label.LoadFromText(
      "FS\"SER\"\r\nV00,10,N ,\"Article\"\r\nC00,05,R0,+1,\"Serial\"\r\nQ120,24\r\n"
      "A10,10,0,2,1,1,N,V00\r\nA10,50,0,2,1,1,N,C00\r\nFE\r\n");
  {
    TfBatchPrint dialog(label, {1, 1});
    ASSERT_EQ(dialog.sbStarts.size(), 1u);
    EXPECT_EQ(dialog.sbStarts[0]->value(), 1);
    // Starting at 500, three rows use 500, 501 and 502, so the next value reported is 503.
    dialog.sbStarts[0]->setValue(500);
    ASSERT_TRUE(dialog.LoadDataFile(WriteCsv("Article\nA\nB\nC\n")));
    EXPECT_EQ(dialog.PrintRows({0, 1, 2}), 3u);
    EXPECT_TRUE(dialog.lStatus->text().contains("next counter value(s): Serial 503"))
        << dialog.lStatus->text().toStdString();
  }
  // The next batch of the same form proposes where this one ended.
  TfBatchPrint again(label, {1, 1});
  // A new dialog on the same template starts the counter at 503, not at 1.
  EXPECT_EQ(again.sbStarts[0]->value(), 503);
}

TEST_F(BatchPrintDialogTest, AFileThatDoesNotReadSaysWhere) {
  TfBatchPrint dialog(label_, {1, 1});
  EXPECT_FALSE(dialog.LoadDataFile(WriteCsv("Article,Qty\n\"BOLT,1\n")));
  EXPECT_EQ(dialog.tRows->rowCount(), 0);
  EXPECT_TRUE(dialog.lStatus->text().contains("line 2")) << dialog.lStatus->text().toStdString();
  EXPECT_FALSE(dialog.bPrintAll->isEnabled());
}

TEST_F(BatchPrintDialogTest, ThePrintDialogHandsItsCountsToTheDataFilePrint) {
  TfPrint dialog;
  dialog.seCC->setValue(3);
  dialog.seDC->setValue(2);
  // Choosing a data file leaves the request unconfirmed, so no ordinary print goes out; the copy
  // and duplicate counts are passed on through Counts() instead.
  dialog.bData->click();
  TPrintRequest request;
  dialog.FillRequest(request);
  EXPECT_FALSE(request.Confirmed);
  EXPECT_TRUE(dialog.DataFileChosen());
  EXPECT_EQ(dialog.Counts().Copies, 3);
  EXPECT_EQ(dialog.Counts().Duplicates, 2);
}

}  // namespace
}  // namespace tessera
