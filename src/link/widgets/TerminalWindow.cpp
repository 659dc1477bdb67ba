#include "link/widgets/TerminalWindow.h"

#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <exception>

#include "link/CPrinter.h"
#include "link/Inventory.h"
#include "link/widgets/CommSetupDialog.h"
#include "platform/Host.h"
#include "qtsupport/Cp1251.h"
#include "qtsupport/PrinterJob.h"

namespace tessera {

TfTerminal::TfTerminal(TCPrinter& printer, QWidget* parent) : QDialog(parent), printer_(printer) {
  setObjectName("fTerminal");
  setWindowTitle("Label Printer Terminal");
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  resize(487, 476);

  auto* Label3 = new QLabel("&Command");
  cbCommand = new QComboBox;
  cbCommand->setObjectName("cbCommand");
  cbCommand->setEditable(true);
  // The history is kept by hand: every command, repeats too, in the order sent.
  cbCommand->setInsertPolicy(QComboBox::NoInsert);
  cbCommand->setDuplicatesEnabled(true);
  cbCommand->installEventFilter(this);
  cbCommand->lineEdit()->installEventFilter(this);
  Label3->setBuddy(cbCommand);
  auto* top = new QHBoxLayout;
  top->addWidget(Label3);
  top->addWidget(cbCommand, 1);

  auto* Label2 = new QLabel("&Reply");
  mReply = new QPlainTextEdit;
  mReply->setObjectName("mReply");
  mReply->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  mReply->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont fixed("Fixedsys");
  fixed.setStyleHint(QFont::TypeWriter);
  fixed.setFixedPitch(true);
  mReply->setFont(fixed);
  mReply->setPlainText("");  // one empty line to begin with
  Label2->setBuddy(mReply);

  BitBtn1 = new QPushButton("S&etup");
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setAutoDefault(false);
  connect(BitBtn1, &QPushButton::clicked, this, &TfTerminal::BitBtn1Click);
  BitBtn2 = new QPushButton("Close");
  BitBtn2->setObjectName("BitBtn2");
  BitBtn2->setAutoDefault(false);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(BitBtn1);
  bottom->addWidget(BitBtn2);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(Label2);
  layout->addWidget(mReply, 1);
  layout->addLayout(bottom);

  FormCreate();
}

void TfTerminal::FormCreate() {
  TPrinterJob job("Opening the terminal", this);
  if (!job.Claimed()) return;  // another command holds the link; the terminal still opens
  try {
    printer_.SendCommand("\r\n", TCPrinter::kDefaultPrompt, 0);
  } catch (const std::exception&) {
    Host().ShowError(kPrinterNotFound);
  }
}

bool TfTerminal::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == cbCommand || watched == cbCommand->lineEdit()) &&
      event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      SendCurrentCommand();
      return true;  // neither the box nor the dialog's default button acts on it
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TfTerminal::SendCurrentCommand() {
  const QString command = cbCommand->currentText();
  // The printer gets the command and two line ends: this one and the exchange's own.
  const std::string text = ToCp1251(command) + "\r\n";
  const TJobResult result = RunPrinterJob("Sending the command", this, [this, &text] {
    // A question ("?" and the variable prompts) is an answer without the prompt.
    printer_.SendCommand(text, TCPrinter::kDefaultPrompt, 0, TAnswerCheck::Echo);
  });
  if (result != TJobResult::Done) return;
  mReply->appendPlainText(
      FromCp1251(printer_.GetAnswerText()).replace("\r\n", "\n").replace('\r', '\n'));
  cbCommand->addItem(command);
  cbCommand->setEditText(command);
  cbCommand->lineEdit()->selectAll();
}

void TfTerminal::BitBtn1Click() {
  try {
    TfCommSetup::Setup(printer_.Port, printer_.Speed, this);
  } catch (const std::exception& e) {
    Host().ShowError(e.what());
  }
}

void TfTerminal::Run(QWidget* parent) {
  try {
    TfTerminal terminal(CPrinter(), parent);
    terminal.exec();
  } catch (const std::exception&) {
    // Opening the terminal never ends in an error of its own.
  }
}

}  // namespace tessera
