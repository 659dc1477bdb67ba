/*
 * Edits a template variable or counter in place. The constructor copies the item's name, length,
 * alignment and, for a counter, its step into the controls, and OK checks the name before writing
 * them back. Alignment letters map to the positions of None, Right and Left in the list; any other
 * letter leaves the list with no entry and the letter unchanged. EditVariable wraps the dialog and
 * turns its outcome into the callers' modal results.
 */
#include "dialogs/VariableDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "dialogs/DialogRules.h"
#include "model/Variables.h"
#include "platform/Host.h"
#include "qtsupport/Cp1251.h"

namespace tessera {

namespace {

// Positions follow the order of the entries added to cbAlign in the constructor.
int AlignIndex(char align) {
  switch (align) {
    case 'N':
      return 0;
    case 'R':
      return 1;
    case 'L':
      return 2;
    default:
      return -1;  // a letter from a template that the list does not offer stays as it is
  }
}

}  // namespace

TfVariable::TfVariable(bool is_counter, TVariable& item, QWidget* parent)
    : QDialog(parent), is_counter_(is_counter), item_(item) {
  setObjectName("fVariable");
  setWindowTitle("Enter info");
  resize(266, 194);

  eName = new QLineEdit(this);
  eName->setObjectName("eName");
  seLength = new QSpinBox(this);
  seLength->setObjectName("seLength");
  seLength->setRange(1, 29);
  seLength->setValue(8);
  cbAlign = new QComboBox(this);
  cbAlign->setObjectName("cbAlign");
  cbAlign->addItems({"None", "Right", "Left"});

  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  seInc = new QSpinBox(Panel1);
  seInc->setObjectName("seInc");
  seInc->setRange(-9, 9);
  seInc->setValue(1);
  auto* inc_row = new QFormLayout(Panel1);
  inc_row->setContentsMargins(0, 0, 0, 0);
  auto* Label1 = new QLabel("&Increment", Panel1);
  Label1->setBuddy(seInc);
  inc_row->addRow(Label1, seInc);

  auto* form = new QFormLayout;
  auto* Label10 = new QLabel("&Name", this);
  Label10->setBuddy(eName);
  auto* Label8 = new QLabel("&Length", this);
  Label8->setBuddy(seLength);
  auto* Label9 = new QLabel("Ali&gn", this);
  Label9->setBuddy(cbAlign);
  form->addRow(Label10, eName);
  form->addRow(Label8, seLength);
  form->addRow(Label9, cbAlign);

  BitBtn1 = new QPushButton("OK", this);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setDefault(true);
  BitBtn2 = new QPushButton("Cancel", this);
  BitBtn2->setObjectName("BitBtn2");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(Panel1);
  layout->addStretch();
  layout->addLayout(buttons);

  connect(BitBtn1, &QPushButton::clicked, this, &TfVariable::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

  Panel1->setVisible(is_counter_);
  eName->setText(FromCp1251(item_.Name));
  // QSpinBox clamps a stored length outside 1..29 into that range, and OK then writes the clamped
  // length back.
  seLength->setValue(item_.Length);
  // A position of -1 shows no entry.
  cbAlign->setCurrentIndex(AlignIndex(item_.Align));
  if (is_counter_) {
    // Only a TCounter has a step; an item shown as a counter that is not one keeps the increment
    // box at 1, and OK writes no step.
    if (auto* counter = dynamic_cast<TCounter*>(&item_)) seInc->setValue(counter->Step);
  }
}

void TfVariable::BitBtn1Click() {
  // The name is checked as the bytes the printer would receive, after conversion.
  const std::string name = ToCp1251(eName->text());
  const std::string problem =
      NameProblemMessage(is_counter_ ? "counter name" : "variable name", name);
  // Any message refuses OK; the dialog stays open with the name field focused.
  if (!problem.empty()) {
    Host().ShowError(problem);
    eName->setFocus();
    return;
  }
  item_.Name = name;
  item_.Length = seLength->value();
  // The entry's first letter, N, R or L, is the stored letter that AlignIndex maps back; with no
  // entry chosen, the item keeps its own letter.
  if (cbAlign->currentIndex() >= 0) item_.Align = cbAlign->currentText().at(0).toLatin1();
  if (is_counter_) {
    if (auto* counter = dynamic_cast<TCounter*>(&item_)) counter->Step = seInc->value();
  }
  accept();
}

int EditVariable(bool is_counter, TVariable* item, QWidget* parent) {
  if (!item) return mrNone;
  TfVariable dialog(is_counter, *item, parent);
  return dialog.exec() == QDialog::Accepted ? mrOk : mrCancel;
}

}  // namespace tessera
