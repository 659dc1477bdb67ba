// Data files from anywhere (a shared print queue takes them from anyone): the CSV reader
// in both encodings and under small bounds must refuse or read every byte sequence, and
// what it reads keeps its promises: named, distinct columns and rows within the bounds.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_set>

#include "commands/CsvReader.h"

using namespace tessera;

namespace {

void Check(const TCsvTable& table, const TCsvLimits& limits) {
  if (table.Columns.empty() || table.Columns.size() > limits.Columns) std::abort();
  std::unordered_set<std::string> names(table.Columns.begin(), table.Columns.end());
  if (names.size() != table.Columns.size()) std::abort();
  if (table.Rows.size() > limits.Rows) std::abort();
  size_t cells = table.Columns.size();
  int64_t line = 0;
  for (const TCsvRecord& row : table.Rows) {
    if (row.Fields.empty() || row.Fields.size() > limits.Columns) std::abort();
    if (row.Line <= line) std::abort();  // rows come in the order of their lines
    line = row.Line;
    cells += row.Fields.size();
  }
  if (cells > limits.Cells) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte sets small bounds, so that every bound is met by short inputs too.
  TCsvLimits small;
  small.Columns = data[0] % 8 + 1;
  small.Rows = data[0] / 8 % 8 + 1;
  small.Cells = data[0] % 32 + 1;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  for (const TCsvEncoding encoding : {TCsvEncoding::Utf8, TCsvEncoding::Windows1251}) {
    for (const TCsvLimits& limits : {TCsvLimits{}, small}) {
      try {
        Check(ReadCsv(text, encoding, limits), limits);
      } catch (const ECsvError&) {
        // Refused with a message: an ordinary outcome.
      }
    }
  }
  return 0;
}
