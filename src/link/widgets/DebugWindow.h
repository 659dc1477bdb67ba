#pragma once
// TfDebug, the monitor: a log of every exchange with the printer. It lives for the whole
// run, visible or not, so that the log covers every exchange.

#include <QPlainTextEdit>
#include <QWidget>

#include <string>

namespace tessera {

class TfDebug : public QWidget {
  Q_OBJECT

 public:
  explicit TfDebug(QWidget* parent = nullptr);

  // Appends a line of Windows-1251 bytes; line breaks inside it start new lines.
  void Log(const std::string& text);
  // Shows the window above every other window; the first time centred on `centre_on`
  // (else on the screen).
  void ShowOnTop(const QWidget* centre_on = nullptr);

  QPlainTextEdit* Memo1;

 private:
  bool shown_once_ = false;
};

}  // namespace tessera
