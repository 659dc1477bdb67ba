/*
 * Opens a serial device or a TCP connection as one descriptor and gives it bounded, non-blocking
 * I/O. Open validates the line settings, takes exclusive use and sets raw mode. Read serves bytes
 * from the input_ read-ahead buffer first, then calls Fill until enough bytes arrive or the
 * deadline passes. Write loops over partial writes and polls for room whenever the device would
 * block. Port numbers map to device paths through a settings value, falling back to /dev/ttySn.
 */
#include "platform/SerialDevice.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/Errors.h"
#include "platform/SettingsStore.h"
#include "platform/TcpLine.h"

namespace tessera {

const char* const kSerialPortsKey = "Software\\NORVIK\\Serial Ports";

namespace {

// Maps a numeric rate to its termios speed constant. Only the listed rates pass, so 14400 is
// refused and Open reports LineSettingsRefused.
bool SpeedConstant(uint32_t baud, speed_t& speed) {
  static const struct {
    uint32_t baud;
    speed_t constant;
  } kSpeeds[] = {{50, B50},         {75, B75},         {110, B110},       {134, B134},
                 {150, B150},       {200, B200},       {300, B300},       {600, B600},
                 {1200, B1200},     {1800, B1800},     {2400, B2400},     {4800, B4800},
                 {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
                 {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600}};
  for (const auto& s : kSpeeds) {
    if (s.baud == baud) {
      speed = s.constant;
      return true;
    }
  }
  return false;
}

using TClock = std::chrono::steady_clock;

// Gives the remaining time for poll, clamped at zero. A passed deadline therefore becomes a poll
// that does not wait, rather than a negative value, which poll treats as an infinite wait.
int MillisecondsLeft(TClock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Sorts errno values into statuses. Errors meaning the device or connection is gone become HungUp,
// so callers can tell a lost line from other failures.
TSerialStatus StatusOf(int error) {
  switch (error) {
    case EBADF:
      return TSerialStatus::BadHandle;
    case EIO:
    case ENXIO:
    case ENODEV:
    case EPIPE:
    case ECONNRESET:
    case ECONNABORTED:
    case ETIMEDOUT:
      return TSerialStatus::HungUp;
    default:
      return TSerialStatus::Failed;
  }
}

// Serial devices belong to a group (dialout on Debian) whose members may use them; a user
// outside it is told how to join rather than just "Permission denied".
std::string PermissionAdvice(const std::string& path) {
  std::string owner = "dialout";
  struct stat info {};
  // When the device is owned by group 0, or its group has no name, the suggestion stays dialout.
  if (::stat(path.c_str(), &info) == 0 && info.st_gid != 0) {
    if (const struct group* entry = ::getgrgid(info.st_gid)) owner = entry->gr_name;
  }
  return " (serial devices are for members of the group " + owner + ": sudo usermod -aG " + owner +
         " \"$USER\", then log in again)";
}

}  // namespace

TSerialDevice::~TSerialDevice() {
  Close();
}

void TSerialDevice::Remember(const char* what, int error) {
  last_error_ = std::string(what) + ": " + std::strerror(error);
}

TSerialOpenResult TSerialDevice::Open(const std::string& path, const TSerialLine& line) {
  // An already open device is kept as it is, and the new path and line settings are not applied.
  if (IsOpen()) return TSerialOpenResult::Ok;
  last_error_.clear();
  busy_ = false;
  if (path.empty()) {
    last_error_ = "no device for this port";
    return TSerialOpenResult::CannotOpen;
  }
  if (IsTcpPath(path)) {
    const int fd = ConnectTcpLine(path, kTcpConnectTimeoutMs, lock_fd_, last_error_);
    if (fd < 0) {
      // Busy is set only when the TCP helper's message starts with kTcpLineInUse.
      busy_ = last_error_.rfind(kTcpLineInUse, 0) == 0;
      return TSerialOpenResult::CannotOpen;
    }
    fd_ = fd;
    socket_ = true;
    input_.clear();
    input_pos_ = 0;
    return TSerialOpenResult::Ok;
  }
  // Non-blocking from the start: a modem line without carrier would otherwise block open.
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  // The caller names the device; the reason alone follows it.
  if (fd < 0) {
    const int error = errno;
    busy_ = error == EBUSY;
    last_error_ = std::strerror(error);
    if (error == EACCES) last_error_ += PermissionAdvice(path);
    return TSerialOpenResult::CannotOpen;
  }
  // TIOCEXCL does not hold against root; the advisory lock does, among our own processes.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // EWOULDBLOCK means another descriptor holds the lock, and it is reported with the text of
    // EBUSY, as for a busy device.
    busy_ = errno == EWOULDBLOCK;
    last_error_ = std::strerror(errno == EWOULDBLOCK ? EBUSY : errno);
    ::close(fd);
    return TSerialOpenResult::CannotOpen;
  }
  fd_ = fd;
  input_.clear();
  input_pos_ = 0;

  termios tio{};
  // From here on fd_ is set, so any failure leaves the device open until Close.
  if (::tcgetattr(fd_, &tio) != 0) {
    Remember("tcgetattr", errno);
    return TSerialOpenResult::LineSettingsRefused;
  }
  ::ioctl(fd_, TIOCEXCL);

  speed_t speed;
  // Accepted settings are a listed rate, 5 to 8 data bits, parity 0 to 2 and stop bits 0 or 2.
  // This check comes before kSizes, which would otherwise be indexed outside its four entries.
  if (!SpeedConstant(line.baud_rate, speed) || line.byte_size < 5 || line.byte_size > 8 ||
      line.parity > 2 || (line.stop_bits != 0 && line.stop_bits != 2)) {
    last_error_ = "unsupported line settings";
    return TSerialOpenResult::LineSettingsRefused;
  }
  ::cfmakeraw(&tio);
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | IGNPAR | PARMRK);
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | HUPCL);
  static const tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
  // A byte_size of 7 picks kSizes[2], which is CS7. CLOCAL ignores the modem status lines, so a
  // line without carrier can still be used.
  tio.c_cflag |= kSizes[line.byte_size - 5] | CLOCAL | CREAD;
  if (line.parity != 0) tio.c_cflag |= PARENB | (line.parity == 1 ? PARODD : 0);
  if (line.stop_bits == 2) tio.c_cflag |= CSTOPB;
  // With VMIN and VTIME at zero, read returns at once with whatever is there, and the waiting is
  // done by poll in Fill.
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0 ||
      ::tcsetattr(fd_, TCSANOW, &tio) != 0) {
    Remember("tcsetattr", errno);
    return TSerialOpenResult::LineSettingsRefused;
  }
  // The printer expects DTR and RTS off; devices without modem lines refuse, which is fine.
  int lines = TIOCM_DTR | TIOCM_RTS;
  ::ioctl(fd_, TIOCMBIC, &lines);

  // Every wait is bounded by poll, which needs non-blocking reads and writes.
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags < 0 || ((flags & O_NONBLOCK) == 0 && ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK) != 0)) {
    Remember("fcntl", errno);
    return TSerialOpenResult::TimeoutsRefused;
  }
  return TSerialOpenResult::Ok;
}

