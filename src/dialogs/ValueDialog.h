#pragma once
// "Set Values": asks for the value of one printer variable while the printer's variables
// are being initialised. Cancel, Escape and the window's close give up the whole run of
// questions.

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

  QPlainTextEdit* lbVarName;
  QLineEdit* edValueOf;
  QPushButton* Button1;
  QPushButton* bCancel;
};

// The variable's name as the printer asks for it, without the echo, line ends and
// question marks around it.
std::string CleanVariablePrompt(const std::string& prompt);

// Shows the prompt; true with what the user typed on "Set", false on Cancel.
bool AskVariableValue(const std::string& prompt, std::string& value, QWidget* parent = nullptr);

}  // namespace tessera
