#pragma once
// A printer that misbehaves on demand: between the line and the command reader, it turns
// the reader's answers into what a faulty printer would send. Bytes in, bytes out, plus
// the points where the line should go quiet and whether the printer has died; the
// pseudo-terminal layer acts on those.

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "emulator/PrinterInterpreter.h"

namespace tessera {

enum class TFaultMode {
  None,      // a sound printer
  Silent,    // takes every byte, answers nothing
  EchoOnly,  // echoes every byte, never answers or prompts
  Garbage,   // answers each line with random bytes: no echo, no prompt
  Flood,     // after the first command line, sends without end
};

// The name on tessera-printer's command line ("silent", "echo-only", ...) and back.
const char* FaultModeName(TFaultMode mode);
bool ParseFaultMode(const std::string& name, TFaultMode& mode);

struct TFaultOptions {
  TFaultMode mode = TFaultMode::None;
  // After this many bytes of each answer (counted from the first byte sent after a new
  // command line began to arrive) the line goes quiet for stall_seconds. 0: never.
  int64_t stall_after = 0;
  double stall_seconds = 0;
  // Hangs up once this many bytes have been received. 0: never.
  int64_t hang_up_after = 0;
  // Seconds one label takes to print: the answer to "P" waits for all its labels.
  double print_seconds = 0;
};

// A point in the bytes to send before which the line is quiet for a while.
struct TPause {
  size_t at;
  double seconds;
  bool operator==(const TPause&) const = default;
};

struct TReply {
  std::string bytes;
  // Where the sender pauses, in order of `at` (a stall, or labels being printed).
  std::vector<TPause> pauses;
  // The printer has died: nothing more is sent, queued bytes included.
  bool hang_up = false;
};

class TFaultyPrinter {
 public:
  TFaultyPrinter(TPrinterInterpreter& interpreter, TFaultOptions options);

  TReply Receive(std::string_view bytes);
  // The line has been quiet for long (see TPrinterInterpreter::LineQuiet).
  TReply LineQuiet();
  // True once a flooding printer has started; MoreFlood gives its next bytes.
  bool Flooding() const { return flooding_; }
  std::string MoreFlood(size_t count);
  bool HungUp() const { return hung_up_; }

 private:
  void Answer(TReply& reply, const std::string& bytes);
  std::string Garbage();

  TPrinterInterpreter& interpreter_;
  TFaultOptions options_;
  int64_t received_ = 0;
  int64_t answer_bytes_ = 0;  // sent in answer to the current line
  bool line_start_ = true;    // the next byte received begins a new line
  bool flooding_ = false;
  bool hung_up_ = false;
  uint64_t flood_position_ = 0;
  std::mt19937 random_{20260613};
};

}  // namespace tessera
