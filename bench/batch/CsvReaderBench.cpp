// Data files at and beyond the reader's bounds: wall time and peak memory. Each reading runs
// in a child process, so its peak resident size (which includes the file text, shared with
// the parent) is its own and not that of an earlier case.
//   bench_batch --benchmark_filter=Csv

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "commands/CsvReader.h"

namespace {

using namespace tessera;

// "c0,c1,...": a header of `columns` names, then `rows` rows of `columns` fields of
// `field_bytes` digits each.
std::string Table(size_t columns, size_t rows, size_t field_bytes) {
  std::string text;
  for (size_t c = 0; c < columns; ++c) text += (c ? ",c" : "c") + std::to_string(c);
  text += '\n';
  const std::string field(field_bytes, '7');
  std::string row;
  for (size_t c = 0; c < columns; ++c) row += (c ? "," : "") + field;
  row += '\n';
  text.reserve(text.size() + rows * row.size());
  for (size_t r = 0; r < rows; ++r) text += row;
  return text;
}

// Reads the text in a child; the child's peak resident size in MiB, and whether it read.
void ReadInChild(benchmark::State& state, const std::string& text) {
  double peak_mib = 0, cpu_seconds = 0;
  bool read = false;
  for (auto _ : state) {
    const pid_t child = fork();
    if (child == 0) {
      try {
        benchmark::DoNotOptimize(ReadCsv(text, TCsvEncoding::Utf8));
      } catch (const ECsvError&) {
        _exit(1);
      }
      _exit(0);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    peak_mib = static_cast<double>(usage.ru_maxrss) / 1024;
    // The machine may be shared: the child's own processor time says more than the wall's.
    cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                  static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    read = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  state.counters["peak_MiB"] = peak_mib;
  state.counters["child_cpu_s"] = cpu_seconds;
  state.counters["text_MiB"] = static_cast<double>(text.size()) / (1024 * 1024);
  state.counters["read"] = read ? 1 : 0;
}

// A million columns: refused at the column bound as soon as the header passes it.
void BM_CsvMillionColumnHeader(benchmark::State& state) {
  ReadInChild(state, Table(1000000, 0, 0));
}
BENCHMARK(BM_CsvMillionColumnHeader)->Unit(benchmark::kMillisecond)->Iterations(3);

// The widest header allowed, with one row: read, and its names checked for repeats.
void BM_CsvWidestHeader(benchmark::State& state) {
  ReadInChild(state, Table(kMaxCsvColumns, 1, 1));
}
BENCHMARK(BM_CsvWidestHeader)->Unit(benchmark::kMillisecond)->Iterations(3);

// About 200 MB that reads: a million rows of eight 24-byte fields (eight million cells).
void BM_Csv200MBWithinBounds(benchmark::State& state) {
  ReadInChild(state, Table(8, 1000000, 24));
}
BENCHMARK(BM_Csv200MBWithinBounds)->Unit(benchmark::kMillisecond)->Iterations(1);

// About 200 MB of two-byte fields: a hundred million cells, refused at the cell bound.
void BM_Csv200MBOfTinyFields(benchmark::State& state) {
  ReadInChild(state, Table(100, 1000000, 1));
}
BENCHMARK(BM_Csv200MBOfTinyFields)->Unit(benchmark::kMillisecond)->Iterations(1);

// Twenty rows of a million empty fields each: refused at the field bound of the first row.
void BM_CsvRowsOfAMillionEmptyFields(benchmark::State& state) {
  std::string text = "a\n";
  for (int r = 0; r < 20; ++r) text += std::string(999999, ',') + "\n";
  ReadInChild(state, text);
}
BENCHMARK(BM_CsvRowsOfAMillionEmptyFields)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