void TSerialDevice::Close() {
  if (fd_ < 0) return;
  // A pseudo-terminal keeps the exclusive flag after we close; clear it for the next opener.
  if (!socket_) ::ioctl(fd_, TIOCNXCL);
  ::close(fd_);  // also releases the advisory lock
  fd_ = -1;
  if (lock_fd_ >= 0) ::close(lock_fd_);
  lock_fd_ = -1;
  socket_ = false;
  input_.clear();
  input_pos_ = 0;
}

// Waits up to timeout_ms for input and appends the bytes of at most one read to input_. TimedOut
// means poll saw nothing. Ok can still add no bytes when the read would block, and Read compares
// buffer sizes to notice that.
TSerialStatus TSerialDevice::Fill(int timeout_ms) {
  pollfd p{fd_, POLLIN, 0};
  int ready;
  do {
    ready = ::poll(&p, 1, timeout_ms);
  } while (ready < 0 && errno == EINTR);
  if (ready < 0) {
    Remember("poll", errno);
    return StatusOf(errno);
  }
  if (ready == 0) return TSerialStatus::TimedOut;
  if (p.revents & POLLNVAL) {
    last_error_ = "invalid descriptor";
    return TSerialStatus::BadHandle;
  }
  uint8_t chunk[4096];
  const ssize_t n = ::read(fd_, chunk, sizeof chunk);
  if (n > 0) {
    // Once everything buffered has been consumed, the buffer restarts from empty so it does not
    // keep growing across reads.
    if (input_pos_ == input_.size()) {
      input_.clear();
      input_pos_ = 0;
    }
    input_.insert(input_.end(), chunk, chunk + n);
    return TSerialStatus::Ok;
  }
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return TSerialStatus::Ok;
  if (n == 0) {
    last_error_ = socket_ ? "the printer closed the connection" : "the line was hung up";
    return TSerialStatus::HungUp;
  }
  Remember("read", errno);
  return StatusOf(errno);
}

