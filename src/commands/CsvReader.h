#pragma once
// Comma-separated data files for printing many labels: RFC 4180 records (quoted fields
// with commas, doubled quotes and line breaks inside), the first record naming the columns.
// Field texts come out as Windows-1251 bytes, the model's strings.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Errors.h"

namespace tessera {

enum class TCsvEncoding { Utf8, Windows1251 };

// "utf-8"/"utf8" or "windows-1251"/"cp1251" (any case); raises ETessera otherwise.
TCsvEncoding CsvEncodingFromName(const std::string& name);

// A file that cannot be read as CSV. The message names the line (and column when known).
class ECsvError : public ETessera {
 public:
  using ETessera::ETessera;
};

struct TCsvRecord {
  int64_t Line = 0;  // 1-based line of the file where the record starts
  std::vector<std::string> Fields;
};

// What one data file may hold. A label printer prints about a label a second, so a million
// rows is days of printing; a template fills at most a hundred variables and a hundred
// counters, so sixteen thousand columns (a spreadsheet's width) leave room for any export.
// The cell bound keeps the table near 32 bytes a cell plus the text itself (at most 256 MiB):
// under 1 GB for the largest file. Beyond any of them the file is refused as a whole.
inline constexpr size_t kMaxCsvColumns = 16384;   // header columns and fields of any row
inline constexpr size_t kMaxCsvRows = 1000000;    // data rows
inline constexpr size_t kMaxCsvCells = 10000000;  // fields of all records together
inline constexpr int64_t kMaxCsvBytes = int64_t{256} * 1024 * 1024;

// The bounds one reading applies; tests and callers with smaller needs may lower them.
struct TCsvLimits {
  size_t Columns = kMaxCsvColumns;
  size_t Rows = kMaxCsvRows;
  size_t Cells = kMaxCsvCells;
  int64_t Bytes = kMaxCsvBytes;
};

struct TCsvTable {
  std::vector<std::string> Columns;
  std::vector<TCsvRecord> Rows;  // Rows[0] is data row 1, the record after the header
};

// Reads the whole text. A UTF-8 byte order mark is skipped. Raises ECsvError for an
// unterminated quoted field, bytes after a closing quote, a quote inside an unquoted field,
// bad UTF-8 or a character Windows-1251 lacks, an empty or duplicate column name, and a
// file without a header. Records may have other field counts than the header; the caller
// decides what a short row means. Blank lines between records are skipped (a line
// holding only "" is a record of one empty field). A text beyond the limits raises
// ECsvError saying which bound and what to do; the time taken grows with the size of the
// text alone.
TCsvTable ReadCsv(const std::string& bytes, TCsvEncoding encoding, const TCsvLimits& limits = {});

// The file, at most `max_bytes` long.
TCsvTable ReadCsvFile(const std::string& path, TCsvEncoding encoding,
                      int64_t max_bytes = kMaxCsvBytes);

}  // namespace tessera
