// Decoding speed of a two-colour 1,000 x 1,000 dot PCX picture, per MB of file and per
// megapixel, for the bare decoder and for the bitmap the previews use.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "image/Pcx.h"

namespace {

// Builds one PCX file of 1000 x 1000 one-bit dots and times two ways of decoding it: LoadPCX into
// a TUniDIB, and LoadPCXBitmap. PictureFile writes the file once per process, and both benchmarks
// share it. Report turns iteration counts into MB/s of file and megapixels per second.
constexpr int kSide = 1000;

// Run-length packs the bytes in runs of at most 63: three equal bytes 0x41 become 0xC3 0x41, a
// lone 0x41 stays as it is, and a lone 0xD0 becomes 0xC1 0xD0. A byte with both top bits set needs
// that count of one, or it would be read as a count.
std::string Encode(const std::vector<uint8_t>& raw) {
  std::string out;
  for (size_t i = 0; i < raw.size();) {
    size_t n = 1;
    while (i + n < raw.size() && raw[i + n] == raw[i] && n < 63) ++n;
    if (n > 1 || raw[i] >= 0xC0) out.push_back(static_cast<char>(0xC0 | n));
    out.push_back(static_cast<char>(raw[i]));
    i += n;
  }
  return out;
}

// Removes the picture file when the benchmark ends.
struct TTempFile {
  std::string path;
  ~TTempFile() { std::remove(path.c_str()); }
};

// A label-like picture: mostly white with black strokes, so runs and literals both occur.
const std::string& PictureFile() {
  // A function-local static, so the file is written on first use only, and the TTempFile
  // destructor deletes it when the process exits.
  static const TTempFile file{[] {
    const int bpl = (kSide + 7) / 8 + 1;  // 126, as writers round to even
    std::string header(128, '\0');
    header[0] = 10, header[1] = 5, header[2] = 1, header[3] = 1;
    // Offsets 8 to 11 hold kSide - 1 (999) twice, low byte first.
    header[8] = static_cast<char>((kSide - 1) & 0xFF),
    header[9] = static_cast<char>((kSide - 1) >> 8);
    header[10] = header[8], header[11] = header[9];
    header[65] = 1;
    header[66] = static_cast<char>(bpl), header[67] = 0;
    // A fixed seed makes the file the same on every run, so runs can be compared.
    std::mt19937 rng(1);
    std::vector<uint8_t> raw;
    for (int y = 0; y < kSide; ++y) {
      for (int j = 0; j < bpl; ++j) {
        // Bands 40 rows high and 10 bytes wide, shifted by one each band: a third of them are
        // random bytes, the rest runs of 0xFF.
        const bool stroke = (y / 40 + j / 10) % 3 == 0;
        raw.push_back(stroke ? static_cast<uint8_t>(rng()) : 0xFF);
      }
    }
    // The process id keeps two concurrent runs from writing the same file.
    const std::string p = "/tmp/tessera-bench-" + std::to_string(::getpid()) + ".pcx";
    std::ofstream(p, std::ios::binary) << header << Encode(raw);
    return p;
  }()};
  return file.path;
}

int64_t FileSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  return static_cast<int64_t>(in.tellg());
}

void Report(benchmark::State& state, int64_t file_size) {
  // Gives the MB/s column; the Mpixel/s rate counts kSide * kSide pixels per iteration.
  state.SetBytesProcessed(state.iterations() * file_size);
  state.counters["Mpixel/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kSide * kSide / 1e6, benchmark::Counter::kIsRate);
  state.counters["file_bytes"] = static_cast<double>(file_size);
}

void BM_LoadPCX(benchmark::State& state) {
  const std::string& path = PictureFile();
  for (auto _ : state) {
    std::unique_ptr<tessera::TUniDIB> image;
    if (tessera::LoadPCX(path, image) != tessera::pcxOk) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(image);
  }
  Report(state, FileSize(path));
}
BENCHMARK(BM_LoadPCX)->Unit(benchmark::kMillisecond);

void BM_LoadPCXBitmap(benchmark::State& state) {
  const std::string& path = PictureFile();
  for (auto _ : state) {
    auto bitmap = tessera::LoadPCXBitmap(path);
    if (!bitmap) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(bitmap);
  }
  Report(state, FileSize(path));
}
BENCHMARK(BM_LoadPCXBitmap)->Unit(benchmark::kMillisecond);

}  // namespace
