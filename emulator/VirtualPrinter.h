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

namespace tessera {

struct TVirtualPrinterOptions {
  std::string link_path;         // symbolic link to the device, published by Start (optional)
  std::string store_dir;         // stored forms and graphics persist here (empty: memory only)
  std::string output_dir;        // printed labels land here as PNG files (empty: not saved)
  int32_t speed = 9600;          // the only line speed it understands
  std::string dip = "00000000";  // switch digits of the "o" report
  std::string identity = "NORVIK RK31 virtual printer";  // the answer to "O"
  int32_t memory_blocks = 4096;                          // 256-byte blocks of memory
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

  // The terminal device (/dev/pts/N) while running, else empty.
  std::string DevicePath() const;
  const TVirtualPrinterOptions& Options() const { return options_; }
  // Paths of the PNG files printed so far, oldest first.
  std::vector<std::string> PrintedFiles() const;

 private:
  struct TState;
  void Serve();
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
};

// Speeds the printer can be set to.
bool SupportedSpeed(int32_t speed);

}  // namespace tessera
