/*
 * Runs the modal print dialog, which asks for the number of label sets and the copies of each
 * label, each 1 to 100. It can end three ways: Print accepts, Cancel rejects, and "Data file..."
 * sets a flag and then rejects. FillRequest reads the result after exec and fills the counts only
 * when accepted. ShowPrintDialog additionally returns the counts for the data file choice through
 * Counts.
 */
#include "dialogs/PrintDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tessera {

namespace {

QSpinBox* CountBox(QWidget* parent, const char* name) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(name);
  // Both counts start at 1 and stay within 1 to 100.
  box->setRange(1, 100);
  box->setValue(1);
  return box;
}

QGroupBox* Group(QWidget* parent, const QString& title, const QString& caption, QWidget* field) {
  auto* group = new QGroupBox(title, parent);
  auto* form = new QFormLayout(group);
  auto* label = new QLabel(caption, group);
  // The buddy lets the label's mnemonic move the focus to its field.
  label->setBuddy(field);
  form->addRow(label, field);
  return group;
}

}  // namespace

TfPrint::TfPrint(QWidget* parent) : QDialog(parent) {
  setObjectName("fPrint");
  setWindowTitle("Print");

  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName("ComboBox1");
  ComboBox1->setEditable(true);
  // Editable text is shown in the printer box; FillRequest and Counts never read it.
  ComboBox1->setEditText("Label Printer Norvik RK31 series");
  seCC = CountBox(this, "seCC");
  seDC = CountBox(this, "seDC");
  RadioButton1 = new QRadioButton("All document", this);
  RadioButton1->setObjectName("RadioButton1");
  RadioButton1->setChecked(true);

  auto* range = new QGroupBox("&Print range", this);
  (new QVBoxLayout(range))->addWidget(RadioButton1);

  BitBtn2 = new QPushButton("Print", this);
  BitBtn2->setObjectName("BitBtn2");
  BitBtn2->setDefault(true);
  BitBtn1 = new QPushButton("Cancel", this);
  BitBtn1->setObjectName("BitBtn1");
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
  bData = new QPushButton("Data &file...", this);
  bData->setObjectName("bData");
  // The flag is set before reject, so DataFileChosen is already true when exec returns Rejected.
  connect(bData, &QPushButton::clicked, this, [this] {
    data_file_ = true;
    reject();
  });

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(bData);
  buttons->addStretch();
  buttons->addWidget(BitBtn2);
  buttons->addWidget(BitBtn1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Group(this, "&Printer", "&Name", ComboBox1));
  auto* counts = new QHBoxLayout;
  counts->addWidget(Group(this, "Copi&es (with Counter)", "&Number of copies", seCC));
  counts->addWidget(Group(this, "&Duplicator of copy", "&Number of copies", seDC));
  layout->addLayout(counts);
  layout->addWidget(range);
  layout->addLayout(buttons);
  // Fixed to the size the finished layout asks for, so the dialog cannot be resized.
  setFixedSize(sizeHint());
}

void TfPrint::FillRequest(TPrintRequest& request) const {
  // result() holds what exec ended with; before exec it is 0, which is not Accepted.
  request.Confirmed = result() == QDialog::Accepted;
  if (!request.Confirmed) return;
  request.Copies = seCC->value();
  request.Duplicates = seDC->value();
}

TPrintRequest TfPrint::Counts() const {
  // Confirmed keeps its false default here; only the counts are filled, whatever the result.
  TPrintRequest counts;
  counts.Copies = seCC->value();
  counts.Duplicates = seDC->value();
  return counts;
}

void ShowPrintDialog(TPrintRequest& request, QWidget* parent, bool* data_file) {
  TfPrint dialog(parent);
  dialog.exec();
  dialog.FillRequest(request);
  if (!data_file) return;
  *data_file = dialog.DataFileChosen();
  // Replaces the whole request: Confirmed becomes false and the counts take the dialog's values.
  if (*data_file) request = dialog.Counts();
}

}  // namespace tessera
