#pragma once
// A serial line on a POSIX terminal device: raw bytes with fixed line settings, exclusive
// use, and reads and writes that wait no longer than the caller allows. It reports what
// happened as a status; the printer link turns statuses into its own messages.
//
// Port numbers ("COM1", "COM2", ...) name devices through the settings store: every port
// has a default device and the user may set another one.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tessera {

enum class TSerialOpenResult {
  Ok,
  CannotOpen,           // no such device, no permission, or in use by another opener
  LineSettingsRefused,  // speed, data bits, parity or stop bits not accepted
  TimeoutsRefused,      // the device cannot do bounded (non-blocking) I/O
};

enum class TSerialStatus {
  Ok,
  TimedOut,  // the time ran out first; what did arrive (or leave) is counted
  NotOpen,
  BadHandle,  // the descriptor is not valid any more
  HungUp,     // the other end went away (device unplugged, pseudo-terminal closed)
  Failed,     // any other error of the operating system
};

struct TSerialLine {
  uint32_t baud_rate = 9600;
  uint8_t stop_bits = 0;  // 0 one, 1 one and a half (not available), 2 two
  uint8_t parity = 0;     // 0 none, 1 odd, 2 even (3 mark and 4 space not available)
  uint8_t byte_size = 8;  // 5 to 8
};

class TSerialDevice {
 public:
  TSerialDevice() = default;
  ~TSerialDevice();
  TSerialDevice(const TSerialDevice&) = delete;
  TSerialDevice& operator=(const TSerialDevice&) = delete;

  // A path "tcp://HOST:PORT" connects to a network printer or serial device server instead:
  // the same bytes, with exclusive use as a lock file per printer (TcpLine.h).
  // Opens the device for exclusive use (TIOCEXCL against other programs, plus an advisory
  // lock that also stops a second opener running as root) and sets raw mode with the line
  // settings and no flow control. After LineSettingsRefused or TimeoutsRefused the device
  // stays open; Close releases it.
  TSerialOpenResult Open(const std::string& path, const TSerialLine& line);
  bool IsOpen() const { return fd_ >= 0; }
  void Close();
  // The operating system's reason for the last failed operation, for diagnostics.
  const std::string& LastError() const { return last_error_; }
  // The last Open failed only because another opener holds the device (or, for a network
  // printer, its lock on this computer): waiting may help, unlike any other failure.
  bool Busy() const { return busy_; }

  // Reads up to `count` bytes, returning as soon as all have arrived or `timeout_ms` has
  // passed. `got` tells how many arrived in either case.
  TSerialStatus Read(uint8_t* buffer, size_t count, int timeout_ms, size_t& got);
  // Writes `count` bytes, waiting at most `timeout_ms` for the device to take them.
  TSerialStatus Write(const uint8_t* buffer, size_t count, int timeout_ms, size_t& written);
  // Bytes received and not read yet.
  size_t BytesWaiting();
  // Drops everything received and not read, and everything written and not sent yet.
  // Harmless on a closed device.
  void Purge();

 private:
  TSerialStatus Fill(int timeout_ms);
  void Remember(const char* what, int error);

  int fd_ = -1;
  int lock_fd_ = -1;            // a network printer's lock, held while connected
  bool socket_ = false;         // fd_ is a network connection
  std::vector<uint8_t> input_;  // read ahead from the device, served before the device
  size_t input_pos_ = 0;
  std::string last_error_;
  bool busy_ = false;
};

// COM port numbers run from 1 to kMaxSerialPort everywhere a port is named.
constexpr int kMaxSerialPort = 255;

// Port number to device path. Ports below 1 have no device (the empty path).
std::string DefaultSerialDevicePath(int port);
// The device the user chose for a port; empty when none was chosen.
std::string SerialDeviceOverride(int port);
// Chooses a device for a port; an empty path returns the port to its default.
// Raises EInOutError when the settings cannot be saved, ETessera for a port outside
// 1..kMaxSerialPort.
void SetSerialDeviceOverride(int port, const std::string& path);
// The device a port opens: the user's choice, else the default.
std::string SerialDevicePath(int port);
// The settings key of the mapping (machine root), values "COM1", "COM2", ...
extern const char* const kSerialPortsKey;

}  // namespace tessera
