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

struct TCsvTable {
  std::vector<std::string> Columns;
  std::vector<TCsvRecord> Rows;  // Rows[0] is data row 1, the record after the header
};

// Reads the whole text. A UTF-8 byte order mark is skipped. Raises ECsvError for an
// unterminated quoted field, bytes after a closing quote, a quote inside an unquoted field,
// bad UTF-8 or a character Windows-1251 lacks, an empty or duplicate column name, and a
// file without a header. Records may have other field counts than the header; the caller
// decides what a short row means. Blank lines between records are skipped (a line
// holding only "" is a record of one empty field).
TCsvTable ReadCsv(const std::string& bytes, TCsvEncoding encoding);

// The file, at most `max_bytes` long.
TCsvTable ReadCsvFile(const std::string& path, TCsvEncoding encoding,
                      int64_t max_bytes = 256 * 1024 * 1024);

}  // namespace tessera
