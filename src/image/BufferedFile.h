#pragma once
// A 64 KiB read buffer over a file, for decoders that take their input one byte at a time.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/Errors.h"

namespace tessera {

// Reading past the end of a file.
class EReadError : public EInOutError {
 public:
  EReadError() : EInOutError("Read beyond end of file") {}
};

class TBufferedFile {
 public:
  static constexpr int32_t kBufferSize = 65536;

  // Opens an existing regular file for reading; raises EInOutError naming the file when
  // it cannot. Devices and pipes are refused, so that a reader can never block or run forever.
  explicit TBufferedFile(const std::string& file_name);
  // Reads bytes held in memory (a picture just received from the printer); `bytes` must
  // outlive the reader. `name` is only for messages.
  TBufferedFile(const std::string& bytes, std::string name);
  ~TBufferedFile();
  TBufferedFile(const TBufferedFile&) = delete;
  TBufferedFile& operator=(const TBufferedFile&) = delete;

  // Tries to make at least n unread bytes available (no change for n <= 0, n above the
  // buffer size, enough bytes already buffered, or the stream at its end).
  void Fill(int32_t n);
  // The next byte; raises EReadError at the end of the file.
  uint8_t ReadByte() {
    if (Index > Last) {
      Fill(BufferSize);
      if (Index > Last) throw EReadError();
    }
    return Buffer[Index++];
  }
  // Offset in the file of the next byte ReadByte returns.
  int64_t Position() const { return stream_pos_ + Index - Last - 1; }
  // Moves the read position, reusing the buffer when the target is already in it.
  void Seek(int64_t position);
  int64_t Size() const { return size_; }
  // Unread bytes in the buffer.
  int32_t Available() const { return Last - Index + 1; }

  int32_t Index = 0;
  const int32_t BufferSize = kBufferSize;
  int32_t Last = -1;
  std::unique_ptr<uint8_t[]> Buffer;

 private:
  std::FILE* stream_ = nullptr;
  int64_t stream_pos_ = 0;  // offset in the file just after the buffered bytes
  int64_t size_ = 0;
  std::string name_;
};

}  // namespace tessera
