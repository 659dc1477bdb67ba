// Reading one value from a settings file of many keys: the time per key must stay flat as
// the file grows (each read parses the whole file once).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/SettingsStore.h"

namespace tessera {
namespace {

void ReadFromLargeStore(benchmark::State& state) {
  const int keys = static_cast<int>(state.range(0));
  const std::string dir = std::filesystem::temp_directory_path().string() +
                          "/tessera-settings-bench-" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  ::setenv("TESSERA_CONFIG_DIR", dir.c_str(), 1);
  {
    std::ofstream out(SettingsFile(TSettingsRoot::Machine), std::ios::binary);
    for (int i = 0; i < keys; ++i) {
      out << "[Software\\NORVIK\\Key" << i << "]\n\"Value\"=int:" << i << "\n";
    }
  }
  const TSettingsKey key = TSettingsKey::At(TSettingsRoot::Machine, "Software\\NORVIK\\Key0");
  for (auto _ : state) {
    int32_t value = -1;
    benchmark::DoNotOptimize(key.ReadInteger("Value", value));
  }
  state.SetComplexityN(keys);
  state.counters["ns_per_key"] =
      benchmark::Counter(static_cast<double>(keys), benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
  std::filesystem::remove_all(dir);
}
BENCHMARK(ReadFromLargeStore)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
}  // namespace tessera
