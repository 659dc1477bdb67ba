/*
 * Prints a stored template's labels, one per row of a CSV file. The constructor loads its own copy
 * of the template and builds one column combo per variable and then per counter, keeping cbColumns
 * and targets_ in step. It also builds start spin boxes seeded from the values remembered for the
 * form. LoadDataFile fills the grid and picks columns by name. Settings and Mapping turn the
 * controls into TBatchSettings for PlanBatch, which both UpdatePreview and PrintRows call.
 * PrintRows runs PrintBatch inside RunPrinterJob with printing_ set, then reports the outcome and
 * offers a resume row; only a complete batch stores the counters' next values.
 */
#include "dialogs/BatchPrintDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <ctime>
#include <exception>
#include <map>
#include <set>

#include "commands/TemplateText.h"
#include "link/CPrinter.h"
#include "model/PageSettings.h"
#include "model/Variables.h"
#include "platform/Errors.h"
#include "platform/Host.h"
#include "platform/SettingsStore.h"
#include "print/LabelRenderer.h"
#include "print/PrinterClock.h"
#include "print/PrinterStore.h"
#include "qtsupport/Cp1251.h"
#include "qtsupport/PrinterJob.h"

namespace tessera {

namespace {

// Always the first item of each column combo, so combo index i stands for table column i-1 and
// index 0 for none.
const char kNoColumn[] = "(no column)";

// The batch core speaks UTF-8 and the command line's options; the dialog says the same in
// its own controls.
QString InDialogWords(const std::string& core_text) {
  QString text = QString::fromStdString(core_text);
  // Drops a leading "--map NAME: " from the core's message, since the dialog has no --map; static,
  // so the pattern compiles once.
  static const QRegularExpression map_prefix("^--map [^:]*: ");
  text.remove(map_prefix);
  text.replace("give --map COLUMN=VARIABLE", "choose its column under \"Columns\"");
  text.replace("give --encoding windows-1251", "choose Windows-1251 under \"Encoding\"");
  return text;
}

// Message boxes take the program's one text rule: Windows-1251 bytes.
void ShowErrorBox(const QString& text) {
  Host().ShowError(ToCp1251(text));
}

QString Trimmed(const std::string& cp1251) {
  // Template names are Windows-1251 bytes; trimming lets LoadDataFile match a name like "Price "
  // to a header "Price".
  return FromCp1251(cp1251).trimmed();
}

QImage View(const TBitmap& bitmap) {
  if (bitmap.Empty()) return QImage();
  // QImage wraps the bitmap's buffer in place; copy() detaches it, so the returned image outlives
  // the bitmap.
  return QImage(reinterpret_cast<const uchar*>(bitmap.Data()), bitmap.Width(), bitmap.Height(),
                bitmap.BytesPerLine(), QImage::Format_RGB32)
      .copy();
}

// The label of one planned row as the printer prints it, drawn by the virtual printer's
// renderer from the very lines a print sends. Stored graphics live in the printer, not
// here, so their lines are left out of the picture.
QImage RenderRow(const TTemplate& label, const TBatchPlan& plan, size_t index) {
  const TBatchLabel batch(label, false);
  const std::map<int32_t, int64_t>& counters = plan.Rows[index].Counters;
  std::vector<std::string> lines;
  // Used unless one of the label's own TD or TT lines replaces them below.
  std::string date_format = "TDDD-ME-Y2", time_format = "TTH-M-S";
  for (const std::string& line : batch.Lines(plan.Rows[index], counters)) {
    // The trimmed text is used only for matching; the untrimmed line is what gets translated and
    // drawn.
    const std::string command = TrimControls(line);
    if (command == "N" || command.rfind("GG", 0) == 0) continue;
    if (command.rfind("TD", 0) == 0) date_format = command;
    if (command.rfind("TT", 0) == 0) time_format = command;
    // Translated into the printer's code page as a print would send it, so the renderer reads the
    // same bytes the printer would.
    lines.push_back(TCPrinter::Translate(line, batch.CodePage(), TCodePageDirection::ToPrinter));
  }
  TLabelFields now;
  // Date and time fields take the current clock through the label's own formats, so the preview
  // shows what would print now.
  const std::tm moment = TPrinterClock().Now();
  now.date = FormatDateTime(date_format, moment);
  now.time = FormatDateTime(time_format, moment);
  const TPrinterStore no_graphics("", 1);
  return View(TLabelRenderer(no_graphics).Render(lines, now));
}

// The settings key of a form's counters.
std::string CounterKeyOf(const TTemplate& label) {
  // One key per form name, so each form keeps its own counters.
  return std::string(TfBatchPrint::kCounterKey) + "\\" + label.Settings.Name;
}

}  // namespace

const char* const TfBatchPrint::kCounterKey = "Software\\NORVIK\\RUREREZERORO\\Counters";

TfBatchPrint::TfBatchPrint(const TTemplate& label, TPrintCounts counts, QWidget* parent)
    : QDialog(parent), counts_(counts) {
  setObjectName("fBatchPrint");
  setWindowTitle("Print from a data file");
  // The dialog works on its own template loaded from the caller's text.
  label_.LoadFromText(label.Text());

  bData = new QPushButton("&Data file...", this);
  bData->setObjectName("bData");
  cbEncoding = new QComboBox(this);
  cbEncoding->setObjectName("cbEncoding");
  cbEncoding->addItems({"UTF-8", "Windows-1251"});
  lFile = new QLabel("No data file chosen: a CSV file whose first line names the columns.", this);
  lFile->setObjectName("lFile");
  auto* encoding_label = new QLabel("&Encoding", this);
  encoding_label->setBuddy(cbEncoding);
  auto* file_row = new QHBoxLayout;
  file_row->addWidget(bData);
  file_row->addWidget(encoding_label);
  file_row->addWidget(cbEncoding);
  file_row->addWidget(lFile, 1);

  tRows = new QTableWidget(this);
  tRows->setObjectName("tRows");
  tRows->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tRows->setSelectionBehavior(QAbstractItemView::SelectRows);
  tRows->setSelectionMode(QAbstractItemView::ExtendedSelection);
  tRows->setMinimumSize(360, 200);

  // One column choice per variable, then per counter (a counter without one goes on).
  auto* mapping = new QGroupBox("&Columns", this);
  auto* mapping_form = new QFormLayout(mapping);
  const TVariableList& variables = label_.Settings.Variables;
  const TCounterList& counters = label_.Settings.Counters;
  // cbColumns and targets_ grow together, so index t means the same target in both; Mapping and
  // LoadDataFile rely on this.
  auto add_target = [&](const TVariable& item, bool counter) {
    auto* combo = new QComboBox(mapping);
    combo->setObjectName(QString("cbColumn%1").arg(cbColumns.size()));
    combo->addItem(kNoColumn);
    cbColumns.push_back(combo);
    targets_.push_back(item.Name);
    mapping_form->addRow(Trimmed(item.Name) + (counter ? " (counter)" : ""), combo);
    // Any change of column redraws the preview.
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { UpdatePreview(); });
  };
  for (int i = 0; i < variables.Count(); ++i) add_target(variables.Items(i), false);
  for (int i = 0; i < counters.Count(); ++i) add_target(counters.Items(i), true);
  if (cbColumns.empty())
    mapping_form->addRow(new QLabel("The template has no variables.", mapping));
  // A counter starts where the last batch of this form left it, unless the user says
  // otherwise: starting at 1 every time would repeat serial numbers.
  std::optional<TSettingsKey> remembered;
  try {
    // If opening throws, remembered stays empty and every counter is offered 1.
    remembered = TSettingsKey::Open(TSettingsRoot::User, CounterKeyOf(label_), false);
  } catch (const ETessera&) {
    // An unreadable store proposes 1; the user sees and can change it.
  }
  for (int i = 0; i < counters.Count(); ++i) {
    auto* start = new QSpinBox(mapping);
    start->setObjectName(QString("sbStart%1").arg(i));
    // Nearly the whole int32 range, since a counter's start may be any whole number.
    start->setRange(-2147483647, 2147483647);
    int32_t next = 1;
    if (remembered) remembered->ReadInteger(counters.Items(i).Name, next);
    start->setValue(next);
    start->setAccessibleName(Trimmed(counters.Items(i).Name) + " starts at");
    sbStarts.push_back(start);
    mapping_form->addRow(Trimmed(counters.Items(i).Name) + " starts at", start);
    // sbStarts follows the counter list's order; Settings and RememberCounters pair the two by
    // position.
    connect(start, &QSpinBox::valueChanged, this, [this] { UpdatePreview(); });
  }

