#pragma once
// "Set Values": asks for the value of one printer variable while the printer's variables
// are being initialised. Closing the dialog in any way counts as "Set".

#include <QDialog>

#include <string>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace tessera {

class TfrmValueOf : public QDialog {
  Q_OBJECT

 public:
  // `prompt` is the printer's answer text as received (Windows-1251 bytes).
  explicit TfrmValueOf(const std::string& prompt, QWidget* parent = nullptr);

  // The typed value as Windows-1251 bytes.
  std::string Value() const;

  // Escape and the window's close both end the dialog as "Set".
  void reject() override;

  QPlainTextEdit* lbVarName;
  QLineEdit* edValueOf;
  QPushButton* Button1;
};

// Shows the prompt and gives back what the user typed, whatever way the dialog closed.
void AskVariableValue(const std::string& prompt, std::string& value, QWidget* parent = nullptr);

}  // namespace tessera
