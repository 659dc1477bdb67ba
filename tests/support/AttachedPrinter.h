#pragma once
// A virtual printer started on its own pty, with the program's printer link pointed at it:
// what every test of a window that talks to the printer sets up. Destroy it after the
// windows, so no window outlives the link it uses.

#include <memory>

#include "emulator/VirtualPrinter.h"
#include "link/CPrinter.h"

namespace tessera::testing {

class TAttachedPrinter {
 public:
  explicit TAttachedPrinter(const TVirtualPrinterOptions& options)
      : printer_(std::make_unique<TVirtualPrinter>(options)) {
    printer_->Start();
    program_printer_ = std::make_unique<TProgramPrinter>();
    CPrinter().DevicePath = printer_->DevicePath();
  }
  ~TAttachedPrinter() {
    program_printer_.reset();
    printer_->Stop();
  }
  TAttachedPrinter(const TAttachedPrinter&) = delete;
  TAttachedPrinter& operator=(const TAttachedPrinter&) = delete;

  TVirtualPrinter& Printer() { return *printer_; }

 private:
  std::unique_ptr<TVirtualPrinter> printer_;
  std::unique_ptr<TProgramPrinter> program_printer_;
};

}  // namespace tessera::testing
