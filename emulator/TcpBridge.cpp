#include "emulator/TcpBridge.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include "platform/Errors.h"

namespace tessera {

namespace {

speed_t SpeedConstant(int32_t speed) {
  switch (speed) {
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    default:
      return B9600;
  }
}

// The printer's terminal opened as a program opens it: raw, at the printer's speed, with
// the advisory lock, so that no local program talks to it during a connection.
int OpenTerminal(const std::string& path, int32_t speed) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  termios tio{};
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::tcgetattr(fd, &tio) != 0) {
    ::close(fd);
    return -1;
  }
  ::cfmakeraw(&tio);
  tio.c_cflag |= CLOCAL | CREAD;
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  if (::cfsetispeed(&tio, SpeedConstant(speed)) != 0 ||
      ::cfsetospeed(&tio, SpeedConstant(speed)) != 0 || ::tcsetattr(fd, TCSANOW, &tio) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Writes what it can of `pending` to `fd` without waiting; false when `fd` failed.
bool Flush(int fd, std::vector<char>& pending, bool socket) {
  while (!pending.empty()) {
    const ssize_t n = socket ? ::send(fd, pending.data(), pending.size(), MSG_NOSIGNAL)
                             : ::write(fd, pending.data(), pending.size());
    if (n < 0) return errno == EAGAIN || errno == EINTR;
    pending.erase(pending.begin(), pending.begin() + n);
  }
  return true;
}

}  // namespace

TTcpBridge::TTcpBridge(std::string device_path, int32_t speed, std::string listen)
    : device_path_(std::move(device_path)), speed_(speed), listen_(std::move(listen)) {}

TTcpBridge::~TTcpBridge() {
  Stop();
}

void TTcpBridge::Start() {
  std::string host, port;
  const size_t colon = listen_.rfind(':');
  if (colon == std::string::npos) throw ETessera("--listen needs HOST:PORT, not '" + listen_ + "'");
  host = listen_.substr(0, colon);
  port = listen_.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  const int lookup =
      ::getaddrinfo(host.empty() ? nullptr : host.c_str(), port.c_str(), &hints, &found);
  if (lookup != 0) throw ETessera("--listen " + listen_ + ": " + ::gai_strerror(lookup));
  int error = 0;
  for (const addrinfo* a = found; a && listen_fd_ < 0; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, 4) == 0) {
      listen_fd_ = fd;
    } else {
      error = errno;
      ::close(fd);
    }
  }
  ::freeaddrinfo(found);
  if (listen_fd_ < 0) {
    throw ETessera("--listen " + listen_ + ": cannot listen (" + std::strerror(error) + ")");
  }
  sockaddr_storage bound{};
  socklen_t size = sizeof bound;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&bound), &size);
  port_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                            : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  if (::pipe2(stop_pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    ::close(listen_fd_);
    listen_fd_ = -1;
    throw ETessera(std::string("cannot start the network bridge: ") + std::strerror(errno));
  }
  thread_ = std::thread([this] { Serve(); });
}

void TTcpBridge::Stop() {
  if (!thread_.joinable()) return;
  (void)!::write(stop_pipe_[1], "x", 1);
  thread_.join();
  for (int& fd : {std::ref(listen_fd_), std::ref(stop_pipe_[0]), std::ref(stop_pipe_[1])}) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

void TTcpBridge::Serve() {
  for (;;) {
    pollfd p[2] = {{listen_fd_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
    if (::poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (p[1].revents) return;
    const int client = ::accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (client < 0) continue;
    // Echoes and prompts are a few bytes each and awaited one by one: no coalescing delay.
    const int on = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    Relay(client);
    ::close(client);
  }
}

void TTcpBridge::Relay(int client) {
  const int terminal = OpenTerminal(device_path_, speed_);
  if (terminal < 0) {
    // In use by a local program: the connection ends at once rather than mixing exchanges.
    std::fprintf(stderr, "tessera-printer: network connection refused, the line is in use\n");
    return;
  }
  ++served_;
  std::vector<char> to_terminal, to_client;
  char chunk[4096];
  for (bool open = true; open;) {
    pollfd p[4] = {{client, static_cast<short>(POLLIN | (to_client.empty() ? 0 : POLLOUT)), 0},
                   {terminal, static_cast<short>(POLLIN | (to_terminal.empty() ? 0 : POLLOUT)), 0},
                   {listen_fd_, POLLIN, 0},
                   {stop_pipe_[0], POLLIN, 0}};
    if (::poll(p, 4, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (p[3].revents) break;
    if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      const ssize_t n = ::recv(client, chunk, sizeof chunk, 0);
      if (n > 0) {
        to_terminal.insert(to_terminal.end(), chunk, chunk + n);
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        open = false;
      }
    }
    if (p[1].revents & (POLLIN | POLLHUP | POLLERR)) {
      const ssize_t n = ::read(terminal, chunk, sizeof chunk);
      if (n > 0) {
        to_client.insert(to_client.end(), chunk, chunk + n);
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        open = false;  // the printer hung up
      }
    }
    if (open && (p[2].revents & POLLIN)) {
      // One connection at a time: a second one is closed at once, so its sender hears so.
      // (Checked after the reads: a client that closed and came back is no second one.)
      const int extra = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (extra >= 0) ::close(extra);
    }
    open = open && Flush(terminal, to_terminal, false) && Flush(client, to_client, true);
  }
  ::close(terminal);
}

}  // namespace tessera
