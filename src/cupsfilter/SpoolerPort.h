#pragma once
// The printer line as a print spooler's filter sees it: what the filter writes goes to the
// queue's device through its standard output, and the printer's answers come back through
// the spooler's back channel (descriptor 3), when the device's backend relays them.

#include <cstdint>

#include "link/CommPort.h"

namespace tessera::cups {

class TSpoolerPort : public TCommPort {
 public:
  explicit TSpoolerPort(uint32_t baud_rate);
  void Open() override {}
  void Close() override {}
  // Reads away whatever the back channel holds, so an exchange starts clean.
  void Purge() override;
  void Write(const uint8_t* buffer, int32_t count) override;
  void Read(uint8_t* buffer, int32_t count) override;

  static constexpr int kBackChannelFd = 3;
};

}  // namespace tessera::cups
