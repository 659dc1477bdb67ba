#pragma once
// A byte stream with a position, as the template readers and writers expect.
// One character is one byte; nothing here knows about code pages.

#include <cstdint>
#include <string>

namespace tessera {

class TMemoryStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::string bytes) : data_(std::move(bytes)) {}

  int64_t Size() const { return static_cast<int64_t>(data_.size()); }
  int64_t Position() const { return position_; }
  // Positions are clamped to 0..Size().
  void SetPosition(int64_t position);
  bool AtEnd() const { return position_ >= Size(); }

  // Reads one byte; returns false at the end of the stream.
  bool ReadByte(uint8_t& byte);
  // Writes at the current position, overwriting and then extending.
  void Write(const std::string& bytes);
  void Clear();

  const std::string& Bytes() const { return data_; }

  // Whole files. Raise EInOutError with a message naming the file on failure.
  static TMemoryStream LoadFromFile(const std::string& path);
  // Writes a temporary file beside the target and renames it over the target,
  // so that a failure never leaves a truncated file where the old one was.
  void SaveToFile(const std::string& path) const;

 private:
  std::string data_;
  int64_t position_ = 0;
};

// Atomic whole-file write used by every writer of output files.
void WriteFileAtomically(const std::string& path, const std::string& bytes);

}  // namespace tessera
