// Template text from anywhere (files, the memo, the printer's "FI" answer): the header
// reader and the draw list on the same text, then writing back, reading the written
// text again and drawing every element onto a small page.

#include <cstddef>
#include <cstdint>
#include <string>

#include "model/Template.h"
#include "platform/Errors.h"

using namespace tessera;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryStream stream(std::string(reinterpret_cast<const char*>(data), size));
  TTemplate label;
  // A bad number is an ordinary outcome of reading; what was read before it stays.
  try {
    label.Settings.LoadFromStream(stream);
  } catch (const EConvertError&) {
  }
  try {
    label.Elements.LoadFromStream(stream);
  } catch (const EConvertError&) {
  } catch (const ETessera&) {
    // A template over the bounds (elements, preview memory) is refused as a whole; what was
    // read up to there would be refused again, so there is nothing to write back.
    return 0;
  }
  const std::string written = label.Text();

  // What the program writes it must read back without error, and write the same again.
  TTemplate again;
  again.LoadFromText(written);
  if (again.Text() != written) __builtin_trap();

  TBitmap page(64, 48);
  TCanvas canvas(page);
  for (int i = 0; i < label.Elements.Count(); ++i) {
    TPrinterAbstract& element = label.Elements.Items(i);
    element.Selected = (i % 2) == 0;
    element.Draw(canvas);
    element.Intersects({0, 0, 64, 48});
    element.HitHandle({8, 8, 8, 8});
  }
  return 0;
}
