#include "platform/Stream.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <unistd.h>

#include "platform/Errors.h"

namespace tessera {

void TMemoryStream::SetPosition(int64_t position) {
  if (position < 0) position = 0;
  if (position > Size()) position = Size();
  position_ = position;
}

bool TMemoryStream::ReadByte(uint8_t& byte) {
  if (AtEnd()) return false;
  byte = static_cast<uint8_t>(data_[static_cast<size_t>(position_++)]);
  return true;
}

void TMemoryStream::Write(const std::string& bytes) {
  const size_t pos = static_cast<size_t>(position_);
  if (pos + bytes.size() > data_.size()) data_.resize(pos + bytes.size());
  data_.replace(pos, bytes.size(), bytes);
  position_ += static_cast<int64_t>(bytes.size());
}

void TMemoryStream::Clear() {
  data_.clear();
  position_ = 0;
}

TMemoryStream TMemoryStream::LoadFromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EInOutError("Cannot open file \"" + path + "\". " + std::strerror(errno));
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw EInOutError("Cannot read file \"" + path + "\".");
  return TMemoryStream(std::move(bytes));
}

void TMemoryStream::SaveToFile(const std::string& path) const { WriteFileAtomically(path, data_); }

void WriteFileAtomically(const std::string& path, const std::string& bytes) {
  const std::string temp = path + ".tmp-" + std::to_string(::getpid());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    throw EInOutError("Cannot create file \"" + path + "\". " + std::strerror(errno));
  }
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int saved = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      throw EInOutError("Cannot write file \"" + path + "\". " + std::strerror(saved));
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    const int saved = errno;
    ::unlink(temp.c_str());
    throw EInOutError("Cannot write file \"" + path + "\". " + std::strerror(saved));
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    const int saved = errno;
    ::unlink(temp.c_str());
    throw EInOutError("Cannot replace file \"" + path + "\". " + std::strerror(saved));
  }
}

}  // namespace tessera
