/*
 * Shows the printer's variable prompt, cleaned of echo and line ends, above one line edit, and
 * hands back what was typed; both the prompt and the answer pass through Windows-1251 conversion
 * here. AskVariableValue runs the dialog modally and writes the value only when it is accepted.
 */
#include "dialogs/ValueDialog.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "qtsupport/Cp1251.h"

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
  // The read-only text edit takes the button colour behind its text, so it reads as a label while
  // still wrapping a long name.
  lbVarName->viewport()->setBackgroundRole(QPalette::Button);
  lbVarName->setFocusPolicy(Qt::NoFocus);
  // The ampersand is part of the text shown, not a mnemonic.
  lbVarName->setPlainText(
      QString("&Set value of variable [%1]").arg(FromCp1251(CleanVariablePrompt(prompt))));

  edValueOf = new QLineEdit(this);
  edValueOf->setObjectName("edValueOf");
  Button1 = new QPushButton("Set", this);
  Button1->setObjectName("Button1");
  // As the default button, Set accepts when Enter is pressed in the line edit.
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  bCancel = new QPushButton("Cancel", this);
  bCancel->setObjectName("bCancel");
  connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lbVarName);
  layout->addWidget(edValueOf);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Button1);
  buttons->addWidget(bCancel);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  edValueOf->setFocus();
}

std::string TfrmValueOf::Value() const {
  return ToCp1251(edValueOf->text());
}

// Splits at CR and LF, drops other bytes below 0x20, trims spaces, '?' and '>' from both ends of
// each line and joins the lines that are left with one space. Example: "? NAME?\r\n>" gives
// "NAME", because the CR line trims to NAME while the empty LF line and the ">" line add nothing.
std::string CleanVariablePrompt(const std::string& prompt) {
  // The answer may carry the echo of "?", line ends and the printer's "?" around the name.
  std::string cleaned, line;
  auto take = [&] {
    const size_t first = line.find_first_not_of(" ?>");
    const size_t last = line.find_last_not_of(" ?>");
    // A line made only of spaces, '?' and '>' adds nothing, so blank lines leave no doubled
    // spaces.
    if (first != std::string::npos) {
      if (!cleaned.empty()) cleaned += ' ';
      cleaned += line.substr(first, last - first + 1);
    }
    line.clear();
  };
  for (char c : prompt) {
    if (c == '\r' || c == '\n') {
      take();
    } else if (static_cast<unsigned char>(c) >= 0x20) {
      line += c;
    }
  }
  // The last line has no line end after it, so it is taken here.
  take();
  return cleaned;
}

bool AskVariableValue(const std::string& prompt, std::string& value, QWidget* parent) {
  TfrmValueOf dialog(prompt, parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  // On Cancel the caller's value is left untouched.
  value = dialog.Value();
  return true;
}

}  // namespace tessera
