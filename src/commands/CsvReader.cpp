/*
 * Parses a whole comma-separated text in one forward pass into a header and data records whose
 * fields are Windows-1251 bytes. The scanning loop hands each finished field to end_field, which
 * converts UTF-8, checks the column and cell bounds and appends it to the current record;
 * end_record drops blank lines, makes the first kept record the header and counts data rows
 * against their bound. line and line_start follow the scan so that place and fail can name a line
 * and a character column for any error. After the scan the header is checked for empty and
 * repeated names, and ReadCsvFile loads a file and puts its path in front of any ECsvError.
 */
#include "commands/CsvReader.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <unordered_set>

#include "commands/BoundedList.h"

#include "platform/CodePage1251.h"
#include "platform/Stream.h"

namespace tessera {

namespace {

// Lowercases byte by byte through unsigned char, so bytes above 0x7F reach tolower as non-negative
// values.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Where a byte offset of the file is, for messages.
struct TPlace {
  int64_t line;
  int64_t column;  // 1-based character column within the line
};

}  // namespace

TCsvEncoding CsvEncodingFromName(const std::string& name) {
  const std::string n = Lower(name);
  if (n == "utf-8" || n == "utf8") return TCsvEncoding::Utf8;
  if (n == "windows-1251" || n == "cp1251" || n == "win1251") return TCsvEncoding::Windows1251;
  throw ETessera("Unknown encoding '" + name + "': use utf-8 or windows-1251.");
}

TCsvTable ReadCsv(const std::string& input, TCsvEncoding encoding, const TCsvLimits& limits) {
  // The size bound is checked before any parsing, so an oversized text costs no work.
  if (static_cast<int64_t>(input.size()) > limits.Bytes) {
    throw ECsvError(
        Format("the data file has %zu bytes, more than the %lld a data file may "
               "have; print it in parts",
               input.size(), static_cast<long long>(limits.Bytes)));
  }
  size_t start = 0;
  // The byte order mark is skipped whatever encoding was given, and line_start begins after it so
  // it adds no column.
  if (input.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
  const std::string& s = input;

  int64_t line = 1;
  size_t line_start = start;
  // Walks from the current line's start to the offset, so it is right only while line and
  // line_start describe the line that holds offset.
  auto place = [&](size_t offset) {
    int64_t column = 1;
    for (size_t k = line_start; k < offset; ++k) {
      // Count characters, not bytes: continuation bytes of UTF-8 do not start one.
      if (encoding == TCsvEncoding::Windows1251 ||
          (static_cast<unsigned char>(s[k]) & 0xC0) != 0x80)
        ++column;
    }
    return TPlace{line, column};
  };
  auto fail = [&](size_t offset, const std::string& what) -> void {
    const TPlace p = place(offset);
    throw ECsvError(Format("line %lld, column %lld: %s", static_cast<long long>(p.line),
                           static_cast<long long>(p.column), what.c_str()));
  };

  TCsvTable table;
  bool have_header = false;
  int64_t header_line = 0;
  // Counts every field ended in the file, header fields included.
  size_t cells = 0;
  TCsvRecord record;
  std::string field;
  bool record_open = false;    // something of the current record has been read
  bool record_quoted = false;  // it has a quoted field

  auto end_field = [&] {
    std::string converted;
    const bool ascii = std::all_of(field.begin(), field.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // ASCII fields and Windows-1251 input are moved as they are; only UTF-8 fields with a byte
    // above 0x7F are converted.
    if (encoding == TCsvEncoding::Utf8 && !ascii) {
      size_t bad = 0;
      if (!Utf8ToWindows1251(field, converted, bad)) {
        size_t k = bad;
        char32_t c = 0;
        // Decoding at the failing offset tells malformed bytes apart from a well-formed character
        // that Windows-1251 lacks, which is reported as U+XXXX.
        const bool invalid = !DecodeUtf8(field, k, c);
        std::string column;
        // The column name is added only for a data field within the header's width.
        if (have_header && record.Fields.size() < table.Columns.size()) {
          column = " ";
          column += QuotedForMessage(Windows1251ToUtf8(table.Columns[record.Fields.size()]));
        }
        const std::string where =
            !have_header ? Format("line %lld, the header, column %zu",
                                  static_cast<long long>(record.Line), record.Fields.size() + 1)
                         : Format("row %zu (line %lld), column %zu%s", table.Rows.size() + 1,
                                  static_cast<long long>(record.Line), record.Fields.size() + 1,
                                  column.c_str());
        if (invalid) {
          throw ECsvError(where +
                          ": the bytes are not UTF-8 text; if the file is in "
                          "Windows-1251, give --encoding windows-1251");
        }
        throw ECsvError(where + Format(": the character U+%04X is not in the Windows-1251 code "
                                       "page the printer uses; replace it in the data file",
                                       static_cast<unsigned>(c)));
      }
    } else {
      converted = std::move(field);
    }
    // Checked before the push, so a record may hold exactly limits.Columns fields and the next one
    // fails.
    if (record.Fields.size() >= limits.Columns) {
      const std::string what =
          have_header ? Format("row %zu (line %lld) has", table.Rows.size() + 1,
                               static_cast<long long>(record.Line))
                      : Format("line %lld: the header has", static_cast<long long>(record.Line));
      throw ECsvError(
          Format("%s more than %zu fields, the most a data file may have; keep only "
                 "the columns the labels use",
                 what.c_str(), limits.Columns));
    }
    // Incremented before the compare, so exactly limits.Cells fields are allowed in all.
    if (++cells > limits.Cells) {
      throw ECsvError(
          Format("line %lld: the data file holds more than %zu fields, the most one "
                 "may hold; print it in parts or keep only the columns the labels use",
                 static_cast<long long>(record.Line), limits.Cells));
    }
    record.Fields.push_back(std::move(converted));
    field.clear();
  };
  auto end_record = [&] {
    end_field();
    // A blank line is no record; a line of "" is one empty field.
    if (record_quoted || !(record.Fields.size() == 1 && record.Fields[0].empty())) {
      // No record keeps the spare room its growth left: over a million rows it adds up.
      if (record.Fields.capacity() > record.Fields.size()) record.Fields.shrink_to_fit();
      if (!have_header) {
        table.Columns = std::move(record.Fields);
        header_line = record.Line;
        have_header = true;
      } else {
        if (table.Rows.size() >= limits.Rows) {
          throw ECsvError(
              Format("line %lld: the data file has more than %zu rows, the most "
                     "one may have; print it in parts",
                     static_cast<long long>(record.Line), limits.Rows));
        }
        table.Rows.push_back(std::move(record));
      }
    } else {
      // The lone empty field of a blank line was counted by end_field; taking it back keeps blank
      // lines from using up the cell bound.
      --cells;
    }
    record = TCsvRecord{};
    record_open = false;
    record_quoted = false;
  };

  size_t i = start;
  while (i < s.size()) {
    if (!record_open) {
      // Set at a record's first byte, so a record running over several lines through a quoted
      // field keeps its starting line.
      record.Line = line;
      record_open = true;
    }
    if (s[i] == '"') {
      // Quoted field: runs to the quote that is not doubled.
      record_quoted = true;
      const size_t open = i++;
      const int64_t open_line = line;
      const size_t open_line_start = line_start;
      for (;;) {
        if (i >= s.size()) {
          // Restored so that the error points at the opening quote rather than the end of the
          // text.
          line = open_line;
          line_start = open_line_start;
          fail(open, "a quoted field is not closed (its closing \" is missing)");
        }
        if (s[i] == '"') {
          if (i + 1 < s.size() && s[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        // A line feed inside quotes moves line and line_start on so later positions stay right; a
        // CR inside quotes is simply kept in the field.
        if (s[i] == '\n') {
          field += s[i++];
          ++line;
          line_start = i;
          continue;
        }
        field += s[i++];
      }
      // After a closing quote only a comma, LF, CR LF or a CR that ends the text may follow; e.g.
      // "a"b fails at the b.
      if (i < s.size() && s[i] != ',' && s[i] != '\n' &&
          !(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') &&
          !(s[i] == '\r' && i + 1 == s.size())) {
        fail(i,
             "text after a closing quote; a quote inside a quoted field is written twice (\"\")");
      }
    } else {
      // The field's bytes in one piece: a file of hundreds of megabytes is mostly these.
      const size_t end = std::min(s.find_first_of(",\n\r\"", i), s.size());
      // The search stops at a comma, LF, CR or quote; a quote here lies inside an unquoted field,
      // as a field starting with a quote took the branch above.
      if (end < s.size() && s[end] == '"') {
        fail(end,
             "a quote inside an unquoted field; quote the whole field and double the quote "
             "(\"a \"\"b\"\" c\")");
      }
      field.append(s, i, end - i);
      i = end;
      // A CR ends a line only before LF or as the text's last byte; anywhere else it is refused.
      if (i < s.size() && s[i] == '\r' && !(i + 1 == s.size() || s[i + 1] == '\n')) {
        fail(i, "a carriage return inside an unquoted field; quote the field");
      }
    }
    if (i >= s.size()) break;
    if (s[i] == ',') {
      end_field();
      ++i;
      // record_open stays true, so the empty last field is added by end_record after the loop.
      if (i == s.size()) {
        // "a,b," at the very end: the last field is empty.
        break;
      }
      continue;
    }
    // Line end: CR LF, LF or a final CR.
    if (s[i] == '\r') ++i;
    if (i < s.size() && s[i] == '\n') ++i;
    end_record();
    ++line;
    line_start = i;
  }
  // Finishes a last record that has no line end; after a final line end record_open is already
  // false.
  if (record_open) end_record();

  if (!have_header) throw ECsvError("no header line: the first line must name the columns");
  // One pass with a set of the names seen: a file may name thousands of columns.
  std::unordered_set<std::string_view> seen;
  std::unordered_set<std::string_view> repeated;
  std::vector<std::string> repeated_names;
  seen.reserve(table.Columns.size());
  for (size_t c = 0; c < table.Columns.size(); ++c) {
    const std::string& name = table.Columns[c];
    // A name of only spaces and tabs counts as empty.
    if (name.find_first_not_of(" \t") == std::string::npos) {
      throw ECsvError(Format("line %lld: column %zu of the header has no name",
                             static_cast<long long>(header_line), c + 1));
    }
    // The views point into table.Columns, unchanged until return; repeated lets each duplicated
    // name be listed once however often it recurs.
    if (!seen.insert(name).second && repeated.insert(name).second) {
      repeated_names.push_back(QuotedForMessage(Windows1251ToUtf8(name)));
    }
  }
  if (!repeated_names.empty()) {
    throw ECsvError(Format(
        "line %lld: the header names the column%s %s twice", static_cast<long long>(header_line),
        repeated_names.size() > 1 ? "s" : "", ListBounded(repeated_names).c_str()));
  }
  return table;
}

TCsvTable ReadCsvFile(const std::string& path, TCsvEncoding encoding, int64_t max_bytes) {
  const TMemoryStream stream = TMemoryStream::LoadFromFile(path, max_bytes);
  try {
    TCsvLimits limits;
    // The same max_bytes also becomes ReadCsv's byte bound.
    limits.Bytes = max_bytes;
    return ReadCsv(stream.Bytes(), encoding, limits);
  } catch (const ECsvError& e) {
    // Only CSV errors get the path in front; other exceptions, including any from loading, pass
    // through unchanged.
    throw ECsvError(path + ", " + e.what());
  }
}

}  // namespace tessera
