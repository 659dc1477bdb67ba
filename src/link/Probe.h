#pragma once
// The auto-probe: tries ports 1 to 4 at 2400, 4800, 9600 and 19200 baud, in that order,
// until a printer echoes "FI". It reports through a text callback (each call replaces the
// text shown) and lets the window process pending events after each probe text.

#include <cstdint>
#include <functional>
#include <string>

namespace tessera {

struct TProbeResult {
  bool Found = false;
  int32_t Port = 0;
  int32_t Speed = 0;
  std::string Identity;  // the printer's answer to "O"
};

using TProbeText = std::function<void(const std::string& text)>;

// Never writes the port settings: the probe's printers are transient, so the user's
// saved port and speed stay as they were whatever happens during the probe.
TProbeResult AutoProbe(const TProbeText& show);

}  // namespace tessera
