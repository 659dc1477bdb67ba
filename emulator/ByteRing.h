#pragma once
// A fixed-size ring of bytes between two descriptors: filled and drained in place, so a
// relay neither grows without bound nor moves bytes around as it consumes them.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace tessera {

class TByteRing {
 public:
  explicit TByteRing(size_t capacity) : bytes_(capacity) {}

  size_t Size() const { return size_; }
  size_t Free() const { return bytes_.size() - size_; }
  bool Empty() const { return size_ == 0; }
  void Clear() { start_ = size_ = 0; }

  // The longest run of free bytes that can be filled in one go; Commit tells how many were.
  char* WriteSpan(size_t& length) {
    const size_t end = (start_ + size_) % bytes_.size();
    length = std::min(Free(), bytes_.size() - end);
    return bytes_.data() + end;
  }
  void Commit(size_t count) { size_ += std::min(count, Free()); }

  // The longest run of held bytes that can be taken in one go; Consume drops them.
  const char* ReadSpan(size_t& length) const {
    length = std::min(size_, bytes_.size() - start_);
    return bytes_.data() + start_;
  }
  void Consume(size_t count) {
    count = std::min(count, size_);
    start_ = (start_ + count) % bytes_.size();
    size_ -= count;
    if (size_ == 0) start_ = 0;  // the next fill gets the whole span
  }

 private:
  std::vector<char> bytes_;
  size_t start_ = 0;
  size_t size_ = 0;
};

}  // namespace tessera
