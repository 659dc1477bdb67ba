#pragma once
// Small hand-made PCX files for the image and model tests: a header builder, a run-length
// encoder and a scratch folder that cleans up after itself.

#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tessera::testing {

struct TPcxLayout {
  uint8_t manufacturer = 10;
  uint8_t version = 5;
  uint8_t bits_per_plane = 1;
  uint16_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  uint8_t planes = 1;
  uint16_t bytes_per_line = 0;
  std::array<uint8_t, 48> palette{};  // 16 x red, green, blue
};

// A layout for a width x height picture with the usual even bytes per line.
inline TPcxLayout PcxLayout(int width, int height, int bits_per_plane = 1, int planes = 1) {
  TPcxLayout s;
  s.bits_per_plane = static_cast<uint8_t>(bits_per_plane);
  s.planes = static_cast<uint8_t>(planes);
  s.xmax = static_cast<uint16_t>(width - 1);
  s.ymax = static_cast<uint16_t>(height - 1);
  const int needed = (width * bits_per_plane + 7) / 8;
  s.bytes_per_line = static_cast<uint16_t>(needed + needed % 2);
  // Black for index 0, white for index 1, as two-colour writers do.
  for (int i = 3; i < 6; ++i) s.palette[i] = 0xFF;
  return s;
}

inline std::string PcxHeader(const TPcxLayout& s) {
  std::string h(128, '\0');
  auto put16 = [&h](int at, uint16_t v) {
    h[at] = static_cast<char>(v & 0xFF);
    h[at + 1] = static_cast<char>(v >> 8);
  };
  h[0] = static_cast<char>(s.manufacturer);
  h[1] = static_cast<char>(s.version);
  h[2] = 1;
  h[3] = static_cast<char>(s.bits_per_plane);
  put16(4, s.xmin);
  put16(6, s.ymin);
  put16(8, s.xmax);
  put16(10, s.ymax);
  for (int i = 0; i < 48; ++i) h[16 + i] = static_cast<char>(s.palette[i]);
  h[65] = static_cast<char>(s.planes);
  put16(66, s.bytes_per_line);
  return h;
}

// Run-length encodes bytes as a PCX writer does (runs of at most 63; a single byte of
// 0xC0 or more is written as a run of one).
inline std::string RleEncode(const std::vector<uint8_t>& raw) {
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

inline std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

// A 1-bit picture as rows of bits (true = set bit = white), packed and encoded.
inline std::string OneBitPcx(const std::vector<std::vector<bool>>& rows) {
  const int width = static_cast<int>(rows.at(0).size());
  const TPcxLayout layout = PcxLayout(width, static_cast<int>(rows.size()));
  std::vector<uint8_t> raw;
  for (const auto& row : rows) {
    std::vector<uint8_t> line(layout.bytes_per_line, 0);
    for (int x = 0; x < width; ++x) {
      if (row[x]) line[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    raw.insert(raw.end(), line.begin(), line.end());
  }
  return PcxHeader(layout) + RleEncode(raw);
}

// Deterministic noise with long runs, so both literals and runs occur.
inline std::vector<std::vector<bool>> NoisePicture(int width, int height, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::vector<bool>> rows(height, std::vector<bool>(width));
  bool dot = false;
  for (auto& row : rows) {
    for (int x = 0; x < width; ++x) {
      if (rng() % 7 == 0) dot = !dot;
      row[x] = dot;
    }
  }
  return rows;
}

// A fresh folder per test, removed with everything in it afterwards.
class TScratchDir {
 public:
  TScratchDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("tessera-") + (info ? info->test_suite_name() : "x") + "-" +
                       (info ? info->name() : "y") + "-" + std::to_string(::getpid());
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    path_ = std::filesystem::path(::testing::TempDir()) / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TScratchDir(const TScratchDir&) = delete;
  TScratchDir& operator=(const TScratchDir&) = delete;

  std::string Path(const std::string& name) const { return (path_ / name).string(); }
  std::string Dir() const { return path_.string(); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string p = Path(name);
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace tessera::testing
