// The virtual printer's send queue on a long answer: a 40 MB listing goes out in the
// small slices a paced line takes at a time. Linear: a whole run stays well under a second.

#include <benchmark/benchmark.h>

#include <string>

#include "emulator/OutputQueue.h"

namespace {

void BM_PrinterOutputQueueLongAnswer(benchmark::State& state) {
  const size_t total = static_cast<size_t>(state.range(0)) << 20;
  const tessera::TReply block{std::string(4096, 'x'), {}, false};
  for (auto _ : state) {
    tessera::TOutputQueue queue;
    for (size_t queued = 0; queued < total; queued += block.bytes.size()) queue.Append(block);
    // About 1 ms of line at 115200 baud per slice.
    size_t sum = 0;
    while (queue.Size() > 0) {
      const size_t take = std::min<size_t>(12, queue.Size());
      sum += static_cast<unsigned char>(queue.Data()[0]);
      queue.Consume(take);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total));
}
BENCHMARK(BM_PrinterOutputQueueLongAnswer)->Arg(4)->Arg(40)->Unit(benchmark::kMillisecond);

}  // namespace
