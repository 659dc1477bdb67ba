#pragma once
// The one way the toolkit-free core reaches the user interface. The GUI installs a
// real host; tests install a recorder; without either, the silent default is used.

#include <string>

namespace tessera {

class TPrinterAbstract;

// Answers of a confirmation box.
enum class TConfirmResult { Yes, No, Cancel };

class THost {
 public:
  virtual ~THost() = default;

  // A modal information box with the system's own text (bytes in Windows-1251).
  virtual void ShowMessage(const std::string& text) { (void)text; }
  // A modal error box, as the toolkit shows an error that reached the message loop.
  virtual void ShowError(const std::string& text) { (void)text; }
  // A Yes/No question; the default answers No so that nothing destructive happens unasked.
  virtual TConfirmResult Confirm(const std::string& text) {
    (void)text;
    return TConfirmResult::No;
  }
  // One line of the monitor log ("Command>...", "Answer>...").
  virtual void Log(const std::string& line) { (void)line; }
  // Status-bar panel text: panel 0 hints and block counts, panel 1 progress and results.
  virtual void SetStatus(int panel, const std::string& text) {
    (void)panel;
    (void)text;
  }
  // Progress window text during transfers (empty text hides it).
  virtual void SetProgress(const std::string& text) { (void)text; }
  // Lets the window handle pending input during long exchanges.
  virtual void ProcessEvents() {}
  // True once the user asked to stop the transfer in progress. Transfers ask at their
  // progress points, right after ProcessEvents, and raise ECancelled.
  virtual bool CancelRequested() { return false; }
  // Opens the element property dialog on the given page; true when confirmed with OK.
  virtual bool EditElement(TPrinterAbstract& element, int page) {
    (void)element;
    (void)page;
    return false;
  }
};

// The host in force. Never null.
THost& Host();
// Installs a host (nullptr restores the silent default). The caller keeps ownership.
void SetHost(THost* host);

// Installs a host for the lifetime of a scope, restoring the previous one after.
class TScopedHost {
 public:
  explicit TScopedHost(THost* host);
  ~TScopedHost();
  TScopedHost(const TScopedHost&) = delete;
  TScopedHost& operator=(const TScopedHost&) = delete;

 private:
  THost* previous_;
};

}  // namespace tessera
