#pragma once
// The virtual printer's send queue.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>

#include "emulator/PrinterFaults.h"

namespace tessera {

// What the printer has still to send: appended at the back, consumed from the front
// with an offset (erasing the front byte by byte is quadratic on long answers), with
// the points where the line goes quiet as absolute byte positions. Pauses at one point
// add up.
class TOutputQueue {
 public:
  void Append(const TReply& reply) {
    for (const TPause& pause : reply.pauses) {
      const uint64_t at = appended_ + pause.at;
      if (!stalls_.empty() && stalls_.back().first == at) {
        stalls_.back().second += pause.seconds;
      } else {
        stalls_.emplace_back(at, pause.seconds);
      }
    }
    bytes_ += reply.bytes;
    appended_ += reply.bytes.size();
  }
  size_t Size() const { return bytes_.size() - offset_; }
  const char* Data() const { return bytes_.data() + offset_; }
  // Bytes that may go before the next stall point.
  size_t UntilStall() const {
    return stalls_.empty() ? Size() : static_cast<size_t>(stalls_.front().first - Sent());
  }
  // Once, when the bytes before a pause point are all sent: true, with its seconds.
  bool TakeStall(double& seconds) {
    if (stalls_.empty() || stalls_.front().first != Sent()) return false;
    seconds = stalls_.front().second;
    stalls_.pop_front();
    return true;
  }
  void Consume(size_t count) {
    offset_ += count;
    if (offset_ == bytes_.size()) {
      bytes_.clear();
      offset_ = 0;
    } else if (offset_ >= 65536 && offset_ * 2 >= bytes_.size()) {
      bytes_.erase(0, offset_);  // amortised: each byte is moved at most once more
      offset_ = 0;
    }
  }

 private:
  uint64_t Sent() const { return appended_ - Size(); }
  std::string bytes_;
  size_t offset_ = 0;
  uint64_t appended_ = 0;
  std::deque<std::pair<uint64_t, double>> stalls_;
};

}  // namespace tessera
