#include "app/QtHost.h"

#include <QApplication>
#include <QMessageBox>

#include "link/widgets/DebugWindow.h"
#include "qtsupport/Cp1251.h"
#include "qtsupport/PrinterJob.h"

namespace tessera {

namespace {

// The core's texts separate lines with CR LF, LF CR or a lone CR; a box shows each as a line.
QString BoxText(const std::string& bytes) {
  QString text = FromCp1251(bytes);
  text.replace("\r\n", "\n");
  text.replace("\n\r", "\n");
  text.replace('\r', '\n');
  return text;
}

}  // namespace

void TQtHost::SetMonitor(TfDebug* monitor) {
  monitor_ = monitor;
}

void TQtHost::ShowMessage(const std::string& text) {
  RunBox(TBoxKind::Information, BoxText(text));
}

void TQtHost::ShowError(const std::string& text) {
  RunBox(TBoxKind::Error, BoxText(text));
}

TConfirmResult TQtHost::Confirm(const std::string& text) {
  return RunBox(TBoxKind::Question, BoxText(text));
}

void TQtHost::Log(const std::string& line) {
  if (monitor_) monitor_->Log(line);
  // Every command is logged before it is sent: the one point where a long exchange can be
  // watched and stopped without touching the link itself.
  static const std::string kCommand = "Command>";
  if (watch_ && line.compare(0, kCommand.size(), kCommand) == 0) {
    const TCommandWatch watch = watch_;  // it may clear itself
    watch(line.substr(kCommand.size()));
  }
}

void TQtHost::SetStatus(int panel, const std::string& text) {
  if (status_) status_(panel, FromCp1251(text));
}

void TQtHost::SetProgress(const std::string& text) {
  // The progress window stays hidden; transfer progress shows in the second panel.
  if (status_ && !text.empty()) status_(1, FromCp1251(text));
}

void TQtHost::ProcessEvents() {
  QCoreApplication::processEvents();
}

bool TQtHost::CancelRequested() {
  return TPrinterActivity::Instance().CancelRequested();
}

bool TQtHost::EditElement(TPrinterAbstract& element, int page) {
  return edit_ ? edit_(element, page) : false;
}

TConfirmResult TQtHost::AskSaveChanges(const std::string& text) {
  return RunBox(TBoxKind::SaveChanges, BoxText(text));
}

TConfirmResult TQtHost::RunBox(TBoxKind kind, const QString& text) {
  const QString title = QCoreApplication::applicationName();
  switch (kind) {
    case TBoxKind::Information:
      QMessageBox::information(owner_, title, text);
      return TConfirmResult::Yes;
    case TBoxKind::Error:
      QMessageBox::critical(owner_, title, text);
      return TConfirmResult::Yes;
    case TBoxKind::SaveChanges:
      switch (QMessageBox::question(owner_, title, text,
                                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                    QMessageBox::Save)) {
        case QMessageBox::Save:
          return TConfirmResult::Yes;
        case QMessageBox::Discard:
          return TConfirmResult::No;
        default:
          return TConfirmResult::Cancel;
      }
    case TBoxKind::Question:
      return QMessageBox::question(owner_, title, text, QMessageBox::Yes | QMessageBox::No) ==
                     QMessageBox::Yes
                 ? TConfirmResult::Yes
                 : TConfirmResult::No;
  }
  return TConfirmResult::No;
}

}  // namespace tessera
