/*
 * Walks ports 1 to 4 and, on each, the speeds in the listed order, sending "FI" on a fresh
 * transient printer each time and stopping at the first port and speed whose answer holds "FI".
 * That printer is then asked "O" for its identity, and each step is reported through `show`.
 */
#include "link/Probe.h"

#include "link/CPrinter.h"
#include "platform/Errors.h"
#include "platform/Host.h"

namespace tessera {

namespace {
constexpr int32_t kProbePorts = 4;
constexpr int32_t kProbeSpeeds[] = {2400, 4800, 9600, 19200};
}  // namespace

TProbeResult AutoProbe(const TProbeText& show) {
  TProbeResult result;
  for (int32_t port = 1; port <= kProbePorts && !result.Found; ++port) {
    for (int32_t speed : kProbeSpeeds) {
      if (result.Found) break;
      TCPrinter printer(TCPrinter::TSettingsMode::Transient);
      show(Format("Probe COM%d at %d", port, speed));
      Host().ProcessEvents();
      printer.Port = port;
      printer.Speed = speed;
      TShowErrorsScope quiet(printer, false);
      try {
        printer.SendCommand("FI", TCPrinter::kDefaultPrompt, 0);
      } catch (const ETessera&) {
        // A missing or busy port is just not the printer's.
      }
      // A send that raised still reaches this test; only an answer holding "FI" marks the port as
      // found.
      if (printer.GetAnswerText().find("FI") == std::string::npos) continue;
      result.Found = true;
      result.Port = port;
      result.Speed = speed;
      try {
        printer.SendCommand("O", TCPrinter::kDefaultPrompt, 0);
        result.Identity = printer.GetAnswerText();
      } catch (const ETessera&) {
        // A failed "O" still counts as found, just with no identity.
        result.Identity.clear();
      }
      show(Format("Device found at COM%d at %d", port, speed) + result.Identity);
    }
  }
  if (!result.Found) show("Device not found !");
  return result;
}

}  // namespace tessera
