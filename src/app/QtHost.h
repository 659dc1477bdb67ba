#pragma once
// The real host: where the toolkit-free core reaches the user. Message boxes, the two
// status-bar panels, the monitor log, pending events during transfers, element editing.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

#include "platform/Host.h"

namespace tessera {

class TfDebug;

class TQtHost : public THost {
 public:
  enum class TBoxKind { Information, Error, Question, SaveChanges };
  using TStatusSink = std::function<void(int panel, const QString& text)>;
  using TEditHandler = std::function<bool(TPrinterAbstract& element, int page)>;
  // Sees each command just before it goes to the printer; may raise ECancelled to stop
  // the exchange between two commands.
  using TCommandWatch = std::function<void(const std::string& command)>;

  TQtHost() = default;

  // Owner of the message boxes (the main window).
  void SetBoxOwner(QWidget* owner) { owner_ = owner; }
  void SetMonitor(TfDebug* monitor);
  void SetStatusSink(TStatusSink sink) { status_ = std::move(sink); }
  // The element property dialog; until one is set, editing changes nothing.
  void SetEditHandler(TEditHandler handler) { edit_ = std::move(handler); }
  // Empty for none. Whoever sets one clears it again.
  void SetCommandWatch(TCommandWatch watch) { watch_ = std::move(watch); }

  void ShowMessage(const std::string& text) override;
  void ShowError(const std::string& text) override;
  TConfirmResult Confirm(const std::string& text) override;
  void Log(const std::string& line) override;
  void SetStatus(int panel, const std::string& text) override;
  void SetProgress(const std::string& text) override;
  void ProcessEvents() override;
  bool CancelRequested() override;
  bool EditElement(TPrinterAbstract& element, int page) override;
  // "Save changes?" with Save (Yes), Discard (No) and Cancel.
  TConfirmResult AskSaveChanges(const std::string& text);

 protected:
  // Shows one modal box; tests replace it to answer without a nested event loop.
  virtual TConfirmResult RunBox(TBoxKind kind, const QString& text);

 private:
  QPointer<QWidget> owner_;
  QPointer<TfDebug> monitor_;
  TStatusSink status_;
  TEditHandler edit_;
  TCommandWatch watch_;
};

}  // namespace tessera
