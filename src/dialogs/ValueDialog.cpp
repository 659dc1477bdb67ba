#include "dialogs/ValueDialog.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Cp1251.h"

namespace tessera {

TfrmValueOf::TfrmValueOf(const std::string& prompt, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName("frmValueOf");
  setWindowTitle("Set Values");
  resize(317, 141);

  lbVarName = new QPlainTextEdit(this);
  lbVarName->setObjectName("lbVarName");
  lbVarName->setReadOnly(true);
  lbVarName->setFrameShape(QFrame::NoFrame);
  lbVarName->setFixedSize(289, 57);
  lbVarName->viewport()->setBackgroundRole(QPalette::Button);
  lbVarName->setFocusPolicy(Qt::NoFocus);
  // The ampersand is part of the text shown, not a mnemonic.
  lbVarName->setPlainText(QString("&Set value of variable [%1]").arg(FromCp1251(prompt)));

  edValueOf = new QLineEdit(this);
  edValueOf->setObjectName("edValueOf");
  Button1 = new QPushButton("Set", this);
  Button1->setObjectName("Button1");
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lbVarName);
  layout->addWidget(edValueOf);
  layout->addWidget(Button1, 0, Qt::AlignHCenter);
  edValueOf->setFocus();
}

std::string TfrmValueOf::Value() const {
  return ToCp1251(edValueOf->text());
}

void TfrmValueOf::reject() {
  accept();
}

void AskVariableValue(const std::string& prompt, std::string& value, QWidget* parent) {
  TfrmValueOf dialog(prompt, parent);
  dialog.exec();
  value = dialog.Value();
}

}  // namespace tessera
