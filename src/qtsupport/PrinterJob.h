#pragma once
// One printer command at a time. The link lets the window handle events while it waits
// for the printer, so a second command started from there would run inside the first
// one's exchange. Every place that talks to the printer claims the link with a
// TPrinterJob first; windows follow TPrinterActivity to grey out their printer controls,
// show the Cancel button and take Escape as a cancel request.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <string>

#include "platform/Errors.h"
#include "platform/Host.h"

namespace tessera {

class TPrinterActivity : public QObject {
  Q_OBJECT

 public:
  static TPrinterActivity& Instance();

  bool Busy() const { return busy_; }
  // What the command in progress does, as the status bar names it ("Printing").
  const QString& What() const { return what_; }
  bool CancelRequested() const { return busy_ && cancel_requested_; }
  // Asks the command in progress to stop at its next progress point; ignored when idle.
  void RequestCancel();
  // The user declined a question of the command in progress (e.g. a variable's value): the
  // command gives up by itself, and its failure is reported as a cancellation.
  void UserGaveUp() { gave_up_ = busy_; }
  bool Stopped() const { return busy_ && (cancel_requested_ || gave_up_); }

 signals:
  void busyChanged(bool busy);
  void cancelRequested();
  // A job ended (done, failed or cancelled): windows that show the printer's contents may
  // read them again.
  void jobEnded(const QString& what);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class TPrinterJob;
  TPrinterActivity() = default;
  bool Begin(const QString& what, QWidget* owner);
  void End();

  bool busy_ = false;
  bool cancel_requested_ = false;
  bool gave_up_ = false;
  QString what_;
  QPointer<QWidget> owner_;
};

// Claims the printer link for a scope, with the busy cursor. Claimed() is false when
// another command holds the link; the caller then does nothing.
class TPrinterJob {
 public:
  // `owner` is the window whose Escape key cancels the job.
  TPrinterJob(const QString& what, QWidget* owner);
  ~TPrinterJob();
  TPrinterJob(const TPrinterJob&) = delete;
  TPrinterJob& operator=(const TPrinterJob&) = delete;

  bool Claimed() const { return claimed_; }

 private:
  bool claimed_ = false;
};

enum class TJobResult { Done, Failed, Cancelled, Busy };

// Runs one printer command as a job: a failure goes to the error box, a cancellation to
// the status bar as "<what> cancelled." with no box. Nothing runs while another job holds
// the link.
template <typename F>
TJobResult RunPrinterJob(const QString& what, QWidget* owner, F&& command) {
  TPrinterJob job(what, owner);
  if (!job.Claimed()) return TJobResult::Busy;
  try {
    command();
    return TJobResult::Done;
  } catch (const ECancelled&) {
  } catch (const std::exception& e) {
    // After a cancel request the command may stop with whatever error the broken-off
    // exchange left; the user asked for that, so it is no fault to report.
    if (!TPrinterActivity::Instance().Stopped()) {
      Host().ShowError(e.what());
      return TJobResult::Failed;
    }
  }
  Host().SetStatus(1, (what + " cancelled.").toStdString());
  return TJobResult::Cancelled;
}

}  // namespace tessera
