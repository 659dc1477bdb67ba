/*
 * Wraps a TSerialDevice as one printer port. The device path comes from the named device or from
 * the mapping of the port number, and Open applies the fixed line settings. Write and Read turn
 * each device status into an ECommError through Fail. Read repeats issued reads until the count is
 * met, so a line that delivers in pieces still completes, while a read that brings nothing ends
 * with the quiet-line text "D". Open does nothing on an open port, and the destructor closes it.
 */
#include "link/CommPort.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace tessera {

TCommPort::TCommPort(uint8_t port_number, uint32_t baud_rate, uint8_t stop_bits, uint8_t parity,
                     uint8_t byte_size)
    : PortNumber(port_number),
      StopBits(stop_bits),
      Parity(parity),
      ByteSize(byte_size),
      BaudRate(baud_rate) {}

TCommPort::TCommPort(std::string device_path, uint32_t baud_rate, uint8_t stop_bits, uint8_t parity,
                     uint8_t byte_size)
    : PortNumber(0),
      StopBits(stop_bits),
      Parity(parity),
      ByteSize(byte_size),
      BaudRate(baud_rate),
      device_path_(std::move(device_path)) {}

TCommPort::~TCommPort() {
  Close();
}

// A non-empty device path wins; only an empty one falls back to the mapping of PortNumber, so a
// port built from a path keeps PortNumber 0.
std::string TCommPort::DevicePath() const {
  return device_path_.empty() ? SerialDevicePath(PortNumber) : device_path_;
}

// what() gets `message` unchanged. The detail names the device, or "COMn: no device" when the
// mapping gives nothing, and adds the device's last error when there is one.
void TCommPort::Fail(const std::string& message) const {
  const std::string path = DevicePath();
  throw ECommError(message, (path.empty() ? Format("COM%d: no device", PortNumber) : path) +
                                (device_.LastError().empty() ? "" : ": " + device_.LastError()));
}

void TCommPort::Open() {
  if (IsOpen()) return;
  const TSerialLine line{BaudRate, StopBits, Parity, ByteSize};
  switch (device_.Open(DevicePath(), line)) {
    case TSerialOpenResult::Ok:
      return;
    case TSerialOpenResult::CannotOpen:
      Fail("Error opening");
    case TSerialOpenResult::LineSettingsRefused:
      Fail("Error seting DCB");
    case TSerialOpenResult::TimeoutsRefused:
      Fail("Error seting timeouts");
  }
}

void TCommPort::Close() {
  device_.Close();
}

void TCommPort::Purge() {
  device_.Purge();
}

void TCommPort::Write(const uint8_t* buffer, int32_t count) {
  if (!IsOpen()) Fail("Error writing buffer");
  if (count <= 0) return;
  size_t written = 0;
  // The driver takes bytes only as its buffer empties at the line speed: a full buffer
  // must be allowed to drain before the first byte counts as late.
  const long long drain_ms =
      static_cast<long long>(kDriverBufferBytes) * 10 * 1000 / std::max<long long>(BaudRate, 1);
  // At 9600 baud drain_ms is 4096 * 10 * 1000 / 9600 = 4266 ms, so writing 10 bytes gets 10 * 100
  // + 4266 = 5266 ms; a huge count is clamped to INT_MAX.
  const long long allowance = static_cast<long long>(count) * kWriteTimeoutPerByteMs + drain_ms;
  const int timeout = static_cast<int>(std::min<long long>(allowance, INT_MAX));
  switch (device_.Write(buffer, static_cast<size_t>(count), timeout, written)) {
    case TSerialStatus::Ok:
      return;
    case TSerialStatus::TimedOut:
      // Unsent bytes are dropped before the failure is raised.
      device_.Purge();
      Fail("Timeout during write operation.");
    case TSerialStatus::NotOpen:
      Fail("Error writing buffer");
    case TSerialStatus::BadHandle:
      // No driver error mask exists here; the invalid descriptor is the whole story.
      Fail("COM Error: 0");
    case TSerialStatus::HungUp:
      Fail("Connection has been broken during write.");
    case TSerialStatus::Failed:
      Fail("Error to writing to com port.");
  }
}

void TCommPort::Read(uint8_t* buffer, int32_t count) {
  if (!IsOpen()) Fail("I");
  if (count < 0) count = 0;
  // The requested bytes are zeroed first, so any part a failed read leaves unfilled reads as zero.
  std::memset(buffer, 0, static_cast<size_t>(count));
  // A zero or negative count means every byte already waiting, and the buffer must hold that many.
  // When nothing is waiting it fails at once instead of waiting.
  if (count == 0) {
    count = static_cast<int32_t>(std::min<size_t>(device_.BytesWaiting(), INT32_MAX));
    if (count == 0) Fail("A");
  }
  size_t done = 0;
  const size_t wanted = static_cast<size_t>(count);
  while (done < wanted) {
    // One issued read lasts at most the driver's time-out. An issue that brings some bytes
    // is reissued for the rest; one that brings none means the line has gone quiet.
    size_t got = 0;
    const TSerialStatus status = device_.Read(buffer + done, wanted - done, read_timeout_ms_, got);
    done += got;
    switch (status) {
      case TSerialStatus::Ok:
        break;
      case TSerialStatus::TimedOut:
        // Only an issue that brings no byte counts as the quiet line; pending input is purged
        // before "D" is raised.
        if (got == 0) {
          device_.Purge();
          Fail("D");
        }
        break;
      case TSerialStatus::NotOpen:
        Fail("I");
      case TSerialStatus::BadHandle:
        Fail("B");
      case TSerialStatus::HungUp:
        Fail("F");
      case TSerialStatus::Failed:
        Fail("G");
    }
  }
}

uint8_t TCommPort::ReadByte() {
  uint8_t byte = 0;
  Read(&byte, 1);
  return byte;
}

char TCommPort::ReadChar() {
  return static_cast<char>(ReadByte());
}

void TCommPort::WriteString(const std::string& text) {
  Write(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()));
}

void TCommPort::WriteByte(uint8_t byte) {
  Write(&byte, 1);
}

}  // namespace tessera
