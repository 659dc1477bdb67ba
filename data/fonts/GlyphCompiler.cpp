// Compiles the readable glyph source into the printer's binary glyph file.
//
//   tessera_glyph_compiler <source.txt> <output.fnt>
//
// The source holds one block per slot: a line "slot N ..." and 12 rows of 8 dots
// ('#' black, '.' white). Every slot from 0 to 227 must appear exactly once and slot 0
// must be blank, so that a mistake in the source fails the build instead of shipping a
// file with a silently missing glyph.

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

constexpr int kSlots = 228;
constexpr int kRows = 12;
constexpr int kCols = 8;

int Fail(const std::string& where, const std::string& what) {
  std::cerr << where << ": error: " << what << '\n';
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: tessera_glyph_compiler <source.txt> <output.fnt>\n";
    return 2;
  }
  const std::string source_path = argv[1];
  std::ifstream in(source_path);
  if (!in) return Fail(source_path, "cannot open");

  std::array<std::array<uint8_t, kRows>, kSlots> glyphs{};
  std::array<bool, kSlots> seen{};
  int slot = -1;  // slot of the block being read
  int row = 0;    // rows read of that block
  std::string line;
  int line_no = 0;
  auto where = [&] { return source_path + ":" + std::to_string(line_no); };

  while (std::getline(in, line)) {
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    if (line.rfind("slot ", 0) == 0) {
      if (slot >= 0 && row != kRows) return Fail(where(), "previous slot has too few rows");
      std::istringstream fields(line.substr(5));
      int n = -1;
      if (!(fields >> n) || n < 0 || n >= kSlots) return Fail(where(), "bad slot number");
      if (seen[n]) return Fail(where(), "slot " + std::to_string(n) + " appears twice");
      seen[n] = true;
      slot = n;
      row = 0;
      continue;
    }
    if (slot < 0) return Fail(where(), "dot row before the first slot line");
    if (row >= kRows) return Fail(where(), "more than 12 rows in slot " + std::to_string(slot));
    if (line.size() != kCols) return Fail(where(), "a row must have exactly 8 dots");
    uint8_t bits = 0;
    for (int c = 0; c < kCols; ++c) {
      if (line[c] == '#') {
        bits |= static_cast<uint8_t>(0x80u >> c);  // leftmost dot in the high bit
      } else if (line[c] != '.') {
        return Fail(where(), "a dot is '#' or '.'");
      }
    }
    glyphs[slot][row++] = bits;
  }
  if (slot >= 0 && row != kRows) return Fail(where(), "last slot has too few rows");
  for (int n = 0; n < kSlots; ++n) {
    if (!seen[n]) return Fail(source_path, "slot " + std::to_string(n) + " is missing");
  }
  for (uint8_t bits : glyphs[0]) {
    if (bits != 0) return Fail(source_path, "slot 0 must be blank");
  }

  // Write beside the target and rename, so an interrupted build leaves no short file.
  const std::string output_path = argv[2];
  const std::string temp_path = output_path + ".tmp";
  {
    std::ofstream out(temp_path, std::ios::binary | std::ios::trunc);
    for (const auto& glyph : glyphs) {
      out.write(reinterpret_cast<const char*>(glyph.data()), glyph.size());
    }
    out.close();
    if (!out) return Fail(temp_path, "cannot write");
  }
  if (std::rename(temp_path.c_str(), output_path.c_str()) != 0) {
    return Fail(output_path, "cannot replace");
  }
  return 0;
}
