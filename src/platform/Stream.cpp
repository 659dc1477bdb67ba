#include "platform/Stream.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <climits>
#include <cstdlib>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Errors.h"

namespace tessera {

namespace {

std::string Reason(int error) {
  return std::strerror(error);
}

}  // namespace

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

TMemoryStream TMemoryStream::LoadFromFile(const std::string& path, int64_t max_bytes,
                                          const std::string& what) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw EInOutError("Cannot open file \"" + path + "\". " + Reason(errno));
  std::string bytes;
  auto fail = [&](const std::string& why) {
    ::close(fd);
    throw EInOutError("Cannot read file \"" + path + "\". " + why);
  };
  struct stat info {};
  if (::fstat(fd, &info) != 0) fail(Reason(errno));
  if (S_ISDIR(info.st_mode)) fail("It is a folder, not a file.");
  auto too_large = [&] {
    fail(Format("It is larger than %lld bytes, the most %s may have.",
                static_cast<long long>(max_bytes), what.empty() ? "a file" : what.c_str()));
  };
  if (max_bytes >= 0 && S_ISREG(info.st_mode) && info.st_size > max_bytes) too_large();
  if (S_ISREG(info.st_mode)) bytes.reserve(static_cast<size_t>(info.st_size));
  char buffer[65536];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(Reason(errno));
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
    if (max_bytes >= 0 && static_cast<int64_t>(bytes.size()) > max_bytes) too_large();
  }
  ::close(fd);
  return TMemoryStream(std::move(bytes));
}

void TMemoryStream::SaveToFile(const std::string& path) const {
  WriteFileAtomically(path, data_);
}

namespace {

// Folder and name of a path; "" as folder means the current one.
void SplitPath(const std::string& path, std::string& folder, std::string& name) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    folder.clear();
    name = path;
  } else {
    folder = path.substr(0, slash == 0 ? 1 : slash);
    name = path.substr(slash + 1);
  }
}

// Follows symbolic links in the last component so that the file they point at is replaced
// and the links stay. A link to a missing file creates that file.
std::string ResolveTarget(const std::string& path) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
    std::string link(PATH_MAX, '\0');
    const ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
    if (n < 0) throw EInOutError("Cannot follow the link \"" + current + "\". " + Reason(errno));
    link.resize(static_cast<size_t>(n));
    if (!link.empty() && link[0] != '/') {
      std::string folder, name;
      SplitPath(current, folder, name);
      if (!folder.empty()) link = (folder == "/" ? "/" : folder + "/") + link;
    }
    current = link;
  }
  throw EInOutError("Cannot write file \"" + path + "\". " + Reason(ELOOP));
}

// 0 when every byte is written, else the error.
int WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<size_t>(n);
  }
  return 0;
}

// Devices and pipes are written in place: replacing them would turn /dev/null into a file.
void WriteInPlace(const std::string& path, const std::string& shown, const std::string& bytes) {
  // Non-blocking open so that a pipe without a reader fails instead of hanging.
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    throw EInOutError(
        "Cannot write to \"" + shown + "\". " +
        (error == ENXIO ? std::string("Nothing is reading from it.") : Reason(error)));
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  if (const int error = WriteAll(fd, bytes)) {
    ::close(fd);
    throw EInOutError("Cannot write to \"" + shown + "\". " + Reason(error));
  }
  if (::close(fd) != 0) {
    throw EInOutError("Cannot write to \"" + shown + "\". " + Reason(errno));
  }
}

}  // namespace

int CreateTemporaryBeside(const std::string& folder, const std::string& name, std::string& temp) {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // "." and ".tmp-XXXXXX" take 12 bytes: a name near the limit lends them from its end.
  constexpr size_t kAdded = 12;
  const std::string kept =
      name.size() + kAdded > kMaxFileNameBytes ? name.substr(0, kMaxFileNameBytes - kAdded) : name;
  const std::string prefix = (folder.empty()  ? ""
                              : folder == "/" ? "/"
                                              : folder + "/") +
                             "." + kept + ".tmp-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[6];
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
      for (unsigned char& r : random) r = static_cast<unsigned char>(std::rand());
    }
    temp = prefix;
    for (unsigned char r : random) temp += kChars[r % (sizeof kChars - 1)];
    // 0666 less the umask, as a new file made any other way would get.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

void WriteFileAtomically(const std::string& path, const std::string& bytes, TWriteTarget mode) {
  if (path.empty()) throw EInOutError("Cannot write a file without a name.");
  const bool follow = mode == TWriteTarget::FollowLinks;
  const std::string target = follow ? ResolveTarget(path) : path;
  struct stat old {};
  bool exists = (follow ? ::stat(target.c_str(), &old) : ::lstat(target.c_str(), &old)) == 0;
  // Replaced as an entry, a link or a device is simply a name to take over: nothing of it
  // (not even its permissions) carries over to the new file.
  if (!follow && exists && !S_ISREG(old.st_mode) && !S_ISDIR(old.st_mode)) exists = false;
  if (exists && !S_ISREG(old.st_mode)) {
    if (S_ISCHR(old.st_mode) || S_ISFIFO(old.st_mode)) return WriteInPlace(target, path, bytes);
    throw EInOutError("Cannot write file \"" + path + "\". " +
                      (S_ISDIR(old.st_mode) ? std::string("It is a folder: give a file name.")
                                            : std::string("It is not a regular file.")));
  }
  // Replacing would get round a file's own write protection; writing in place would not.
  if (exists && ::access(target.c_str(), W_OK) != 0) {
    throw EInOutError("Cannot write file \"" + path + "\". " + Reason(errno));
  }
  std::string folder, name;
  SplitPath(target, folder, name);
  if (name.empty() || name == "." || name == "..") {
    throw EInOutError("Cannot write file \"" + path + "\". It names a folder: give a file name.");
  }
  std::string temp;
  const int fd = CreateTemporaryBeside(folder, name, temp);
  if (fd < 0) throw EInOutError("Cannot create file \"" + path + "\". " + Reason(errno));
  auto fail = [&](const std::string& what, int error) {
    ::close(fd);
    ::unlink(temp.c_str());
    throw EInOutError(what + " \"" + path + "\". " + Reason(error));
  };
  if (exists) {
    // The replacement keeps the old file's permissions and, where allowed, its owner.
    if (::fchmod(fd, old.st_mode & 07777) != 0) fail("Cannot keep the permissions of", errno);
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
      // Only root may give a file away; a group the user belongs to is still kept.
      [[maybe_unused]] const int ignored = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
  }
  if (const int error = WriteAll(fd, bytes)) fail("Cannot write file", error);
  if (::fsync(fd) != 0) fail("Cannot write file", errno);
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    throw EInOutError("Cannot write file \"" + path + "\". " + Reason(error));
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    throw EInOutError("Cannot replace file \"" + path + "\". " + Reason(error));
  }
  // The rename itself reaches the disk only with its folder.
  const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace tessera
