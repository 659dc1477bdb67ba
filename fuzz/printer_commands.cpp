// The virtual printer's command reader against any bytes: it must never crash, never
// grow without bound and always come back to reading commands once the line is quiet.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "emulator/PrinterInterpreter.h"
#include "platform/Errors.h"
#include "print/LabelRenderer.h"

namespace {

// Renders the first few labels of an input (the renderer is part of what "P" runs)
// and only counts the rest, so that one input stays fast.
class TFuzzOutput : public tessera::TLabelOutput {
 public:
  explicit TFuzzOutput(const tessera::TPrinterStore& store) : renderer_(store) {}
  void Print(const std::vector<std::string>& lines, const tessera::TLabelFields& fields,
             int32_t copies) override {
    if (rendered_++ < 3) renderer_.Render(lines, fields);
    (void)copies;
  }

 private:
  tessera::TLabelRenderer renderer_;
  int rendered_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses how the bytes arrive: in pieces of 1 to 64 bytes.
  const size_t piece = data[0] % 64 + 1;
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  tessera::TPrinterStore store("", 32);
  tessera::TPrinterClock clock([] { return std::time_t{1796601330}; });
  TFuzzOutput output(store);
  tessera::TPrinterInterpreter printer(store, clock, output);
  size_t answered = 0;
  for (size_t at = 0; at < bytes.size(); at += piece) {
    answered += printer.Feed(bytes.substr(at, piece)).size();
  }
  // Answers stay in proportion to what was sent: the echo, plus bounded replies.
  const size_t lines = static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
  if (answered > bytes.size() + lines * (32 * 256 + 1024)) std::abort();

  printer.LineQuiet();
  if (printer.ReceivingData()) std::abort();
  if (store.FreeBlocks() < 0 || store.UsedBlocks() > store.CapacityBlocks()) std::abort();
  return 0;
}
