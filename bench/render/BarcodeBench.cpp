// Barcode preview generation: every kind at a typical label size, with and without the
// human-readable line (which loads the glyph file each time), and a long Code 39.

#include <benchmark/benchmark.h>

#include <string>

#include "render/BarcodeGenerator.h"

namespace {

// Times TBarcodeGenerator making preview bitmaps, with fixed bar widths and height. Generate sets
// the generator up, then sets the text and reads Bitmap() on each iteration. It reports symbols
// per second, dots per second and the last bitmap's size. kTexts is indexed by kind, so kind
// numbers must stay within 0 to 4.
const char* const kTexts[5] = {"4006381333931", "96385074", "036000291452", "TESSERA-39",
                               "TESSERA-39"};

void Generate(benchmark::State& state, int32_t kind, bool human_readable, const std::string& text,
              bool exact = false) {
  tessera::TBarcodeGenerator generator;
  generator.SetExact(exact);
  generator.SetKind(kind);
  generator.SetNarrow(2);
  generator.SetWide(5);
  generator.SetHeight(80);
  generator.SetHumanReadable(human_readable);
  int64_t dots = 0;
  for (auto _ : state) {
    generator.SetText(text);
    benchmark::DoNotOptimize(generator.Bitmap());
    // Width times height is summed in 64 bits, so long runs of large bitmaps cannot overflow an
    // int.
    dots += int64_t{generator.Bitmap()->Width()} * generator.Bitmap()->Height();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["Mdots/s"] =
      benchmark::Counter(static_cast<double>(dots) / 1e6, benchmark::Counter::kIsRate);
  // The label shows the size of the last bitmap, e.g. "WxH", next to the timings.
  state.SetLabel(std::to_string(generator.Bitmap()->Width()) + "x" +
                 std::to_string(generator.Bitmap()->Height()));
}

void BM_Barcode(benchmark::State& state) {
  const auto kind = static_cast<int32_t>(state.range(0));
  // A nonzero second argument turns the human-readable line on.
  Generate(state, kind, state.range(1) != 0, kTexts[kind]);
}
BENCHMARK(BM_Barcode)->ArgNames({"kind", "hr"})->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}});

// The printed symbols of the numeric kinds: the encoder's work on top of drawing.
void BM_BarcodeExact(benchmark::State& state) {
  const auto kind = static_cast<int32_t>(state.range(0));
  Generate(state, kind, state.range(1) != 0, kTexts[kind], true);
}
// Only kinds 0, 1 and 2 are run with the exact encoder.
BENCHMARK(BM_BarcodeExact)->ArgNames({"kind", "hr"})->ArgsProduct({{0, 1, 2}, {0, 1}});

void BM_BarcodeLongCode39(benchmark::State& state) {
  // Strings of 40 and 200 'X' characters show how the time grows with length.
  Generate(state, tessera::bkCode39Check, false,
           std::string(static_cast<size_t>(state.range(0)), 'X'));
}
BENCHMARK(BM_BarcodeLongCode39)->Arg(40)->Arg(200);

// Only kind, narrow bar, height and rotation are set here; the other settings stay at the
// generator's defaults.
void BM_BarcodeTurned(benchmark::State& state) {
  tessera::TBarcodeGenerator generator;
  generator.SetKind(tessera::bkEan13);
  generator.SetNarrow(2);
  generator.SetHeight(80);
  generator.SetRotation(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    generator.SetText(kTexts[0]);
    benchmark::DoNotOptimize(generator.Bitmap());
  }
  state.SetItemsProcessed(state.iterations());
}
// Rotations 0 through 3, each on the first text.
BENCHMARK(BM_BarcodeTurned)->ArgName("rotation")->DenseRange(0, 3);

}  // namespace
