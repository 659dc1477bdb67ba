// The main window's Print leads to printing from a data file: "Data file..." in the print
// dialog opens the data file dialog for the template being edited, with the dialog's counts.

#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "GuiTestSupport.h"
#include "app/Application.h"
#include "commands/TemplateText.h"
#include "dialogs/BatchPrintDialog.h"
#include "dialogs/PrintDialog.h"
#include "emulator/VirtualPrinter.h"
#include "link/CPrinter.h"

namespace tessera {
namespace {

using testing::TBoxRecordingHost;
using testing::TPrivateSettings;

TEST(BatchPrintWiring, DataFileFromThePrintDialogPrintsTheRowsWithItsCounts) {
  TPrivateSettings settings;
  TVirtualPrinterOptions options;
  options.output_dir = settings.Dir() + "/labels";
  options.dip = "10000000";
  TVirtualPrinter printer(options);
  printer.Start();
  TProgramPrinter program_printer;
  CPrinter().DevicePath = printer.DevicePath();
  auto host = std::make_unique<TBoxRecordingHost>();
  TBoxRecordingHost* boxes = host.get();
  TProgramWindows windows(std::move(host));
  TfMain& main = windows.fMain();
  ReadTemplateInto(main.Editor().Template,
                   "FS\"ITEM\"\r\nV00,10,N ,\"Article\"\r\nQ120,24\r\n"
                   "A10,10,0,2,1,1,N,\"ART \"V00\"\"\r\nFE\r\n");
  const std::string csv = settings.Dir() + "/rows.csv";
  std::ofstream(csv) << "Article\nBOLT-8\nNUT-8\nPIN\n";

  // Answers the dialogs as a user would: two copies, then "Data file...", then the file,
  // the first two rows, and Close.
  int batch_dialogs = 0;
  QTimer answers;
  QObject::connect(&answers, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* print = qobject_cast<TfPrint*>(modal)) {
      print->seCC->setValue(2);
      print->bData->click();
    } else if (auto* batch = qobject_cast<TfBatchPrint*>(modal)) {
      ++batch_dialogs;
      ASSERT_TRUE(batch->LoadDataFile(QString::fromStdString(csv)));
      EXPECT_EQ(batch->PrintRows({0, 1}), 4u);
      batch->bClose->click();
    }
  });
  answers.start(20);
  main.aPrint->trigger();
  // The data file dialog opens once the print command has ended.
  for (int i = 0; i < 200 && batch_dialogs == 0; ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  answers.stop();
  EXPECT_EQ(batch_dialogs, 1);
  EXPECT_EQ(printer.PrintedFiles().size(), 4u);
  EXPECT_TRUE(boxes->boxes.empty());
  printer.Stop();
}

}  // namespace
}  // namespace tessera