TSerialStatus TSerialDevice::Read(uint8_t* buffer, size_t count, int timeout_ms, size_t& got) {
  got = 0;
  if (fd_ < 0) return TSerialStatus::NotOpen;
  const auto deadline = TClock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    const size_t take = std::min(count - got, input_.size() - input_pos_);
    // An empty buffer may have no storage at all, and memcpy must not see a null source.
    if (take > 0) std::memcpy(buffer + got, input_.data() + input_pos_, take);
    input_pos_ += take;
    got += take;
    if (got == count) return TSerialStatus::Ok;
    // After the deadline has passed, Fill still polls once without waiting, so bytes already
    // pending are taken. Only a round that adds nothing with zero time left ends in TimedOut.
    const int left = MillisecondsLeft(deadline);
    const size_t before = input_.size() - input_pos_;
    const TSerialStatus status = Fill(left);
    if (status != TSerialStatus::Ok) return status;
    if (left == 0 && input_.size() - input_pos_ == before) return TSerialStatus::TimedOut;
  }
}

TSerialStatus TSerialDevice::Write(const uint8_t* buffer, size_t count, int timeout_ms,
                                   size_t& written) {
  written = 0;
  if (fd_ < 0) return TSerialStatus::NotOpen;
  const auto deadline = TClock::now() + std::chrono::milliseconds(timeout_ms);
  do {
    // A connection the peer has closed must fail the write, not kill the program (SIGPIPE).
    const ssize_t n = socket_ ? ::send(fd_, buffer + written, count - written, MSG_NOSIGNAL)
                              : ::write(fd_, buffer + written, count - written);
    if (n >= 0) {
      written += static_cast<size_t>(n);
      // In a do-while, continue jumps to the condition, so the loop ends as soon as all bytes are
      // taken.
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN) {
      Remember("write", errno);
      return StatusOf(errno);
    }
    pollfd p{fd_, POLLOUT, 0};
    const int ready = ::poll(&p, 1, MillisecondsLeft(deadline));
    // An interrupted poll falls through to the loop condition, and the write is tried again.
    if (ready < 0 && errno != EINTR) {
      Remember("poll", errno);
      return StatusOf(errno);
    }
    if (ready == 0) return TSerialStatus::TimedOut;
    if (ready > 0 && (p.revents & POLLNVAL)) return TSerialStatus::BadHandle;
    // A hang-up or error counts only when POLLOUT is not also set. Otherwise the next write is
    // attempted, and its own result decides.
    if (ready > 0 && (p.revents & (POLLHUP | POLLERR)) && !(p.revents & POLLOUT)) {
      last_error_ = "the line was hung up";
      return TSerialStatus::HungUp;
    }
  } while (written < count);
  return TSerialStatus::Ok;
}

size_t TSerialDevice::BytesWaiting() {
  if (fd_ < 0) return 0;
  int queued = 0;
  // Returns the read-ahead buffer plus what the kernel has queued. A failed FIONREAD counts as
  // nothing queued.
  if (::ioctl(fd_, FIONREAD, &queued) != 0 || queued < 0) queued = 0;
  return input_.size() - input_pos_ + static_cast<size_t>(queued);
}

void TSerialDevice::Purge() {
  if (fd_ < 0) return;
  if (socket_) {
    // What has arrived is read away; what was sent is on the wire already.
    uint8_t chunk[4096];
    // MSG_DONTWAIT makes the drain stop at the first empty read instead of blocking.
    while (::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT) > 0) {
    }
  } else {
    ::tcflush(fd_, TCIOFLUSH);
  }
  input_.clear();
  input_pos_ = 0;
}

std::string DefaultSerialDevicePath(int port) {
  if (port < 1) return {};
  return "/dev/ttyS" + std::to_string(port - 1);
}

std::string SerialDeviceOverride(int port) {
  if (port < 1) return {};
  std::string path;
  // A missing value, or one stored as an integer, yields the empty path, which means no override.
  if (TSettingsKey::At(TSettingsRoot::Machine, kSerialPortsKey)
          .ReadString("COM" + std::to_string(port), path) != TValueStatus::Ok) {
    return {};
  }
  return path;
}

void SetSerialDeviceOverride(int port, const std::string& path) {
  if (port < 1 || port > kMaxSerialPort) {
    throw ETessera(Format("COM%d cannot be mapped to a device: ports are numbered 1 to %d.", port,
                          kMaxSerialPort));
  }
  const std::string name = "COM" + std::to_string(port);
  TSettingsKey key = TSettingsKey::At(TSettingsRoot::Machine, kSerialPortsKey);
  // Deleting the value, rather than storing an empty one, returns the port to its default device.
  if (path.empty()) {
    key.DeleteValue(name);
  } else {
    key.WriteString(name, path);
  }
}

std::string SerialDevicePath(int port) {
  const std::string chosen = SerialDeviceOverride(port);
  return chosen.empty() ? DefaultSerialDevicePath(port) : chosen;
}

}  // namespace tessera
