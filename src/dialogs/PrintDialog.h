#pragma once
// "Print": how many label sets (counters advance from set to set) and how many copies of
// each label. The two counts become the printer's "P%d,%d" command.

#include <QDialog>

#include <cstdint>

class QComboBox;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;

namespace tessera {

struct TPrintRequest {
  bool Confirmed = false;  // true when the user pressed "Print"
  int32_t Copies = 1;      // label sets, 1 to 100; set only when confirmed
  int32_t Duplicates = 1;  // copies of each label, 1 to 100; set only when confirmed
};

class TfPrint : public QDialog {
  Q_OBJECT

 public:
  explicit TfPrint(QWidget* parent = nullptr);

  // The request as the dialog ends: counts filled in only when it was confirmed.
  void FillRequest(TPrintRequest& request) const;
  // The user chose "Data file..." to print one label per row of a file instead; the dialog
  // ended unconfirmed and the counts (Counts) are for that print.
  bool DataFileChosen() const { return data_file_; }
  TPrintRequest Counts() const;

  QComboBox* ComboBox1;  // printer name, shown only
  QSpinBox* seCC;        // label sets
  QSpinBox* seDC;        // copies of each label
  QRadioButton* RadioButton1;
  QPushButton* BitBtn2;  // "Print"
  QPushButton* BitBtn1;  // Cancel
  QPushButton* bData;    // "Data file...": print from a data file instead

 private:
  bool data_file_ = false;
};

// Asks for the counts in a modal dialog. On Cancel or closing only Confirmed changes (to
// false); the counts keep what they held.
// With `data_file`, a choice of "Data file..." is told there, with its counts in `request`.
void ShowPrintDialog(TPrintRequest& request, QWidget* parent = nullptr, bool* data_file = nullptr);

}  // namespace tessera
