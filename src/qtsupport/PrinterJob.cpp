/*
 * Keeps one program-wide record of the printer command in progress. TPrinterJob's constructor
 * claims it through Begin, and its destructor calls End only if that claim succeeded, so a refused
 * second claim leaves the running job untouched. While the record is busy, it filters every
 * application event to turn Escape into a cancel request and holds the busy cursor; End undoes
 * both and signals the end.
 */
#include "qtsupport/PrinterJob.h"

#include <QApplication>
#include <QKeyEvent>

namespace tessera {

TPrinterActivity& TPrinterActivity::Instance() {
  static TPrinterActivity* activity = new TPrinterActivity;  // lives as long as the program
  return *activity;
}

void TPrinterActivity::RequestCancel() {
  // A repeated request emits cancelRequested only once per job.
  if (!busy_ || cancel_requested_) return;
  cancel_requested_ = true;
  emit cancelRequested();
}

bool TPrinterActivity::Begin(const QString& what, QWidget* owner) {
  if (busy_) return false;
  busy_ = true;
  cancel_requested_ = false;
  gave_up_ = false;
  what_ = what;
  // The top-level window is kept, so Escape in any of its child widgets matches in eventFilter.
  owner_ = owner ? owner->window() : nullptr;
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
  QApplication::setOverrideCursor(Qt::BusyCursor);
  emit busyChanged(true);
  return true;
}

void TPrinterActivity::End() {
  if (!busy_) return;
  QApplication::restoreOverrideCursor();
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
  busy_ = false;
  cancel_requested_ = false;
  gave_up_ = false;
  owner_ = nullptr;
  emit busyChanged(false);
  emit jobEnded(what_);
}

bool TPrinterActivity::eventFilter(QObject* watched, QEvent* event) {
  // Escape in the window that runs the job cancels it; a box the job opened keeps its own
  // Escape.
  if (event->type() == QEvent::KeyPress && owner_ &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->window() == owner_) {
    RequestCancel();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

TPrinterJob::TPrinterJob(const QString& what, QWidget* owner)
    : claimed_(TPrinterActivity::Instance().Begin(what, owner)) {}

TPrinterJob::~TPrinterJob() {
  if (claimed_) TPrinterActivity::Instance().End();
}

}  // namespace tessera
