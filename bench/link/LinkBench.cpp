// The printer link's own cost over a kernel pseudo-terminal, where the bytes themselves
// take next to no time: what an exchange adds beyond the line, and how a data block
// written byte by byte compares with the time its bytes need on a 9600-baud line.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../../tests/support/PtyPeer.h"
#include "link/CPrinter.h"

namespace tessera {
namespace {

using testing::LineResponder;
using testing::TPtyPeer;

// The settings store of a benchmark is private, like a test's.
struct TPrivateSettings {
  TPrivateSettings() {
    char pattern[] = "/tmp/tessera-bench-XXXXXX";
    dir = ::mkdtemp(pattern);
    ::setenv("TESSERA_CONFIG_DIR", dir.c_str(), 1);
  }
  ~TPrivateSettings() { std::filesystem::remove_all(dir); }
  std::string dir;
};

// One whole exchange (open, purge, send, answer to one character after the prompt, purge,
// close) with a printer that answers at once.
void BM_SendCommand(benchmark::State& state) {
  TPrivateSettings settings;
  TPtyPeer peer(
      LineResponder([](const std::string&) { return std::string("Forms\r\nFree: 4096"); }));
  TCPrinter printer(TCPrinter::TSettingsMode::Transient);
  printer.DevicePath = peer.DevicePath();
  size_t bytes = 0;
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    printer.SendCommand("FI");
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    bytes += printer.Answer.size() + 4;
  }
  state.counters["us_per_exchange"] = total * 1e6 / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_SendCommand)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A 64 KiB data block, one write per byte, then the prompt. The ratio compares the time
// with 65,536 bytes at 9600 baud (10 bits a byte: 68.3 s); below 1 the link keeps up.
void BM_WriteDataBlock64KiB(benchmark::State& state) {
  TPrivateSettings settings;
  const size_t size = 64 * 1024;
  const std::string block(size, '\x55');
  size_t seen = 0;
  TPtyPeer peer([&](std::string& pending) {
    seen += pending.size();
    pending.clear();
    if (seen < size) return std::string();
    seen = 0;
    return std::string("\r\n>");
  });
  TCPrinter printer(TCPrinter::TSettingsMode::Transient);
  printer.DevicePath = peer.DevicePath();
  const double line_seconds = static_cast<double>(size) * 10.0 / 9600.0;
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    printer.WriteDataBlock(block, false, kNoPanel);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["ratio_to_9600_baud"] =
      total / static_cast<double>(state.iterations()) / line_seconds;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_WriteDataBlock64KiB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tessera
