// The virtual printer's graphic print path on any picture bytes: stored with "GM" as a
// client sends them, placed with "GG" anywhere (off the label too) and printed. A picture
// that is not a two-colour PCX is refused with an answer; nothing may crash, and the
// printer reads commands again afterwards.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "emulator/LabelRenderer.h"
#include "emulator/PrinterInterpreter.h"
#include "platform/Errors.h"

using namespace tessera;

namespace {

class TRenderedOutput : public TLabelOutput {
 public:
  explicit TRenderedOutput(const TPrinterStore& store) : renderer_(store) {}
  void Print(const std::vector<std::string>& lines, const TLabelFields& fields,
             int32_t copies) override {
    const TBitmap label = renderer_.Render(lines, fields);
    if (label.Width() <= 0 || label.Height() <= 0 || copies < 1) std::abort();
    ++printed;
  }
  int printed = 0;

 private:
  TLabelRenderer renderer_;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The renderer hands each picture to the PCX reader through a temporary file.
  if (::access("/dev/shm", W_OK) == 0) ::setenv("TMPDIR", "/dev/shm", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  // Where the graphic goes: -128 to 127 dots each way, so edges and the outside are met.
  const int x = static_cast<int8_t>(data[0]) * 3, y = static_cast<int8_t>(data[1]) * 3;
  const int32_t length = data[2] % 2 ? 0 : 200;  // 0: the printer senses the label length
  const std::string picture(reinterpret_cast<const char*>(data + 3), size - 3);

  TPrinterStore store("", 64);
  TPrinterClock clock([] { return std::time_t{1796601330}; });
  TRenderedOutput output(store);
  TPrinterInterpreter printer(store, clock, output);
  printer.Feed(Format("GM\"PIC\",%zu\r\n", picture.size()));
  printer.Feed(picture);
  if (printer.ReceivingData()) std::abort();
  const std::string answer =
      printer.Feed(Format("N\r\nQ%d,24\r\nGG%d,%d,\"PIC\"\r\nP1\r\n", length, x, y));
  if (answer.find('>') == std::string::npos) std::abort();
  // Stored or not, the picture prints or is refused; the next label prints as usual.
  const int before = output.printed;
  printer.Feed("N\r\nQ40,24\r\nX1,1,1,8,8\r\nP1\r\n");
  if (output.printed != before + 1) std::abort();
  return 0;
}
