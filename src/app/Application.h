#pragma once
// The program's windows and host, created in start-up order after the printer link
// (TProgramPrinter) and the application object exist, and taken down before them.

#include <memory>

#include "app/MainWindow.h"
#include "app/ProgressWindow.h"
#include "app/QtHost.h"
#include "link/widgets/DebugWindow.h"

namespace tessera {

// The application title, shown in captions and message boxes.
inline constexpr const char* kApplicationTitle = TESSERA_TITLE;

class TProgramWindows {
 public:
  // Sets the application title, installs the host, creates fMain (its FormCreate runs),
  // then fDebug and formProgress, both hidden. A host may be given (tests); else a TQtHost.
  explicit TProgramWindows(std::unique_ptr<TQtHost> host = nullptr);
  ~TProgramWindows();
  TProgramWindows(const TProgramWindows&) = delete;
  TProgramWindows& operator=(const TProgramWindows&) = delete;

  TQtHost& host() { return *host_; }
  TfMain& fMain() { return *main_; }
  TfDebug& fDebug() { return *debug_; }
  TformProgress& formProgress() { return *progress_; }

 private:
  std::unique_ptr<TQtHost> host_;
  std::unique_ptr<TScopedHost> scope_;
  std::unique_ptr<TfMain> main_;
  std::unique_ptr<TfDebug> debug_;
  std::unique_ptr<TformProgress> progress_;
};

}  // namespace tessera