  lPreview = new QLabel(this);
  lPreview->setObjectName("lPreview");
  lPreview->setAlignment(Qt::AlignCenter);
  lPreview->setWordWrap(true);
  auto* preview_scroll = new QScrollArea(this);
  preview_scroll->setWidget(lPreview);
  preview_scroll->setWidgetResizable(true);
  preview_scroll->setMinimumSize(400, 240);
  auto* preview_group = new QGroupBox("Label of the selected row", this);
  (new QVBoxLayout(preview_group))->addWidget(preview_scroll);

  cbSkipBad = new QCheckBox("&Skip rows that cannot print", this);
  cbSkipBad->setObjectName("cbSkipBad");
  sbFromRow = new QSpinBox(this);
  sbFromRow->setObjectName("sbFromRow");
  // Widened to the file's row count in LoadDataFile.
  sbFromRow->setRange(1, 1);
  sbFromRow->setAccessibleName("Start at row");
  auto* from_label = new QLabel("Start at &row", this);
  from_label->setBuddy(sbFromRow);
  auto* from_row = new QHBoxLayout;
  from_row->addWidget(from_label);
  from_row->addWidget(sbFromRow);
  from_row->addStretch(1);
  bResume = new QPushButton(this);
  bResume->setObjectName("bResume");
  // Shown only after a stopped or failed batch has left a row to resume from.
  bResume->setVisible(false);
  pbProgress = new QProgressBar(this);
  pbProgress->setObjectName("pbProgress");
  pbProgress->setValue(0);
  lStatus = new QLabel(this);
  lStatus->setObjectName("lStatus");
  lStatus->setWordWrap(true);

