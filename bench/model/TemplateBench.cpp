// Reading and writing a whole template of 10,000 element lines, in MB/s of template text.

#include <benchmark/benchmark.h>

#include <string>

#include "model/Template.h"

namespace tessera {
namespace {

constexpr int kElementLines = 10000;

// Header with variables and counters, then element lines cycling through the kinds given.
std::string MakeTemplate(bool every_kind) {
  std::string text =
      "FS\"BENCH\"\r\nV00,20,N ,\"\xC8\xEC\xFF\"\r\nC00,06,R0,+1,\"\xCD\xEE\xEC\xE5\xF0\"\r\n"
      "D9\r\nI2\r\nZT\r\nQ600,24\r\nR0,0\r\n";
  for (int i = 0; i < kElementLines; ++i) {
    const int x = (i * 8) % 600, y = (i * 4) % 600;
    switch (every_kind ? i % 6 : i % 2) {
      case 0:
        text += "LO" + std::to_string(x) + "," + std::to_string(y) + ",200,3\r\n";
        break;
      case 1:
        text += "X" + std::to_string(x) + "," + std::to_string(y) + ",2,400,300\r\n";
        break;
      case 2:
        text += "A" + std::to_string(x) + "," + std::to_string(y) +
                ",0,2,1,1,N,\"\xD1\xEA\xEB\xE0\xE4 \"V00\" \"\r\n";
        break;
      case 3:
        text += "B" + std::to_string(x) + "," + std::to_string(y) +
                ",0,E30,2,4,80,B,\"460123456789\"\r\n";
        break;
      case 4:
        text += "GG" + std::to_string(x) + "," + std::to_string(y) + ",\"LOGO\"\r\n";
        break;
      default:
        text += "TDDD-ME-Y2\r\n";
        break;
    }
  }
  return text + "FE\r\n";
}

void Read(benchmark::State& state, bool every_kind) {
  const std::string text = MakeTemplate(every_kind);
  for (auto _ : state) {
    TTemplate label;
    label.LoadFromText(text);
    benchmark::DoNotOptimize(label.Elements.Count());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
  state.counters["elements"] = kElementLines;
}

void Write(benchmark::State& state, bool every_kind) {
  TTemplate label;
  label.LoadFromText(MakeTemplate(every_kind));
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = label.Text();
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

void BM_TemplateReadLinesAndBoxes(benchmark::State& state) {
  Read(state, false);
}
void BM_TemplateReadEveryKind(benchmark::State& state) {
  Read(state, true);
}
void BM_TemplateWriteLinesAndBoxes(benchmark::State& state) {
  Write(state, false);
}
void BM_TemplateWriteEveryKind(benchmark::State& state) {
  Write(state, true);
}

BENCHMARK(BM_TemplateReadLinesAndBoxes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TemplateReadEveryKind)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TemplateWriteLinesAndBoxes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TemplateWriteEveryKind)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessera
