// Whole-page paints of a 608 x 400 label, as every mouse move of a drag does: the empty
// page (grid, frame and marker only) is the floor; then 10, 100 and 1,000 mixed elements.

#include <benchmark/benchmark.h>

#include <string>

#include "editor/PageEditor.h"
#include "platform/Stream.h"

namespace {

std::string MixedTemplate(int count) {
  std::string text = "Q400,40\r\n";
  for (int i = 0; i < count; ++i) {
    const int x = (i * 37) % 560, y = (i * 53) % 360;
    const std::string at = std::to_string(x) + "," + std::to_string(y);
    switch (i % 5) {
      case 0:
        text += "A" + at + ",0,1,1,1,N,\"Item " + std::to_string(i) + "\"\r\n";
        break;
      case 1:
        text += "B" + at + ",0,E80,1,2,20,N,\"1234567\"\r\n";
        break;
      case 2:
        text += "LO" + at + ",40,12\r\n";
        break;
      case 3:
        text += "X" + at + ",2," + std::to_string(x + 48) + "," + std::to_string(y + 32) + "\r\n";
        break;
      case 4:
        text += "GG" + at + ",\"NOPCX\"\r\n";
        break;
    }
  }
  return text + "FE\r\n";
}

void BM_PaintPage(benchmark::State& state) {
  tessera::TPageEditor editor;
  tessera::TMemoryStream stream(MixedTemplate(static_cast<int>(state.range(0))));
  editor.LoadFromStream(stream);
  // A few selected elements, as during a drag.
  for (int i = 0; i < editor.Template.Elements.Count() && i < 3; ++i)
    editor.Template.Elements.Items(i).Selected = true;
  for (auto _ : state) {
    editor.Paint();
    benchmark::DoNotOptimize(editor.Picture().Data());
  }
  state.counters["elements"] = static_cast<double>(editor.Template.Elements.Count());
}

BENCHMARK(BM_PaintPage)->Arg(0)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
