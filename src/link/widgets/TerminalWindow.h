#pragma once
// TfTerminal, "Label Printer Terminal": type any printer command, read the printer's answer.

#include <QComboBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tessera {

class TCPrinter;

class TfTerminal : public QDialog {
  Q_OBJECT

 public:
  // Builds the window and checks the link (FormCreate) with `printer`.
  explicit TfTerminal(TCPrinter& printer, QWidget* parent = nullptr);

  // Creates the terminal on the program's printer link, shows it modally and frees it.
  static void Run(QWidget* parent = nullptr);

  // Sends the command box's text, as Enter does.
  void SendCurrentCommand();

  QComboBox* cbCommand;
  QPlainTextEdit* mReply;
  QPushButton* BitBtn1;  // Setup
  QPushButton* BitBtn2;  // Close

 public slots:
  void BitBtn1Click();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();

  TCPrinter& printer_;
};

}  // namespace tessera
