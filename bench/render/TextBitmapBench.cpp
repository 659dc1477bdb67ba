// Rendering speed of the text preview: a 20-character line at each printer font,
// at 1:1 and enlarged, upright and turned.

#include <benchmark/benchmark.h>

#include <string>

#include "render/BitFont.h"

namespace tessera {
namespace {

const std::string kText = "Label 0123 \xCC\xE8\xF0 ABCDEFGH";  // 20 bytes, Latin and Cyrillic

void BM_TextBitmap(benchmark::State& state) {
  const TBitFont font(true);  // the glyph file beside the benchmark
  TTextStyle style;
  style.FontIndex = static_cast<int32_t>(state.range(0));
  style.XMul = style.YMul = static_cast<int32_t>(state.range(1));
  style.Rotation = static_cast<int32_t>(state.range(2));
  TBitmap bitmap;
  TRect r;
  for (auto _ : state) {
    font.TextBitmap(style, 0, 0, kText, bitmap, r);
    benchmark::DoNotOptimize(bitmap.Data());
  }
  state.counters["renders/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["dots"] = static_cast<double>(bitmap.Width()) * bitmap.Height();
}
BENCHMARK(BM_TextBitmap)
    ->ArgNames({"font", "mul", "rot"})
    ->ArgsProduct({{0, 1, 2, 3}, {1}, {0}})
    ->ArgsProduct({{0, 3}, {4}, {0, 1}});

}  // namespace
}  // namespace tessera
