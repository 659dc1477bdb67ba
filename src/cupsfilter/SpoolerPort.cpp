/*
 * Adapts the link's port interface to a spooler filter: writes go to standard output, reads come
 * from descriptor 3, and Open and Close do nothing. Every fault raises ECommError, and its detail
 * names the queue's device. Read polls for each chunk with ReadTimeout, while Purge polls with no
 * wait, so draining never blocks.
 */
#include "cupsfilter/SpoolerPort.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace tessera::cups {

namespace {

const char kWhere[] = "the print queue's device";

// Each fault's detail starts with the same place, so the spooler's log tells which line failed.
[[noreturn]] void LineFault(const std::string& message, const std::string& why) {
  throw ECommError(message, std::string(kWhere) + ": " + why);
}

}  // namespace

TSpoolerPort::TSpoolerPort(uint32_t baud_rate) : TCommPort(std::string(kWhere), baud_rate) {}

void TSpoolerPort::Purge() {
  uint8_t scrap[4096];
  for (;;) {
    pollfd p{kBackChannelFd, POLLIN, 0};
    // A zero timeout returns as soon as nothing is waiting, or on any poll error, so Purge ends
    // instead of waiting.
    if (poll(&p, 1, 0) <= 0 || (p.revents & POLLIN) == 0) return;
    if (read(kBackChannelFd, scrap, sizeof scrap) <= 0) return;
  }
}

void TSpoolerPort::Write(const uint8_t* buffer, int32_t count) {
  for (int32_t done = 0; done < count;) {
    const ssize_t n = write(STDOUT_FILENO, buffer + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes is treated as a failure as well; retrying it could loop without end.
    if (n <= 0) LineFault("Error writing buffer", std::strerror(errno));
    done += static_cast<int32_t>(n);
  }
}

void TSpoolerPort::Read(uint8_t* buffer, int32_t count) {
  if (count <= 0) return;
  // Zeroed first, so a fault partway through leaves the unread tail at zero.
  std::memset(buffer, 0, static_cast<size_t>(count));
  for (int32_t done = 0; done < count;) {
    pollfd p{kBackChannelFd, POLLIN, 0};
    // The timeout applies to each wait, not to the whole read: a printer that answers in small
    // pieces may take longer in total.
    const int ready = poll(&p, 1, ReadTimeout());
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) LineFault("G", std::strerror(errno));
    if (ready == 0) LineFault("D", "no answer came back");
    // POLLNVAL means descriptor 3 is not open in this process.
    if (p.revents & POLLNVAL) LineFault("I", "the spooler gave no back channel");
    const ssize_t n = read(kBackChannelFd, buffer + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) LineFault("G", std::strerror(errno));
    if (n == 0) LineFault("F", "the back channel was closed");
    done += static_cast<int32_t>(n);
  }
}

}  // namespace tessera::cups