  bPrintAll = new QPushButton("Print &all rows", this);
  bPrintAll->setObjectName("bPrintAll");
  bPrintSelected = new QPushButton("Print s&elected rows", this);
  bPrintSelected->setObjectName("bPrintSelected");
  bCancel = new QPushButton("Cancel", this);
  bCancel->setObjectName("bCancel");
  bClose = new QPushButton("Close", this);
  bClose->setObjectName("bClose");

  connect(bData, &QPushButton::clicked, this, &TfBatchPrint::ChooseFile);
  // Re-reads the chosen file in the new encoding; before any file is chosen, nothing happens.
  connect(cbEncoding, &QComboBox::currentIndexChanged, this, [this] {
    if (!path_.isEmpty()) LoadDataFile(path_);
  });
  connect(tRows, &QTableWidget::itemSelectionChanged, this, [this] {
    UpdatePreview();
    UpdateButtons();
  });
  connect(bPrintAll, &QPushButton::clicked, this, [this] {
    std::vector<int> rows;
    // Every row is requested, but PlanBatch still drops the rows before "Start at row".
    for (int r = 0; r < tRows->rowCount(); ++r) rows.push_back(r);
    PrintRows(rows);
  });
  connect(bPrintSelected, &QPushButton::clicked, this, [this] {
    // The set removes duplicates and sorts, since a selection may report rows in any order.
    std::set<int> rows;
    for (const QModelIndex& index : tRows->selectionModel()->selectedRows())
      rows.insert(index.row());
    PrintRows(std::vector<int>(rows.begin(), rows.end()));
  });
  // Only raises a request; the batch stops when PrintBatch next asks its cancel callback.
  connect(bCancel, &QPushButton::clicked, this,
          [] { TPrinterActivity::Instance().RequestCancel(); });
  connect(bResume, &QPushButton::clicked, this, [this] {
    if (resume_row_ == 0) return;
    // Setting "Start at row" to the resume row makes PlanBatch drop the earlier rows; with
    // resume_row_ = 42, rows 42 onward print.
    sbFromRow->setValue(static_cast<int>(resume_row_));
    std::vector<int> rows;
    for (int r = 0; r < tRows->rowCount(); ++r) rows.push_back(r);
    PrintRows(rows);
  });
  // Close goes through reject, which turns a close during printing into a cancel.
  connect(bClose, &QPushButton::clicked, this, &QDialog::reject);

