// Reading and writing a whole template of 10,000 element lines, in MB/s of template text.

#include <benchmark/benchmark.h>

#include <string>

#include "model/Template.h"

namespace tessera {
namespace {

// Times TTemplate reading text and writing it back as text, in bytes of template per second. The
// same 10,000-line template is built for each kinds string. Read parses one fixed text into a new
// TTemplate each iteration. Write loads the template once and times only Text().
constexpr int kElementLines = 10000;

// Header with variables and counters, then element lines cycling through the command
// letters given ("G" image, "T" date/time).
std::string MakeTemplate(const std::string& kinds) {
  std::string text =
      "FS\"BENCH\"\r\nV00,20,N ,\"\xC8\xEC\xFF\"\r\nC00,06,R0,+1,\"\xCD\xEE\xEC\xE5\xF0\"\r\n"
      "D9\r\nI2\r\nZT\r\nQ600,24\r\nR0,0\r\n";
  for (int i = 0; i < kElementLines; ++i) {
    // Positions wrap inside 600 dots; for i = 80, x = 640 % 600 = 40 and y = 320.
    const int x = (i * 8) % 600, y = (i * 4) % 600;
    // Each kind's letter is taken in turn, so "LX" alternates lines and boxes; any letter without
    // its own case, such as 'T', adds the date/time line.
    switch (kinds[static_cast<size_t>(i) % kinds.size()]) {
      case 'L':
        text += "LO" + std::to_string(x) + "," + std::to_string(y) + ",200,3\r\n";
        break;
      case 'X':
        text += "X" + std::to_string(x) + "," + std::to_string(y) + ",2,400,300\r\n";
        break;
      case 'A':
        text += "A" + std::to_string(x) + "," + std::to_string(y) +
                ",0,2,1,1,N,\"\xD1\xEA\xEB\xE0\xE4 \"V00\" \"\r\n";
        break;
      case 'B':
        text += "B" + std::to_string(x) + "," + std::to_string(y) +
                ",0,E30,2,4,80,B,\"460123456789\"\r\n";
        break;
      case 'G':
        text += "GG" + std::to_string(x) + "," + std::to_string(y) + ",\"LOGO\"\r\n";
        break;
      default:
        text += "TDDD-ME-Y2\r\n";
        break;
    }
  }
  return text + "FE\r\n";
}

void Read(benchmark::State& state, const std::string& kinds) {
  // The text is built outside the timed loop, so only parsing is measured.
  const std::string text = MakeTemplate(kinds);
  for (auto _ : state) {
    // A new template each iteration, so no elements are left over from the one before.
    TTemplate label;
    label.LoadFromText(text);
    benchmark::DoNotOptimize(label.Elements.Count());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
  state.counters["elements"] = kElementLines;
}

void Write(benchmark::State& state, const std::string& kinds) {
  TTemplate label;
  label.LoadFromText(MakeTemplate(kinds));
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = label.Text();
    // Rates use the size of the last text written, the same size on each iteration.
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

BENCHMARK_CAPTURE(Read, LinesAndBoxes, std::string("LX"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Read, Texts, std::string("A"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Read, Barcodes, std::string("B"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Read, EveryKind, std::string("LXABGT"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Write, LinesAndBoxes, std::string("LX"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Write, EveryKind, std::string("LXABGT"))->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessera
