#pragma once
// One serial port of the printer link: opened for a single exchange, fixed line settings,
// and every failure raised with the link's own message text ("Error opening", "D", ...).

#include <cstdint>
#include <string>

#include "platform/Errors.h"
#include "platform/SerialDevice.h"

namespace tessera {

// A serial-port failure. what() is the link's message text exactly; Detail() adds what the
// operating system said (the device path and reason), for logs and the command-line tool.
class ECommError : public ETessera {
 public:
  ECommError(const std::string& message, std::string detail)
      : ETessera(message), detail_(std::move(detail)) {}
  const std::string& Detail() const { return detail_; }
  // The read time-out "D": the line has gone quiet. Callers treat it as the normal end.
  bool QuietLine() const { return std::string(what()) == "D"; }

 private:
  std::string detail_;
};

class TCommPort {
 public:
  // A port named by its number ("COM3" is 3); the device comes from the port mapping.
  TCommPort(uint8_t port_number, uint32_t baud_rate, uint8_t stop_bits = 0, uint8_t parity = 0,
            uint8_t byte_size = 8);
  // A port on a named device, for callers that bypass the mapping.
  TCommPort(std::string device_path, uint32_t baud_rate, uint8_t stop_bits = 0, uint8_t parity = 0,
            uint8_t byte_size = 8);
  virtual ~TCommPort();
  TCommPort(const TCommPort&) = delete;
  TCommPort& operator=(const TCommPort&) = delete;

  // Reads exactly `count` bytes. A quiet line ends the read with "D" after ReadTimeout()
  // without a byte (one second unless changed); the bytes that did arrive stay at the
  // front of `buffer`.
  virtual void Read(uint8_t* buffer, int32_t count);
  // Writes exactly `count` bytes, allowing 100 ms per byte still to send plus the time a
  // full driver buffer takes to go out at the line speed.
  virtual void Write(const uint8_t* buffer, int32_t count);
  virtual void Open();
  virtual void Close();
  // Drops unsent and unread bytes in both directions; harmless when closed.
  virtual void Purge();

  bool IsOpen() const { return device_.IsOpen(); }
  // The last Open failed because another program holds the port.
  bool Busy() const { return device_.Busy(); }
  uint8_t ReadByte();
  char ReadChar();
  void WriteString(const std::string& text);
  void WriteByte(uint8_t byte);

  // How long one read waits for a byte before the line counts as quiet. The link shortens
  // it to a few character times where it only waits for the end of an answer.
  void SetReadTimeout(int milliseconds) { read_timeout_ms_ = milliseconds; }
  int ReadTimeout() const { return read_timeout_ms_; }

  // The device this port opens (the mapping of the port number, or the named device).
  std::string DevicePath() const;

  const uint8_t PortNumber;
  const uint8_t StopBits;
  const uint8_t Parity;
  const uint8_t ByteSize;
  const uint32_t BaudRate;

  // The driver's total read time-out for one issued read, and the write allowance per byte.
  static constexpr int kReadTimeoutMs = 1000;
  static constexpr int kWriteTimeoutPerByteMs = 100;
  // What a serial driver or pseudo-terminal buffers before a writer has to wait.
  static constexpr int kDriverBufferBytes = 4096;

 private:
  [[noreturn]] void Fail(const std::string& message) const;

  std::string device_path_;
  TSerialDevice device_;
  int read_timeout_ms_ = kReadTimeoutMs;
};

}  // namespace tessera
