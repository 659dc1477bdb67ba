#pragma once
// The virtual printer's send queue.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "emulator/PrinterFaults.h"

namespace tessera {

// What the printer has still to send: appended at the back, consumed from the front
// with an offset (erasing the front byte by byte is quadratic on long answers), with
// the points where the line goes quiet as absolute byte positions.
class TOutputQueue {
 public:
  void Append(const TReply& reply) {
    for (size_t at : reply.stalls) stalls_.push_back(appended_ + at);
    bytes_ += reply.bytes;
    appended_ += reply.bytes.size();
  }
  size_t Size() const { return bytes_.size() - offset_; }
  const char* Data() const { return bytes_.data() + offset_; }
  // Bytes that may go before the next stall point.
  size_t UntilStall() const {
    return stalls_.empty() ? Size() : static_cast<size_t>(stalls_.front() - Sent());
  }
  // True once, when the bytes before a stall point are all sent.
  bool TakeStall() {
    if (stalls_.empty() || stalls_.front() != Sent()) return false;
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
  std::deque<uint64_t> stalls_;
};

}  // namespace tessera
