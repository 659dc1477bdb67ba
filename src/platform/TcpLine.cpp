#include "platform/TcpLine.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Errors.h"

namespace tessera {

bool IsTcpPath(const std::string& path) {
  // A URL's scheme is case-insensitive: TCP:// is what some users type.
  const size_t length = std::strlen(kTcpScheme);
  // A string shorter than the scheme cannot match; this also keeps the index loop inside the
  // string.
  if (path.size() < length) return false;
  for (size_t i = 0; i < length; ++i) {
    if (std::tolower(static_cast<unsigned char>(path[i])) != kTcpScheme[i]) return false;
  }
  return true;
}

bool ParseTcpPath(const std::string& path, std::string& host, std::string& port) {
  if (!IsTcpPath(path)) return false;
  const std::string rest = path.substr(std::strlen(kTcpScheme));
  size_t colon;
  if (!rest.empty() && rest[0] == '[') {
    const size_t close = rest.find(']');
    if (close == std::string::npos || close + 1 >= rest.size() || rest[close + 1] != ':') {
      return false;
    }
    host = rest.substr(1, close - 1);
    colon = close + 1;
  } else {
    // The last colon separates the port, so a bare host with a colon in it (an unbracketed IPv6
    // address) is rejected below rather than split at the wrong place.
    colon = rest.rfind(':');
    if (colon == std::string::npos) return false;
    host = rest.substr(0, colon);
    if (host.find(':') != std::string::npos) return false;  // IPv6 needs brackets
  }
  port = rest.substr(colon + 1);
  // At most five digits keeps strtol far from overflow; the range check then rejects 0 and values
  // such as 99999.
  if (host.empty() || port.empty() || port.size() > 5 ||
      port.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  const long number = std::strtol(port.c_str(), nullptr, 10);
  return number >= 1 && number <= 65535;
}

std::string TcpLockPath(const std::string& host, const std::string& port) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string folder = runtime && *runtime
                                 ? std::string(runtime) + "/norvik-tessera"
                                 : "/tmp/norvik-tessera-" + std::to_string(::getuid());
  std::string name = host + "-" + port;
  // Slashes would make the host name a path inside the lock folder, so they and control bytes
  // become '_'. Colons stay, so "::1" gives "tcp-::1-9100.lock".
  for (char& c : name) {
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) c = '_';
  }
  return folder + "/tcp-" + name + ".lock";
}

namespace {

int TakeLock(const std::string& host, const std::string& port, std::string& error) {
  const std::string path = TcpLockPath(host, port);
  const std::string folder = path.substr(0, path.rfind('/'));
  // Only the last folder is created, with mode 0700; an existing one is used as it is.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    error = "cannot create the lock folder " + folder + ": " + std::strerror(errno);
    return -1;
  }
  // O_NOFOLLOW makes the open fail when the lock name is a symbolic link.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = "cannot open the lock file " + path + ": " + std::strerror(errno);
    return -1;
  }
  // The lock lasts as long as this descriptor is open. A second exchange fails at once with an
  // error beginning with kTcpLineInUse, which callers can test for.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    error = std::string(kTcpLineInUse) +
            ": another exchange with this printer is under way on this computer (" + path + ")";
    ::close(fd);
    return -1;
  }
  return fd;
}

// Connects one address within the time left; the socket or -1 with errno set.
int ConnectOne(const addrinfo& address, int timeout_ms) {
  const int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                          address.ai_protocol);
  if (fd < 0) return -1;
  if (::connect(fd, address.ai_addr, address.ai_addrlen) == 0) return fd;
  if (errno != EINPROGRESS) {
    const int e = errno;
    ::close(fd);
    errno = e;
    return -1;
  }
  // The timeout applies to each address on its own, so a host with several addresses can take
  // several timeouts in all.
  pollfd p{fd, POLLOUT, 0};
  int ready;
  do {
    ready = ::poll(&p, 1, timeout_ms);
  } while (ready < 0 && errno == EINTR);
  // A poll that returns 0 counts as a timeout; after a wake-up SO_ERROR holds the real outcome of
  // the connect, with 0 meaning connected.
  int e = ETIMEDOUT;
  if (ready > 0) {
    socklen_t size = sizeof e;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &e, &size) != 0) e = errno;
  } else if (ready < 0) {
    e = errno;
  }
  if (e == 0) return fd;
  ::close(fd);
  errno = e;
  return -1;
}

}  // namespace

int ConnectTcpLine(const std::string& path, int timeout_ms, int& lock_fd, std::string& error) {
  lock_fd = -1;
  std::string host, port;
  if (!ParseTcpPath(path, host, port)) {
    error = "a network printer is named tcp://HOST:PORT (port 1-65535)";
    // tcp://::1:9100 cannot tell the address from the port.
    const std::string rest = IsTcpPath(path) ? path.substr(std::strlen(kTcpScheme)) : "";
    if (rest.find('[') == std::string::npos && std::count(rest.begin(), rest.end(), ':') > 1) {
      error += "; an IPv6 address goes in brackets: tcp://[" + rest.substr(0, rest.rfind(':')) +
               "]" + rest.substr(rest.rfind(':'));
    }
    return -1;
  }
  // The lock is taken before the host lookup, so a second exchange is refused without touching the
  // network.
  const int lock = TakeLock(host, port, error);
  if (lock < 0) return -1;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int lookup = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
  if (lookup != 0) {
    error = "cannot find the host " + host + " (" + ::gai_strerror(lookup) + ")";
    ::close(lock);
    return -1;
  }
  int fd = -1;
  int last = 0;
  for (const addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = ConnectOne(*a, timeout_ms);
    if (fd < 0) last = errno;
  }
  ::freeaddrinfo(found);
  if (fd < 0) {
    if (last == ECONNREFUSED) {
      error = "connection refused; check that the printer or device server is on and that " + port +
              " is its port";
    } else if (last == ETIMEDOUT) {
      // With the default 5000 ms this reads "within 5 s".
      error = Format("no answer to the connection within %d s; check the address and the network",
                     timeout_ms / 1000);
    } else {
      error = std::string("cannot connect (") + std::strerror(last) + ")";
    }
    ::close(lock);
    return -1;
  }
  // Command lines are short and each waits for its echo: send them at once.
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  // The socket stays non-blocking, as set in ConnectOne.
  lock_fd = lock;
  return fd;
}

}  // namespace tessera
