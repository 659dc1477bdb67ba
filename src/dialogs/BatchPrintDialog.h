#pragma once
// "Print from a data file": one label per row of a CSV file. The rows are shown in a table,
// each variable and counter of the template takes its value from the column chosen for it,
// the label of the selected row is previewed as the printer prints it, and all or the
// selected rows are printed with progress and Cancel.

#include <QDialog>
#include <QImage>
#include <QString>

#include <cstddef>
#include <string>
#include <vector>

#include "commands/BatchPrint.h"
#include "commands/CsvReader.h"
#include "commands/PrinterCommands.h"
#include "model/Template.h"

class QCheckBox;
class QComboBox;
class QSpinBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace tessera {

class TfBatchPrint : public QDialog {
  Q_OBJECT

 public:
  TfBatchPrint(const TTemplate& label, TPrintCounts counts, QWidget* parent = nullptr);

  // Reads the file into the table. False when it cannot be read; the reason is in the
  // status line and the table is left empty.
  bool LoadDataFile(const QString& path);
  // Prints the given table rows (0-based, in this order) through the program's printer
  // link. Every row is checked first; a bad row stops the job before anything is sent,
  // unless "Skip bad rows" is ticked. Returns the labels printed.
  size_t PrintRows(const std::vector<int>& rows);

  // The label of the selected row as the printer prints it; null when there is none.
  const QImage& Preview() const { return preview_; }
  // The mapping as chosen: column -> variable or counter.
  TColumnMap Mapping() const;
  // Mapping, counter starts, first row and copies as the dialog has them.
  TBatchSettings Settings() const;

  // Where each counter of a form went on to after its last batch (the settings store).
  static const char* const kCounterKey;

  QPushButton* bData;                 // "Data file..."
  QComboBox* cbEncoding;              // UTF-8 or Windows-1251
  QLabel* lFile;                      // the file's name
  QTableWidget* tRows;                // the data rows
  std::vector<QComboBox*> cbColumns;  // the column of each variable, then each counter
  QLabel* lPreview;                   // the picture of the selected row's label
  QCheckBox* cbSkipBad;               // leave out rows that cannot print
  std::vector<QSpinBox*> sbStarts;    // each counter's value on the file's first label
  QSpinBox* sbFromRow;                // the first data row to print
  QPushButton* bResume;               // "Resume from row N" after a stop
  QPushButton* bPrintAll;
  QPushButton* bPrintSelected;
  QPushButton* bCancel;  // stops after the label being printed
  QPushButton* bClose;
  QProgressBar* pbProgress;
  QLabel* lStatus;

 protected:
  void reject() override;

 private:
  void ChooseFile();
  void UpdatePreview();
  void UpdateButtons();
  void ShowStatus(const QString& text);
  // Remembers each counter's next value, so the next batch of the form proposes it.
  void RememberCounters(const TBatchPlan& plan, const TBatchResult& result);

  TTemplate label_;
  TPrintCounts counts_;
  TCsvTable table_;
  QString path_;
  std::vector<std::string> targets_;  // variable and counter names, as the combos list them
  QImage preview_;
  bool printing_ = false;
  size_t resume_row_ = 0;  // 0: nothing to resume
};

// Opens the dialog for the template (modal) with the counts of the print dialog.
void ShowBatchPrintDialog(const TTemplate& label, TPrintCounts counts, QWidget* parent);

}  // namespace tessera
