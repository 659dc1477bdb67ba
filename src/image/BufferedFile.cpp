/*
 * Opens a file or a memory block as a stdio stream and reads it through a fixed buffer. Fill tops
 * up the buffer by moving the unread bytes to its start and reading after them. ReadByte calls
 * Fill once the buffer is used up. Seek either moves Index inside the buffered window or
 * repositions the stream and empties the buffer. stream_pos_ marks the file offset just past the
 * buffered bytes, so Position follows from it, Index and Last.
 */
#include "image/BufferedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tessera {

namespace {

[[noreturn]] void RaiseOpen(const std::string& name, const char* reason) {
  throw EInOutError(Format("Cannot open file \"%s\". %s", name.c_str(), reason));
}

}  // namespace

TBufferedFile::TBufferedFile(const std::string& file_name) : name_(file_name) {
  // Non-blocking open: a FIFO without a writer must not hang the caller.
  const int fd = ::open(file_name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) RaiseOpen(file_name, std::strerror(errno));
  struct stat st {};
  // If fstat fails, st stays zeroed, so the message below becomes "Not a regular file.".
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    RaiseOpen(file_name,
              S_ISDIR(st.st_mode) ? "It is a folder, not a file." : "Not a regular file.");
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  stream_ = ::fdopen(fd, "rb");
  if (stream_ == nullptr) {
    ::close(fd);
    RaiseOpen(file_name, std::strerror(errno));
  }
  size_ = st.st_size;
  Buffer = std::make_unique<uint8_t[]>(kBufferSize);
}

TBufferedFile::TBufferedFile(const std::string& bytes, std::string name) : name_(std::move(name)) {
  // An empty memory file cannot be opened; it reads as a file that ends at once.
  static char empty = 0;
  void* data = bytes.empty() ? static_cast<void*>(&empty) : const_cast<char*>(bytes.data());
  // An empty input gets one byte of stream, but size_ stays 0, so Fill returns at once and the
  // first ReadByte raises EReadError.
  stream_ = ::fmemopen(data, bytes.empty() ? 1 : bytes.size(), "rb");
  if (stream_ == nullptr) RaiseOpen(name_, std::strerror(errno));
  size_ = static_cast<int64_t>(bytes.size());
  Buffer = std::make_unique<uint8_t[]>(kBufferSize);
}

TBufferedFile::~TBufferedFile() {
  if (stream_ != nullptr) std::fclose(stream_);
}

void TBufferedFile::Fill(int32_t n) {
  if (n <= 0 || Available() >= n || n > BufferSize || stream_pos_ >= size_) return;
  if (Index > Last) {
    Index = 0;
    Last = -1;
  }
  // Compacting: with Index 10 and Last 19, the ten unread bytes move to 0..9 and Last becomes 9,
  // leaving BufferSize - 10 bytes of room.
  if (Index > 0) {
    std::memmove(Buffer.get(), Buffer.get() + Index, static_cast<size_t>(Last - Index + 1));
    Last -= Index;
    Index = 0;
  }
  const size_t room = static_cast<size_t>(BufferSize - (Last + 1));
  const size_t got = std::fread(Buffer.get() + Last + 1, 1, room, stream_);
  if (got < room && std::ferror(stream_)) {
    throw EInOutError(Format("Read error in file \"%s\"", name_.c_str()));
  }
  stream_pos_ += static_cast<int64_t>(got);
  Last += static_cast<int32_t>(got);
  // A file that shrank under us would otherwise look like an endless stream of nothing.
  if (got == 0) size_ = stream_pos_;
}

void TBufferedFile::Seek(int64_t position) {
  // The buffer holds file bytes [stream_pos_ - (Last + 1), stream_pos_); a target inside that
  // range only moves Index, with no stream call.
  const int64_t buffer_start = stream_pos_ - (Last + 1);
  if (position >= buffer_start && position < stream_pos_) {
    Index = static_cast<int32_t>(position - buffer_start);
    return;
  }
  if (position < 0) position = 0;
  if (std::fseek(stream_, static_cast<long>(position), SEEK_SET) != 0) {
    throw EInOutError(Format("Seek error in file \"%s\"", name_.c_str()));
  }
  stream_pos_ = position;
  Index = 0;
  Last = -1;
}

}  // namespace tessera