  auto* left = new QVBoxLayout;
  left->addWidget(tRows, 1);
  left->addWidget(mapping);
  left->addWidget(cbSkipBad);
  left->addLayout(from_row);
  auto* middle = new QHBoxLayout;
  middle->addLayout(left, 1);
  middle->addWidget(preview_group, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(pbProgress, 1);
  buttons->addWidget(bResume);
  buttons->addWidget(bPrintAll);
  buttons->addWidget(bPrintSelected);
  buttons->addWidget(bCancel);
  buttons->addWidget(bClose);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(file_row);
  layout->addLayout(middle, 1);
  layout->addWidget(lStatus);
  layout->addLayout(buttons);
  UpdateButtons();
  UpdatePreview();
}

// Starts in the last file's folder; a dismissed dialog returns an empty path and changes nothing.
void TfBatchPrint::ChooseFile() {
  const QString path =
      QFileDialog::getOpenFileName(this, "Data file", path_, "CSV files (*.csv);;All files (*)");
  if (!path.isEmpty()) LoadDataFile(path);
}

// Returns false when the file cannot be read; the dialog is then left with an empty table and the
// reason in the status line.
bool TfBatchPrint::LoadDataFile(const QString& path) {
  path_ = path;
  lFile->setText(QFileInfo(path).fileName());
  tRows->clear();
  tRows->setRowCount(0);
  tRows->setColumnCount(0);
  // Cleared before reading, so a failed read cannot leave the rows of the previous file.
  table_ = TCsvTable();
  bool read = true;
  try {
    table_ =
        ReadCsvFile(path.toStdString(), cbEncoding->currentIndex() == 1 ? TCsvEncoding::Windows1251
                                                                        : TCsvEncoding::Utf8);
    ShowStatus(QString("%1 row(s). Choose the column of each variable, check the labels, then "
                       "print.")
                   .arg(table_.Rows.size()));
  } catch (const std::exception& e) {
    table_ = TCsvTable();
    ShowStatus(InDialogWords(e.what()));
    read = false;
  }
  QStringList headers;
  for (const std::string& column : table_.Columns) headers << FromCp1251(column);
  tRows->setColumnCount(static_cast<int>(headers.size()));
  tRows->setHorizontalHeaderLabels(headers);
  tRows->setRowCount(static_cast<int>(table_.Rows.size()));
  for (size_t r = 0; r < table_.Rows.size(); ++r) {
    const std::vector<std::string>& fields = table_.Rows[r].Fields;
    // Fields beyond the header's count are not shown; short rows leave the remaining cells empty.
    for (size_t c = 0; c < fields.size() && c < table_.Columns.size(); ++c) {
      tRows->setItem(static_cast<int>(r), static_cast<int>(c),
                     new QTableWidgetItem(FromCp1251(fields[c])));
    }
  }
  // Each variable takes the column of its own name unless the user chooses another.
  for (size_t t = 0; t < cbColumns.size(); ++t) {
    QComboBox* combo = cbColumns[t];
    // Blocks currentIndexChanged while refilling, so the preview is drawn once at the end instead
    // of once per combo.
    const QSignalBlocker quiet(combo);
    combo->clear();
    combo->addItem(kNoColumn);
    combo->addItems(headers);
    // An exact match after trimming the target's name; if "Price" is header 2, the combo selects
    // index 3.
    const int same = static_cast<int>(headers.indexOf(Trimmed(targets_[t])));
    combo->setCurrentIndex(same >= 0 ? same + 1 : 0);
  }
  // The minimum stays at 1 even for an empty table.
  sbFromRow->setRange(1, std::max(1, static_cast<int>(table_.Rows.size())));
  sbFromRow->setValue(1);
  // A new file withdraws any resume offer left by the previous batch.
  resume_row_ = 0;
  bResume->setVisible(false);
  if (!table_.Rows.empty()) tRows->selectRow(0);
  UpdatePreview();
  UpdateButtons();
  return read;
}

// Pairs each chosen column's header with its target's template name; targets left at "(no column)"
// are omitted.
TColumnMap TfBatchPrint::Mapping() const {
  TColumnMap map;
  for (size_t t = 0; t < cbColumns.size(); ++t) {
    const int index = cbColumns[t]->currentIndex();
    // Index 0 is "(no column)"; the upper bound skips an index that the current columns do not
    // reach.
    if (index <= 0 || static_cast<size_t>(index) > table_.Columns.size()) continue;
    map.emplace_back(table_.Columns[static_cast<size_t>(index - 1)], targets_[t]);
  }
  return map;
}

// Plans the whole table and draws the current row's label, or explains why that row cannot print.
void TfBatchPrint::UpdatePreview() {
  preview_ = QImage();
  lPreview->setPixmap(QPixmap());
  const QList<QTableWidgetItem*> selected = tRows->selectedItems();
  if (table_.Rows.empty() || selected.isEmpty()) {
    lPreview->setText(table_.Rows.empty() ? "Choose a data file to see its labels."
                                          : "Select a row to see its label.");
    return;
  }
  const size_t row =
      static_cast<size_t>(tRows->currentRow() >= 0 ? tRows->currentRow() : selected.front()->row());
  try {
    TBatchSettings settings = Settings();
    // Skip is forced on and planning starts at row 1, so any row can be previewed and a bad row
    // elsewhere cannot block it.
    settings.SkipBadRows = true;
    settings.FromRow = 1;
    const TBatchPlan plan = PlanBatch(label_, table_, settings);
    for (size_t i = 0; i < plan.Rows.size(); ++i) {
      // Plan rows count from 1 and grid rows from 0: grid row 0 is plan row 1.
      if (plan.Rows[i].Row != row + 1) continue;
      preview_ = RenderRow(label_, plan, i);
      lPreview->setPixmap(QPixmap::fromImage(preview_));
      return;
    }
    for (const std::string& skipped : plan.Skipped) {
      // Skipped messages begin "row N "; the trailing space keeps row 1 from matching "row 12
      // ...".
      if (skipped.rfind(Format("row %zu ", row + 1), 0) == 0) {
        lPreview->setText("This row cannot print: " + QString::fromStdString(skipped));
        return;
      }
    }
    lPreview->setText("This row cannot print.");
  } catch (const std::exception& e) {
    // A planning error, such as a bad mapping, is shown in place of the picture.
    lPreview->setText(InDialogWords(e.what()));
  }
}

// Copies come from the counts the dialog was opened with; counter starts are paired with the
// template's counters by position.
TBatchSettings TfBatchPrint::Settings() const {
  TBatchSettings settings;
  settings.Map = Mapping();
  settings.SkipBadRows = cbSkipBad->isChecked();
  settings.FromRow = static_cast<size_t>(sbFromRow->value());
  settings.Copies = counts_.Copies;
  const TCounterList& counters = label_.Settings.Counters;
  for (int i = 0; i < counters.Count() && static_cast<size_t>(i) < sbStarts.size(); ++i) {
    settings.CounterStarts.emplace_back(counters.Items(i).Name,
                                        sbStarts[static_cast<size_t>(i)]->value());
  }
  return settings;
}

// Saves each counter's next value and moves the start boxes to it, so the next batch continues the
// numbering.
void TfBatchPrint::RememberCounters(const TBatchPlan& plan, const TBatchResult& result) {
  // Only a batch that printed every row knows where its counters went on to for certain.
  if (plan.Counters.empty() || result.RowsDone != plan.Rows.size() || result.NextMayHavePrinted)
    return;
  try {
    auto key = TSettingsKey::Open(TSettingsRoot::User, CounterKeyOf(label_), true);
    for (const TBatchCounter& counter : plan.Counters) {
      // Next is narrowed to int32 for the settings store.
      key->WriteInteger(counter.Name, static_cast<int32_t>(counter.Next));
    }
  } catch (const ETessera& e) {
    // A failed save is reported, but the start boxes below are still advanced.
    Host().ShowError(std::string("The counters' next values were not remembered: ") + e.what());
  }
  const TCounterList& counters = label_.Settings.Counters;
  for (size_t i = 0; i < plan.Counters.size() && i < sbStarts.size(); ++i) {
    // Pairs by position, stopping at the shorter of the plan's counters, the spin boxes and the
    // template's counters.
    if (static_cast<int>(i) < counters.Count())
      sbStarts[i]->setValue(static_cast<int>(plan.Counters[i].Next));
  }
}

// While printing, everything except Cancel is locked; "Print selected" also needs a selection, and
// Resume needs a resume row.
void TfBatchPrint::UpdateButtons() {
  const bool rows = !table_.Rows.empty();
  bData->setEnabled(!printing_);
  cbEncoding->setEnabled(!printing_);
  bPrintAll->setEnabled(!printing_ && rows);
  bPrintSelected->setEnabled(!printing_ && rows && !tRows->selectedItems().isEmpty());
  bCancel->setEnabled(printing_);
  bClose->setEnabled(!printing_);
  for (QComboBox* combo : cbColumns) combo->setEnabled(!printing_);
  for (QSpinBox* start : sbStarts) start->setEnabled(!printing_);
  sbFromRow->setEnabled(!printing_ && rows);
  bResume->setEnabled(!printing_ && resume_row_ > 0);
}

void TfBatchPrint::ShowStatus(const QString& text) {
  lStatus->setText(text);
}

// Returns the number of labels printed, and 0 when the batch is refused before it starts.
size_t TfBatchPrint::PrintRows(const std::vector<int>& rows) {
  // Guards against a second batch: processEvents in the progress callback lets clicks arrive while
  // one runs.
  if (printing_ || rows.empty()) return 0;
  TBatchPlan plan;
  try {
    TBatchSettings settings = Settings();
    // Planned with skip on, so the bad rows among the chosen ones are collected instead of failing
    // the plan; the checkbox is applied below.
    settings.SkipBadRows = true;
    const TBatchPlan all = PlanBatch(label_, table_, settings);
    std::set<size_t> wanted;
    // Grid indices become the plan's 1-based row numbers.
    for (int r : rows) wanted.insert(static_cast<size_t>(r) + 1);
    // The plan keeps the full table's totals and counters but only the wanted rows.
    plan.TotalRows = all.TotalRows;
    plan.FromRow = all.FromRow;
    plan.Copies = all.Copies;
    plan.EmptyRows = all.EmptyRows;
    plan.Counters = all.Counters;
    for (const TBatchRow& row : all.Rows) {
      if (wanted.count(row.Row)) plan.Rows.push_back(row);
    }
    for (const std::string& skipped : all.Skipped) {
      for (size_t row : wanted) {
        // The same "row N " prefix match as the preview, so row 1 does not collect row 12's
        // message.
        if (skipped.rfind(Format("row %zu ", row), 0) == 0) plan.Skipped.push_back(skipped);
      }
    }
  } catch (const std::exception& e) {
    ShowStatus(InDialogWords(e.what()));
    ShowErrorBox(InDialogWords(e.what()));
    return 0;
  }
  // With skip off, one bad row among the chosen rows refuses the whole batch before anything
  // prints.
  if (!plan.Skipped.empty() && !cbSkipBad->isChecked()) {
    std::string text = "Nothing was printed: ";
    for (const std::string& skipped : plan.Skipped) text += skipped + "; ";
    text += "correct the rows, or tick \"Skip rows that cannot print\".";
    ShowStatus(QString::fromStdString(text));
    ShowErrorBox(QString::fromStdString(text));
    return 0;
  }
  if (plan.Rows.empty()) {
    ShowStatus("No row to print.");
    return 0;
  }
  // printing_ locks the controls and makes reject request a cancel instead of closing.
  printing_ = true;
  UpdateButtons();
  pbProgress->setRange(0, static_cast<int>(plan.Rows.size()));
  pbProgress->setValue(0);
  ShowStatus(QString("Printing %1 row(s)...").arg(plan.Rows.size()));
  TBatchProgress last;
  TBatchResult done;
  bool failed_with_result = false;
  const TJobResult result = RunPrinterJob("Printing from the data file", this, [&] {
    try {
      done = PrintBatch(
          CPrinter(), label_, plan, counts_,
          [&](const TBatchProgress& p) {
            last = p;
            pbProgress->setValue(static_cast<int>(p.RowsDone));
            ShowStatus(QString("Row %1 of %2, %3 label(s) printed.")
                           .arg(p.RowsDone)
                           .arg(p.RowsTotal)
                           .arg(p.Labels));
            // Keeps the window and Cancel responsive, since the batch runs on this thread.
            QCoreApplication::processEvents();
          },
          [] { return TPrinterActivity::Instance().CancelRequested(); });
    } catch (const EBatchFailed& e) {
      // Keeps the partial result and rethrows, so RunPrinterJob still reports the failure.
      done = e.Result;
      failed_with_result = true;
      throw;
    }
  });
  printing_ = false;
  QString text;
  resume_row_ = 0;
  if (result == TJobResult::Busy) {
    text = "The printer is busy with another command; try again when it is done.";
  } else {
    if (result != TJobResult::Done && !failed_with_result) {
      // Failed before the plan started, or cancelled at a question: nothing of it is known
      // to have printed beyond the progress.
      done.RowsDone = last.RowsDone;
      done.Labels = last.Labels;
    }
    const std::string summary = BatchSummary(plan, done);
    // A Done job that was Stopped, as by a cancel between rows, goes to the resume branch below.
    if (result == TJobResult::Done && !done.Stopped) {
      text =
          QString("Printed %1 label(s): %2.").arg(done.Labels).arg(QString::fromStdString(summary));
      RememberCounters(plan, done);
    } else {
      // ResumeRow gives the row to resume from.
      resume_row_ = ResumeRow(plan, done);
      const bool uncertain = done.NextMayHavePrinted;
      text = QString("%1: %2. ")
                 .arg(result == TJobResult::Failed ? "Printing failed" : "Printing stopped")
                 .arg(QString::fromStdString(summary));
      // When the next row may have printed, both choices are offered: with resume_row_ = 7, "If
      // row 7 printed, resume from row 8".
      text += uncertain
                  ? QString(
                        "If row %1 printed, resume from row %2; if not, press \"Resume "
                        "from row %1\".")
                        .arg(resume_row_)
                        .arg(resume_row_ + 1)
                  : QString("Press \"Resume from row %1\" to print the rest.").arg(resume_row_);
      bResume->setText(QString("Resume from row %1").arg(resume_row_));
    }
  }
  bResume->setVisible(resume_row_ > 0);
  UpdateButtons();
  ShowStatus(text);
  Host().SetStatus(1, text.toStdString());
  return done.Labels;
}

// Refuses to close during a batch and only asks it to stop; the user closes once it has ended.
void TfBatchPrint::reject() {
  // Closing while printing asks the job to stop; the dialog closes once it has.
  if (printing_) {
    TPrinterActivity::Instance().RequestCancel();
    return;
  }
  QDialog::reject();
}

void ShowBatchPrintDialog(const TTemplate& label, TPrintCounts counts, QWidget* parent) {
  TfBatchPrint dialog(label, counts, parent);
  // Initial size; exec blocks until the dialog closes.
  dialog.resize(960, 600);
  dialog.exec();
}

}  // namespace tessera
