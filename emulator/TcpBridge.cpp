#include "emulator/TcpBridge.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include "emulator/ByteRing.h"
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

using TClock = std::chrono::steady_clock;

double SecondsSince(TClock::time_point then, TClock::time_point now) {
  return std::chrono::duration<double>(now - then).count();
}

// Milliseconds until `seconds` after `then`, for poll; never negative.
int MillisecondsLeft(TClock::time_point then, double seconds, TClock::time_point now) {
  const double left = seconds - SecondsSince(then, now);
  return left <= 0 ? 0 : static_cast<int>(std::min(left * 1000 + 1, 3.6e6));
}

bool AllDigits(const std::string& text) {
  return !text.empty() && text.size() <= 5 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

TTcpBridge::TTcpBridge(std::string device_path, int32_t speed, std::string listen,
                       TTcpBridgeOptions options)
    : device_path_(std::move(device_path)),
      speed_(speed),
      listen_(std::move(listen)),
      options_(options) {}

TTcpBridge::~TTcpBridge() {
  Stop();
}

void SplitListenAddress(const std::string& listen, std::string& host, std::string& port) {
  const size_t colon = listen.rfind(':');
  if (colon == std::string::npos) throw ETessera("--listen needs HOST:PORT, not '" + listen + "'");
  host = listen.substr(0, colon);
  port = listen.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  // A port number, never a service name: "http" would quietly mean 80, and a number past
  // 65535 would wrap round to another port.
  if (!AllDigits(port) || std::atoi(port.c_str()) > 65535) {
    throw ETessera("--listen " + listen +
                   ": the port must be a number from 1 to 65535 (or 0 for a free one), for "
                   "example 127.0.0.1:9100");
  }
}

void TTcpBridge::Start() {
  std::string host, port;
  SplitListenAddress(listen_, host, port);
  if (!(options_.idle_seconds >= 0)) throw ETessera("The idle time-out cannot be negative");
  every_interface_ = host.empty();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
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
    if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, 16) == 0) {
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
  for (int fd : waiting_) ::close(fd);
  waiting_.clear();
  for (int& fd : {std::ref(listen_fd_), std::ref(stop_pipe_[0]), std::ref(stop_pipe_[1])}) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

void TTcpBridge::Serve() {
  for (;;) {
    int timeout = -1;
    if (!waiting_.empty()) {
      const int terminal = OpenTerminal(device_path_, speed_);
      if (terminal >= 0) {
        const int client = waiting_.front();
        waiting_.pop_front();
        // Echoes and prompts are a few bytes each and awaited one by one: no delay.
        const int on = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        Relay(client, terminal);
        ::close(terminal);
        ::close(client);
        continue;
      }
      if (!options_.queue) {
        // In use by a local program: the connection ends at once rather than mixing exchanges.
        std::fprintf(stderr, "tessera-printer: network connection refused, the line is in use\n");
        ::close(waiting_.front());
        waiting_.pop_front();
        continue;
      }
      timeout = 200;  // a local program holds the line: the queue waits for it
    }
    pollfd p[2] = {{listen_fd_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
    if (::poll(p, 2, timeout) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (p[1].revents) return;
    if (p[0].revents & POLLIN) {
      const int client = ::accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (client < 0) continue;
      if (waiting_.size() < kMaxWaiting) {
        waiting_.push_back(client);
      } else {
        ::close(client);
      }
    }
  }
}

void TTcpBridge::AcceptWaiting(bool current_done) {
  const int client = ::accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (client < 0) return;
  // Without a queue a follower is kept only once the current client has finished sending
  // (it hung up and came back, or another takes over): the relay ends for it as soon as
  // the one before has nothing left on its way.
  const size_t room = options_.queue ? kMaxWaiting : current_done ? 1 : 0;
  if (waiting_.size() < room) {
    waiting_.push_back(client);
  } else {
    ::close(client);  // one connection at a time: the sender hears so at once
  }
}

void TTcpBridge::Relay(int client, int terminal) {
  ++served_;
  TByteRing to_terminal(kBufferBytes), to_client(kBufferBytes);
  bool client_done = false;  // it sends no more: a half-close, or gone altogether
  bool client_dead = false;  // it cannot be written to either
  bool printer_gone = false;
  auto last_activity = TClock::now(), last_progress = last_activity;
  for (;;) {
    auto now = TClock::now();
    // A client that has finished sending gets its bytes to the printer and its answers back;
    // the printer's silence, or a follower in the queue, then ends it.
    const bool drained = to_terminal.Empty() || printer_gone;
    if (printer_gone && (to_client.Empty() || client_dead)) break;
    if (client_dead && drained) break;
    if (client_done && drained && to_client.Empty() &&
        (!waiting_.empty() || SecondsSince(last_progress, now) >= kLingerSeconds)) {
      break;
    }
    if (options_.idle_seconds > 0 && SecondsSince(last_activity, now) >= options_.idle_seconds) {
      std::fprintf(stderr,
                   "tessera-printer: network connection closed after %.0f s without a byte either "
                   "way (--idle-timeout)\n",
                   options_.idle_seconds);
      break;
    }
    int timeout = -1;
    if (options_.idle_seconds > 0) {
      timeout = MillisecondsLeft(last_activity, options_.idle_seconds, now);
    }
    if (client_done && drained && to_client.Empty()) {
      const int linger = MillisecondsLeft(last_progress, kLingerSeconds, now);
      timeout = timeout < 0 ? linger : std::min(timeout, linger);
    }

    // A side is read only while there is room for what it sends: the rest waits in the
    // kernel, which makes a fast sender slow down to the line's pace.
    const bool client_polled = !client_dead && (!client_done || !to_client.Empty());
    const short client_events = static_cast<short>(
        (!client_done && to_terminal.Free() > 0 ? POLLIN : 0) | (to_client.Empty() ? 0 : POLLOUT));
    const short terminal_events = static_cast<short>((to_client.Free() > 0 ? POLLIN : 0) |
                                                     (to_terminal.Empty() ? 0 : POLLOUT));
    pollfd p[4] = {{client_polled ? client : -1, client_events, 0},
                   {printer_gone ? -1 : terminal, terminal_events, 0},
                   {listen_fd_, POLLIN, 0},
                   {stop_pipe_[0], POLLIN, 0}};
    if (::poll(p, 4, timeout) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (p[3].revents) break;
    now = TClock::now();  // what happened, happened after the wait
    size_t length = 0;
    // An error or hang-up is reported even for a side not asked about: take it now rather
    // than wake on it again and again. (A client's half-close is no error: its last bytes
    // are still read.)
    if (p[0].revents & POLLERR) {
      client_done = client_dead = true;
      to_client.Clear();
    }
    if ((p[1].revents & (POLLHUP | POLLERR)) && !(terminal_events & POLLIN)) printer_gone = true;

    if (p[0].revents & (POLLIN | POLLHUP) && !client_done && to_terminal.Free() > 0) {
      char* span = to_terminal.WriteSpan(length);
      const ssize_t n = ::recv(client, span, length, 0);
      if (n > 0) {
        to_terminal.Commit(static_cast<size_t>(n));
        last_activity = now;
      } else if (n == 0) {
        client_done = true;  // what it sent still goes to the printer
        last_progress = now;
      } else if (errno != EAGAIN && errno != EINTR) {
        client_done = client_dead = true;
        to_client.Clear();
      }
    }
    if (p[1].revents & (POLLIN | POLLHUP | POLLERR) && to_client.Free() > 0) {
      char* span = to_client.WriteSpan(length);
      const ssize_t n = ::read(terminal, span, length);
      if (n > 0) {
        if (!client_dead) to_client.Commit(static_cast<size_t>(n));
        last_activity = last_progress = now;
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        printer_gone = true;  // the printer hung up
      }
    }
    if (p[1].revents & POLLOUT && !to_terminal.Empty()) {
      const char* span = to_terminal.ReadSpan(length);
      const ssize_t n = ::write(terminal, span, length);
      if (n > 0) {
        to_terminal.Consume(static_cast<size_t>(n));
        last_activity = last_progress = now;
      } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        printer_gone = true;
      }
    }
    if (p[0].revents & POLLOUT && !to_client.Empty()) {
      const char* span = to_client.ReadSpan(length);
      const ssize_t n = ::send(client, span, length, MSG_NOSIGNAL);
      if (n > 0) {
        to_client.Consume(static_cast<size_t>(n));
        last_activity = now;
      } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        client_done = client_dead = true;
        to_client.Clear();
      }
    }
    // Checked after the reads, so a client that closed and came back is not taken for a
    // second one.
    if (p[2].revents & POLLIN) AcceptWaiting(client_done);
  }
}

}  // namespace tessera
