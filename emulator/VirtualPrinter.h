#pragma once
// A label printer at the far end of a pseudo-terminal: the partner of every printer
// feature in tests, and a device to try the program with before hardware is attached.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "emulator/PrinterFaults.h"

namespace tessera {

struct TVirtualPrinterOptions {
  std::string link_path;   // symbolic link to the device, published by Start (optional)
  std::string store_dir;   // stored forms and graphics persist here (empty: memory only)
  std::string output_dir;  // printed labels land here as PNG files (empty: not saved)
  int32_t speed = 9600;    // the only line speed it understands
  // Switch 1 on: the program sends the label length it designed, so a printer started
  // with the defaults prints what the proofs show.
  std::string dip = "10000000";                          // switch digits of the "o" report
  std::string identity = "NORVIK RK31 virtual printer";  // the answer to "O"
  int32_t memory_blocks = 4096;                          // 256-byte blocks of memory

  // Faults on demand (see docs/virtual-printer.md).
  TFaultMode fault = TFaultMode::None;
  std::string refuse;         // command lines starting with this answer "ERROR: refused"
  int64_t stall_after = 0;    // bytes of each answer before the line goes quiet (0: never)
  double stall_seconds = 0;   // how long it stays quiet then
  int64_t hang_up_after = 0;  // received bytes before the printer dies (0: never)
  std::string hang_up_on;     // a command line starting with this makes it die
  bool trailing = false;      // one space after every prompt
  bool sense_length = false;  // a label whose "Q" says 0 is as long as its elements need
  // The length of the labels on the stock: what a label whose "Q" says 0 is cut to when
  // the length is not sensed (each such print says so on standard error).
  int32_t stock_length = 400;
  int64_t print_ms = 0;              // time one label takes; "P" is answered when all are out
  int64_t paper_out_after = 0;       // labels before the paper runs out (0: never)
  int64_t hang_up_after_prints = 0;  // the printer dies right after this many "P" (0: never)
};

class TVirtualPrinter {
 public:
  // Checks the options (speed, switch digits); raises ETessera when they are unusable.
  explicit TVirtualPrinter(TVirtualPrinterOptions options);
  ~TVirtualPrinter();
  TVirtualPrinter(const TVirtualPrinter&) = delete;
  TVirtualPrinter& operator=(const TVirtualPrinter&) = delete;

  // Opens a pseudo-terminal pair, publishes the link and serves in a background thread.
  // Raises ETessera when the terminal, the link or the store cannot be set up.
  void Start();
  // Stops serving, closes the terminal and removes the link. Safe to call twice.
  void Stop();
  bool Running() const { return thread_.joinable(); }
  // The printer hung up as a fault asked: it serves no more and its device is gone.
  bool HungUp() const { return hung_up_; }

  // The terminal device (/dev/pts/N) while running, else empty.
  std::string DevicePath() const;
  const TVirtualPrinterOptions& Options() const { return options_; }
  // Paths of the PNG files printed so far, oldest first.
  std::vector<std::string> PrintedFiles() const;

 private:
  struct TState;
  void Serve();
  void HangUp();
  void PublishLink();
  void RemoveLink();

  TVirtualPrinterOptions options_;
  std::unique_ptr<TState> state_;
  std::thread thread_;
  int master_ = -1;
  int keeper_ = -1;  // our own open slave, so the line never hangs up between exchanges
  int wake_ = -1;    // eventfd that ends the serving loop
  int watch_ = -1;   // inotify on the slave, to notice the program closing the port
  std::string device_;
  mutable std::mutex mutex_;
  std::vector<std::string> printed_;
  std::atomic<bool> hung_up_{false};
};

// Speeds the printer can be set to.
bool SupportedSpeed(int32_t speed);

}  // namespace tessera
