/*
 * Builds the program's windows around one host. The constructor sets the title and window icon and
 * installs the host in a scope. It then creates the main window and routes the host's message-box
 * owner, status text and element editing to it, and finally adds the debug monitor and the
 * progress window. The destructor unhooks those callbacks first, then frees the progress, main and
 * debug windows, and the host scope last.
 */
#include "app/Application.h"

#include <QApplication>
#include <QIcon>

#include <exception>

#include "dialogs/PropertyDialog.h"

namespace tessera {

TProgramWindows::TProgramWindows(std::unique_ptr<TQtHost> host)
    : host_(host ? std::move(host) : std::make_unique<TQtHost>()) {
  QCoreApplication::setApplicationName(kApplicationTitle);
  QIcon icon;
  for (int size : {16, 32, 48, 64, 256}) icon.addFile(QString(":/tessera/icon-%1.png").arg(size));
  QGuiApplication::setWindowIcon(icon);
  scope_ = std::make_unique<TScopedHost>(host_.get());
  main_ = std::make_unique<TfMain>();
  host_->SetBoxOwner(main_.get());
  TfMain* main = main_.get();
  host_->SetStatusSink(
      [main](int panel, const QString& text) { main->SetStatusText(panel, text); });
  // Any exception from the property dialog is shown through the host and counted as not confirmed,
  // so it never leaves the callback.
  host_->SetEditHandler([main](TPrinterAbstract& element, int page) {
    try {
      const bool confirmed =
          ShowPropertyDialog(&element, page, &main->Editor().Template.Settings, main);
      main->FocusPage();
      return confirmed;
    } catch (const std::exception& e) {
      Host().ShowError(e.what());
      return false;
    }
  });
  debug_ = std::make_unique<TfDebug>();
  host_->SetMonitor(debug_.get());
  main_->SetMonitor(debug_.get());
  progress_ = std::make_unique<TformProgress>();
}

TProgramWindows::~TProgramWindows() {
  // The host must not reach windows that are gone.
  host_->SetStatusSink(nullptr);
  host_->SetEditHandler(nullptr);
  host_->SetMonitor(nullptr);
  // The callbacks were cleared above, so nothing the host does while these windows are freed can
  // reach them.
  progress_.reset();
  main_.reset();
  debug_.reset();
  scope_.reset();
}

}  // namespace tessera
