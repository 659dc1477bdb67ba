// Memory taken by reading a template, in bytes per element: the peak while reading (file
// text, parsed elements and the read check together) and what the parsed template keeps.
// Every allocation of this executable is counted, which is why it has one of its own.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include <malloc.h>

#include "commands/TemplateText.h"
#include "editor/PageEditor.h"
#include "model/Template.h"

namespace {

std::atomic<int64_t> g_in_use{0};
std::atomic<int64_t> g_peak{0};

void Count(int64_t delta) {
  const int64_t now = g_in_use.fetch_add(delta) + delta;
  int64_t peak = g_peak.load();
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
}

}  // namespace

// malloc_usable_size gives the size on release without a header of our own.
void* operator new(std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  Count(static_cast<int64_t>(malloc_usable_size(p)));
  return p;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  Count(-static_cast<int64_t>(malloc_usable_size(p)));
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  operator delete(p);
}

namespace tessera {
namespace {

std::string ElementLine(char kind, int i) {
  const std::string x = std::to_string((i * 8) % 600), y = std::to_string((i * 4) % 600);
  switch (kind) {
    case 'L':
      return "LO" + x + "," + y + ",200,3\r\n";
    case 'X':
      return "X" + x + "," + y + ",2,400,300\r\n";
    case 'A':
      return "A" + x + "," + y + ",0,2,1,1,N,\"\xD1\xEA\xEB\xE0\xE4 \"V00\" \"\r\n";
    case 'B':
      return "B" + x + "," + y + ",0,E30,2,4,80,B,\"460123456789\"\r\n";
    case 'G':
      return "GG" + x + "," + y + ",\"LOGO\"\r\n";
    default:
      return "TDDD-ME-Y2\r\n";
  }
}

std::string MakeTemplate(const std::string& kinds, int count) {
  std::string text = "FS\"BENCH\"\r\nV00,20,N ,\"\xC8\xEC\xFF\"\r\nD9\r\nI2\r\nZT\r\nQ600,24\r\n";
  for (int i = 0; i < count; ++i)
    text += ElementLine(kinds[static_cast<size_t>(i) % kinds.size()], i);
  return text + "FE\r\n";
}

void Report(benchmark::State& state, int count, int64_t peak, int64_t kept, size_t text) {
  state.counters["elements"] = count;
  state.counters["text_bytes_per_element"] = static_cast<double>(text) / count;
  state.counters["peak_bytes_per_element"] = static_cast<double>(peak) / count;
  state.counters["kept_bytes_per_element"] = static_cast<double>(kept) / count;
}

// The model alone: what `tessera-cli template` does with the file's text.
void ModelRead(benchmark::State& state, const std::string& kinds) {
  const int count = static_cast<int>(state.range(0));
  int64_t peak = 0, kept = 0;
  size_t text_size = 0;
  for (auto _ : state) {
    const int64_t base = g_in_use.load();
    g_peak.store(base);
    {
      std::string text = MakeTemplate(kinds, count);
      text_size = text.size();
      TTemplate label;
      label.LoadFromText(text);
      text = std::string();
      kept = g_in_use.load() - base;
      benchmark::DoNotOptimize(label.Elements.Count());
    }
    peak = g_peak.load() - base;
  }
  Report(state, count, peak, kept, text_size);
}

// The checked read into the page editor: what `render-page` and the designer do.
void EditorRead(benchmark::State& state, const std::string& kinds) {
  const int count = static_cast<int>(state.range(0));
  int64_t peak = 0, kept = 0;
  size_t text_size = 0;
  for (auto _ : state) {
    const int64_t base = g_in_use.load();
    g_peak.store(base);
    {
      std::string text = MakeTemplate(kinds, count);
      text_size = text.size();
      TPageEditor editor;
      ReadTemplateInto(editor.Template, text);
      editor.Paint();
      text = std::string();
      kept = g_in_use.load() - base;
      benchmark::DoNotOptimize(editor.Template.Elements.Count());
    }
    peak = g_peak.load() - base;
  }
  Report(state, count, peak, kept, text_size);
}

#define TESSERA_KINDS(fn)                                                   \
  BENCHMARK_CAPTURE(fn, lines, std::string("L"))->Arg(1000)->Arg(100000);   \
  BENCHMARK_CAPTURE(fn, boxes, std::string("X"))->Arg(1000)->Arg(3000);     \
  BENCHMARK_CAPTURE(fn, texts, std::string("A"))->Arg(1000)->Arg(3000);     \
  BENCHMARK_CAPTURE(fn, barcodes, std::string("B"))->Arg(1000)->Arg(3000);  \
  BENCHMARK_CAPTURE(fn, images, std::string("G"))->Arg(1000)->Arg(3000);    \
  BENCHMARK_CAPTURE(fn, datetimes, std::string("T"))->Arg(1000)->Arg(3000); \
  BENCHMARK_CAPTURE(fn, mixed, std::string("LXABGT"))->Arg(1000)->Arg(3000)

TESSERA_KINDS(ModelRead);
TESSERA_KINDS(EditorRead);

}  // namespace
}  // namespace tessera
