/*
 * Sits between the line and TPrinterInterpreter and reshapes what comes back according to a fault
 * mode. Receive first cuts the input short once the hang-up byte count is reached. It then walks
 * the input in pieces that each end at a newline, and for each piece it feeds the interpreter,
 * echoes, answers garbage or starts a flood, depending on the mode. Answer appends each answer to
 * the reply and marks a stall where the current line's answer crosses stall_after. Once flooding_
 * is set, input is ignored and MoreFlood supplies the bytes.
 */
#include "emulator/PrinterFaults.h"

#include <algorithm>

namespace tessera {

namespace {

struct TModeName {
  TFaultMode mode;
  const char* name;
};
constexpr TModeName kModeNames[] = {{TFaultMode::None, "none"},
                                    {TFaultMode::Silent, "silent"},
                                    {TFaultMode::EchoOnly, "echo-only"},
                                    {TFaultMode::Garbage, "garbage"},
                                    {TFaultMode::Flood, "flood"}};

// What a flooding printer repeats: lines of text that never hold a prompt.
constexpr std::string_view kFloodLine = "FLOOD 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n";

}  // namespace

const char* FaultModeName(TFaultMode mode) {
  for (const TModeName& m : kModeNames) {
    if (m.mode == mode) return m.name;
  }
  return "none";
}

bool ParseFaultMode(const std::string& name, TFaultMode& mode) {
  for (const TModeName& m : kModeNames) {
    if (name == m.name) {
      mode = m.mode;
      return true;
    }
  }
  return false;
}

TFaultyPrinter::TFaultyPrinter(TPrinterInterpreter& interpreter, TFaultOptions options)
    : interpreter_(interpreter), options_(options) {}

// Only the chunk whose bytes carry the line's answer count across stall_after gets the pause,
// placed just after the byte that reaches it. Example: stall_after 10, answer_bytes_ 6 and 8 new
// bytes put the pause 4 bytes into this chunk.
void TFaultyPrinter::Answer(TReply& reply, const std::string& bytes) {
  if (bytes.empty()) return;
  const int64_t stall = options_.stall_after;
  if (stall > 0 && answer_bytes_ < stall && answer_bytes_ + int64_t(bytes.size()) >= stall) {
    reply.pauses.push_back(
        {reply.bytes.size() + static_cast<size_t>(stall - answer_bytes_), options_.stall_seconds});
  }
  answer_bytes_ += static_cast<int64_t>(bytes.size());
  reply.bytes += bytes;
}

std::string TFaultyPrinter::Garbage() {
  std::uniform_int_distribution<int> length(1, 48), byte(0, 255);
  std::string out(static_cast<size_t>(length(random_)), '\0');
  for (char& c : out) {
    do {
      c = static_cast<char>(byte(random_));
    } while (c == '>');  // never anything a reader could take for a prompt
  }
  return out;
}

TReply TFaultyPrinter::Receive(std::string_view bytes) {
  TReply reply;
  if (hung_up_) return reply;
  if (options_.hang_up_after > 0) {
    // Example: a limit of 100 with 95 received and 10 arriving reads only 5, and whatever those
    // produce is later replaced by the hang-up reply.
    const int64_t left = options_.hang_up_after - received_;
    if (int64_t(bytes.size()) >= left) {
      bytes = bytes.substr(0, static_cast<size_t>(left));
      hung_up_ = true;
    }
  }
  received_ += static_cast<int64_t>(bytes.size());
  // Line by line, so that each answer's stall is counted from the start of its line.
  while (!bytes.empty() && !flooding_) {
    // One past the first newline, or the whole rest when there is none: for AB, LF, CD the piece
    // is AB and the LF.
    const size_t end = std::min(bytes.find('\n'), bytes.size() - 1) + 1;
    const std::string_view piece = bytes.substr(0, end);
    bytes.remove_prefix(end);
    if (line_start_) answer_bytes_ = 0;
    const bool line_end = piece.back() == '\n';
    line_start_ = line_end;
    switch (options_.mode) {
      case TFaultMode::None: {
        // The interpreter's print offsets count within its own output, which Answer appends
        // starting here.
        const size_t base = reply.bytes.size();
        Answer(reply, interpreter_.Feed(piece));
        for (const TPrintedLabels& print : interpreter_.TakePrints()) {
          if (options_.print_seconds <= 0) continue;
          reply.pauses.push_back(
              {base + print.answer_at, options_.print_seconds * static_cast<double>(print.labels)});
        }
        if (interpreter_.HungUp()) hung_up_ = true;
        break;
      }
      case TFaultMode::Silent:
        break;
      case TFaultMode::EchoOnly:
        Answer(reply, std::string(piece));
        break;
      case TFaultMode::Garbage:
        // Partial lines get nothing; each finished line gets one burst.
        if (line_end) Answer(reply, Garbage());
        break;
      case TFaultMode::Flood:
        Answer(reply, std::string(piece));
        // The first finished line starts the flood; the loop then stops and the rest of the input
        // is dropped.
        flooding_ = line_end;
        break;
    }
    if (hung_up_) break;
  }
  if (hung_up_) {
    reply = TReply{};
    reply.hang_up = true;
  }
  // Stalls and print pauses are pushed separately, so they are ordered by position here; stable
  // sorting keeps equal positions in push order.
  std::stable_sort(reply.pauses.begin(), reply.pauses.end(),
                   [](const TPause& a, const TPause& b) { return a.at < b.at; });
  return reply;
}

TReply TFaultyPrinter::LineQuiet() {
  TReply reply;
  if (!hung_up_ && options_.mode == TFaultMode::None) Answer(reply, interpreter_.LineQuiet());
  return reply;
}

// Continues the flood line where the last call stopped, so consecutive calls join without a seam;
// before the flood starts it gives nothing.
std::string TFaultyPrinter::MoreFlood(size_t count) {
  std::string out;
  if (!flooding_) return out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    out += kFloodLine[flood_position_++ % kFloodLine.size()];
  }
  return out;
}

}  // namespace tessera
