#include "commands/CsvReader.h"

#include <cctype>

#include "platform/CodePage1251.h"
#include "platform/Stream.h"

namespace tessera {

namespace {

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

TCsvTable ReadCsv(const std::string& input, TCsvEncoding encoding) {
  size_t start = 0;
  if (input.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
  const std::string& s = input;

  int64_t line = 1;
  size_t line_start = start;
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

  std::vector<TCsvRecord> records;
  TCsvRecord record;
  std::string field;
  bool record_open = false;    // something of the current record has been read
  bool record_quoted = false;  // it has a quoted field

  auto end_field = [&] {
    std::string converted;
    if (encoding == TCsvEncoding::Utf8) {
      size_t bad = 0;
      if (!Utf8ToWindows1251(field, converted, bad)) {
        size_t k = bad;
        char32_t c = 0;
        const bool invalid = !DecodeUtf8(field, k, c);
        // The column's name, appended piece by piece: " \"" + std::string&& trips a false
        // -Wrestrict in GCC 12 at -O3.
        std::string column;
        if (!records.empty() && record.Fields.size() < records.front().Fields.size()) {
          column = " \"";
          column += Windows1251ToUtf8(records.front().Fields[record.Fields.size()]);
          column += '"';
        }
        const std::string where =
            records.empty() ? Format("line %lld, the header, column %zu",
                                     static_cast<long long>(record.Line), record.Fields.size() + 1)
                            : Format("row %zu (line %lld), column %zu%s", records.size(),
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
      converted = field;
    }
    record.Fields.push_back(std::move(converted));
    field.clear();
  };
  auto end_record = [&] {
    end_field();
    // A blank line is no record; a line of "" is one empty field.
    if (record_quoted || !(record.Fields.size() == 1 && record.Fields[0].empty())) {
      records.push_back(std::move(record));
    }
    record = TCsvRecord{};
    record_open = false;
    record_quoted = false;
  };

  size_t i = start;
  while (i < s.size()) {
    if (!record_open) {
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
        if (s[i] == '\n') {
          field += s[i++];
          ++line;
          line_start = i;
          continue;
        }
        field += s[i++];
      }
      if (i < s.size() && s[i] != ',' && s[i] != '\n' &&
          !(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') &&
          !(s[i] == '\r' && i + 1 == s.size())) {
        fail(i,
             "text after a closing quote; a quote inside a quoted field is written twice (\"\")");
      }
    } else {
      while (i < s.size() && s[i] != ',' && s[i] != '\n' && s[i] != '\r') {
        if (s[i] == '"') {
          fail(i,
               "a quote inside an unquoted field; quote the whole field and double the quote "
               "(\"a \"\"b\"\" c\")");
        }
        field += s[i++];
      }
      if (i < s.size() && s[i] == '\r' && !(i + 1 == s.size() || s[i + 1] == '\n')) {
        fail(i, "a carriage return inside an unquoted field; quote the field");
      }
    }
    if (i >= s.size()) break;
    if (s[i] == ',') {
      end_field();
      ++i;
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
  if (record_open) end_record();

  if (records.empty()) throw ECsvError("no header line: the first line must name the columns");
  TCsvTable table;
  table.Columns = std::move(records.front().Fields);
  for (size_t c = 0; c < table.Columns.size(); ++c) {
    const std::string& name = table.Columns[c];
    if (name.find_first_not_of(" \t") == std::string::npos) {
      throw ECsvError(Format("line %lld: column %zu of the header has no name",
                             static_cast<long long>(records.front().Line), c + 1));
    }
    for (size_t d = 0; d < c; ++d) {
      if (table.Columns[d] == name) {
        throw ECsvError(Format("line %lld: the header names the column \"%s\" twice",
                               static_cast<long long>(records.front().Line),
                               Windows1251ToUtf8(name).c_str()));
      }
    }
  }
  table.Rows.assign(std::make_move_iterator(records.begin() + 1),
                    std::make_move_iterator(records.end()));
  return table;
}

TCsvTable ReadCsvFile(const std::string& path, TCsvEncoding encoding, int64_t max_bytes) {
  const TMemoryStream stream = TMemoryStream::LoadFromFile(path, max_bytes);
  try {
    return ReadCsv(stream.Bytes(), encoding);
  } catch (const ECsvError& e) {
    throw ECsvError(path + ", " + e.what());
  }
}

}  // namespace tessera
