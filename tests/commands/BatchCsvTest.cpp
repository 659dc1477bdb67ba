// Data files for batch printing: records, quoting, line ends and encodings.

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "commands/BoundedList.h"
#include "commands/CsvReader.h"
#include "platform/CodePage1251.h"

namespace tessera {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// One parse case: the text, the expected header and fields, and the 1-based line each row starts
// on.
struct TCsvCase {
  const char* name;
  std::string text;
  std::vector<std::string> columns;
  Rows rows;
  std::vector<int64_t> lines;  // where each row starts
};

class CsvCases : public testing::TestWithParam<TCsvCase> {};

// Every case is read as UTF-8. The Cyrillic case shows that header and fields come back converted
// to single-byte code page text.
TEST_P(CsvCases, ReadsRecordsAsRfc4180) {
  const TCsvCase& c = GetParam();
  const TCsvTable table = ReadCsv(c.text, TCsvEncoding::Utf8);
  EXPECT_EQ(table.Columns, c.columns);
  Rows rows;
  std::vector<int64_t> lines;
  for (const TCsvRecord& r : table.Rows) {
    rows.push_back(r.Fields);
    lines.push_back(r.Line);
  }
  EXPECT_EQ(rows, c.rows);
  // An empty lines vector means the case leaves start lines unchecked.
  if (!c.lines.empty()) {
    EXPECT_EQ(lines, c.lines);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Edges, CsvCases,
    testing::Values(
        TCsvCase{"Plain", "a,b\n1,2\n3,4\n", {"a", "b"}, {{"1", "2"}, {"3", "4"}}, {2, 3}},
        TCsvCase{"CrLfNoFinalEnd", "a,b\r\n1,2\r\n3,4", {"a", "b"}, {{"1", "2"}, {"3", "4"}}, {}},
        TCsvCase{"QuotedComma", "a,b\n\"x, y\",2\n", {"a", "b"}, {{"x, y", "2"}}, {}},
        TCsvCase{"DoubledQuote", "a\n\"say \"\"hi\"\"\"\n", {"a"}, {{"say \"hi\""}}, {}},
        TCsvCase{"LfInsideQuotes",
                 "a,b\n\"one\ntwo\",2\n3,4\n",
                 {"a", "b"},
                 {{"one\ntwo", "2"}, {"3", "4"}},
                 {2, 4}},
        TCsvCase{"CrLfInsideQuotesKept", "a\r\n\"x\r\ny\"\r\n", {"a"}, {{"x\r\ny"}}, {}},
        TCsvCase{"EmptyFields",
                 "a,b,c\n,,\n\"\",x,\n",
                 {"a", "b", "c"},
                 {{"", "", ""}, {"", "x", ""}},
                 {}},
        TCsvCase{"BlankLinesSkipped", "a\n\n1\n\r\n2\n", {"a"}, {{"1"}, {"2"}}, {3, 5}},
        TCsvCase{"QuotedEmptyLineIsARow", "a\n\"\"\n2\n", {"a"}, {{""}, {"2"}}, {2, 3}},
        TCsvCase{
            "ShortAndLongRowsKept", "a,b\n1\n1,2,3\n", {"a", "b"}, {{"1"}, {"1", "2", "3"}}, {}},
        TCsvCase{"BomSkipped", "\xEF\xBB\xBFname\nx\n", {"name"}, {{"x"}}, {}},
        TCsvCase{"SpacesKept", "a\n  x  \n", {"a"}, {{"  x  "}}, {}},
        TCsvCase{"HeaderOnly", "a,b\n", {"a", "b"}, {}, {}},
        TCsvCase{"Cyrillic",
                 "\xD0\x93\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB4\n\xE2\x84\x96 5\n",
                 {"\xC3\xEE\xF0\xEE\xE4"},
                 {{"\xB9 5"}},
                 {}}),
    [](const testing::TestParamInfo<TCsvCase>& info) { return info.param.name; });

// message_part is a fragment that the error text must contain, not the whole message.
struct TBadCase {
  const char* name;
  std::string text;
  TCsvEncoding encoding;
  std::string message_part;
};

class CsvErrors : public testing::TestWithParam<TBadCase> {};

// Only an ECsvError passes; no exception at all reaches FAIL, and any other exception type escapes
// the test.
TEST_P(CsvErrors, NameWhereAndWhy) {
  const TBadCase& c = GetParam();
  try {
    ReadCsv(c.text, c.encoding);
    FAIL() << "read without error";
  } catch (const ECsvError& e) {
    EXPECT_NE(std::string(e.what()).find(c.message_part), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Edges, CsvErrors,
    testing::Values(
        TBadCase{"Unclosed", "a\n1\n\"open\n", TCsvEncoding::Utf8,
                 "line 3, column 1: a quoted field is not closed"},
        TBadCase{"TextAfterQuote", "a,b\n\"x\"y,2\n", TCsvEncoding::Utf8,
                 "line 2, column 4: text after a closing quote"},
        TBadCase{"QuoteInBareField", "a\nab\"c\n", TCsvEncoding::Utf8,
                 "line 2, column 3: a quote inside"},
        TBadCase{"BadUtf8", "a,b\n1,\xC3\x28\n", TCsvEncoding::Utf8,
                 "row 1 (line 2), column 2 \"b\": the bytes are not UTF-8"},
        TBadCase{"Overlong", "a\n\xC0\xAF\n", TCsvEncoding::Utf8, "not UTF-8"},
        TBadCase{"Surrogate", "a\n\xED\xA0\x80\n", TCsvEncoding::Utf8, "not UTF-8"},
        TBadCase{"Truncated", "a\n\xE2\x82", TCsvEncoding::Utf8, "not UTF-8"},
        TBadCase{"NotInCodePage", "a,b\n1,2\nx,\xE2\x98\x83\n", TCsvEncoding::Utf8,
                 "row 2 (line 3), column 2 \"b\": the character U+2603 is not in the Windows-1251"},
        TBadCase{"HeaderNotInCodePage", "\xE4\xB8\xAD\n", TCsvEncoding::Utf8,
                 "the header, column 1"},
        TBadCase{"Empty", "", TCsvEncoding::Utf8, "no header"},
        TBadCase{"UnnamedColumn", "a,,c\n", TCsvEncoding::Utf8,
                 "column 2 of the header has no name"},
        TBadCase{"DuplicateColumn", "a,b,a\n", TCsvEncoding::Utf8, "names the column \"a\" twice"},
        TBadCase{"DuplicatesListedOnce", "a,b,a,b,a\n", TCsvEncoding::Utf8,
                 "names the columns \"a\", \"b\" twice"},
        TBadCase{"NulInNameEscaped", std::string("x\0y,x\0y\n", 8), TCsvEncoding::Utf8,
                 "\"x\\x00y\" twice"},
        TBadCase{"LoneCr", "a\nx\ry\n", TCsvEncoding::Windows1251, "carriage return"}),
    [](const testing::TestParamInfo<TBadCase>& info) { return info.param.name; });

// Returns the error text, or "(read)" when the text parses, so both outcomes compare as strings.
std::string CsvError(const std::string& text, const TCsvLimits& limits) {
  try {
    ReadCsv(text, TCsvEncoding::Utf8, limits);
  } catch (const ECsvError& e) {
    return e.what();
  }
  return "(read)";
}

// Each bound, lowered: the text at the bound reads, one more is refused saying which.
TEST(CsvBoundsTest, AtTheBoundReadsAndBeyondItIsRefused) {
  struct TCase {
    const char* name;
    TCsvLimits limits;
    std::string at_bound, beyond, says;
  };
  // Arguments go in the order columns, rows, cells, bytes.
  auto limits = [](size_t columns, size_t rows, size_t cells, int64_t bytes) {
    TCsvLimits l;
    l.Columns = columns;
    l.Rows = rows;
    l.Cells = cells;
    l.Bytes = bytes;
    return l;
  };
  const TCase cases[] = {
      {"columns", limits(3, 9, 99, 999), "a,b,c\n", "a,b,c,d\n",
       "line 1: the header has more than 3 fields"},
      {"fields of a row", limits(3, 9, 99, 999), "a,b,c\n1,2,3\n", "a,b,c\n1,2,3\n1,2,3,4\n",
       "row 2 (line 3) has more than 3 fields"},
      {"rows", limits(9, 2, 99, 999), "a\n1\n\n2\n", "a\n1\n2\n3\n",
       "line 4: the data file has more than 2 rows"},
      {"cells", limits(9, 9, 6, 999), "a,b\n1,2\n3,4\n", "a,b\n1,2\n3,4\n5\n",
       "line 4: the data file holds more than 6 fields"},
      {"bytes", limits(9, 9, 99, 8), "a\n1\n2\n3\n", "a\n1\n2\n3\n4",
       "has 9 bytes, more than the 8"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(CsvError(c.at_bound, c.limits), "(read)") << c.name;
    EXPECT_NE(CsvError(c.beyond, c.limits).find(c.says), std::string::npos)
        << c.name << ": " << CsvError(c.beyond, c.limits);
  }
}

// The shipped bounds: the widest header a spreadsheet writes reads, one column more does not,
// and a file of a million empty fields on one line stops at the column bound.
TEST(CsvBoundsTest, TheDefaultColumnBound) {
  std::string header;
  // Builds exactly kMaxCsvColumns names c0, c1, …; the message for one column more shows the bound
  // is 16384.
  for (size_t c = 0; c < kMaxCsvColumns; ++c) header += (c ? ",c" : "c") + std::to_string(c);
  EXPECT_EQ(ReadCsv(header + "\n", TCsvEncoding::Utf8).Columns.size(), kMaxCsvColumns);
  EXPECT_NE(CsvError(header + ",more\n", {}).find("more than 16384 fields"), std::string::npos);
  EXPECT_NE(CsvError("a\n" + std::string(1000000, ','), {}).find("row 1 (line 2) has more than"),
            std::string::npos);
}

// The names of eight thousand repeated columns make one short message, not all of them.
TEST(CsvBoundsTest, RepeatedColumnsAreListedBounded) {
  std::string header;
  for (int c = 0; c < 8000; ++c) header += "c" + std::to_string(c) + ",";
  // 8000 names, each followed by a comma, are doubled so every name appears twice. pop_back
  // removes the last comma, leaving 16000 columns, under the column bound.
  header += header;
  header.pop_back();
  const std::string message = CsvError(header, {});
  EXPECT_NE(message.find("\"c0\", \"c1\""), std::string::npos) << message;
  // Ten names are listed, c0 to c9, and the other 7990 of the 8000 are only counted.
  EXPECT_NE(message.find("\"c9\" and 7990 more twice"), std::string::npos) << message;
  EXPECT_LT(message.size(), 200u);
}

TEST(BoundedListTest, ListsAtMostNThenSaysHowManyMore) {
  const std::vector<std::string> three = {"a", "b", "c"};
  // Items are joined by commas, with "and N more" for the rest. With a bound of 0 only the count
  // is left. ListBoundedOfTotal counts the rest from the total: 5 - 1 = 4.
  EXPECT_EQ(ListBounded({}, 2), "");
  EXPECT_EQ(ListBounded(three, 3), "a, b, c");
  EXPECT_EQ(ListBounded(three, 2), "a, b and 1 more");
  EXPECT_EQ(ListBounded(three, 0), "3 more");
  EXPECT_EQ(ListBoundedOfTotal({"a"}, 5, 3), "a and 4 more");
  // Control bytes are escaped as \xNN in uppercase hex inside the quotes.
  EXPECT_EQ(QuotedForMessage(std::string("a\0b\x1B", 4)), "\"a\\x00b\\x1B\"");
  // Cut after whole characters: the Cyrillic letters are two bytes each.
  EXPECT_EQ(QuotedForMessage("\xD0\x90\xD0\x91\xD0\x92", 2), "\"\xD0\x90\xD0\x91...\"");
  // A 500-byte value is cut to kListedItemChars characters; the extra 5 are the two quotes and
  // three dots.
  EXPECT_EQ(QuotedForMessage(std::string(500, 'x')).size(), kListedItemChars + 5);
}

// Any table written with quoting as a spreadsheet writes it reads back as it was.
TEST(CsvRoundTripTest, WrittenTablesReadBackUnchanged) {
  // A fixed seed makes every run try the same 500 tables.
  std::mt19937 random(1251);
  // Ten characters for pick(10): separators, a quote, both line-end bytes, two bytes above 0x7F
  // and a semicolon.
  const std::string alphabet = "ab ,\"\r\n\xC0\xFF;";
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  for (int round = 0; round < 500; ++round) {
    const int columns = 1 + pick(4);
    std::vector<std::string> header;
    for (int c = 0; c < columns; ++c) header.push_back("c" + std::to_string(c));
    Rows rows(static_cast<size_t>(pick(6)));
    for (auto& row : rows) {
      for (int c = 0; c < columns; ++c) {
        std::string field;
        for (int k = pick(5); k > 0; --k) field += alphabet[static_cast<size_t>(pick(10))];
        row.push_back(field);
      }
    }
    const char* end = pick(2) ? "\r\n" : "\n";
    auto write = [&](const std::vector<std::string>& record) {
      std::string text;
      for (size_t c = 0; c < record.size(); ++c) {
        const std::string& f = record[c];
        // Quotes fields that need it, one in four others at random, and the empty field of a
        // one-column record, which bare would be a blank line and be skipped.
        const bool quote = f.find_first_of(",\"\r\n") != std::string::npos || pick(4) == 0 ||
                           (record.size() == 1 && f.empty());
        std::string out = quote ? "\"" : "";
        for (char ch : f) out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        text += (c ? "," : "") + out + (quote ? "\"" : "");
      }
      return text + end;
    };
    std::string text = write(header);
    for (const auto& row : rows) text += write(row);
    // About half the tables lose their final line end, checking that the last record still reads.
    if (pick(2)) text.erase(text.size() - std::strlen(end));  // no final line end
    SCOPED_TRACE(testing::PrintToString(text));
    // Windows-1251 takes every byte as it stands, so the high bytes need not form UTF-8.
    const TCsvTable table = ReadCsv(text, TCsvEncoding::Windows1251);
    EXPECT_EQ(table.Columns, header);
    Rows read;
    for (const TCsvRecord& r : table.Rows) read.push_back(r.Fields);
    ASSERT_EQ(read, rows);
  }
}

// In Windows-1251 mode the bytes pass through unconverted, 0x98 included.
TEST(CsvEncodingTest, Windows1251InputIsTakenAsItStands) {
  const TCsvTable table = ReadCsv("\xC3\xEE\xF0\xEE\xE4\n\x98\xFF\n", TCsvEncoding::Windows1251);
  EXPECT_EQ(table.Columns, std::vector<std::string>{"\xC3\xEE\xF0\xEE\xE4"});
  EXPECT_EQ(table.Rows.at(0).Fields, std::vector<std::string>{"\x98\xFF"});
}

// Every character of the code page converts as the C library's converter says, and both
// directions agree.
TEST(CsvEncodingTest, AllCodePageCharactersMatchTheSystemConverter) {
  // iconv is the reference for UTF-8 to Windows-1251. Each high byte goes to UTF-8 through
  // Windows1251ToUtf8, then back through both iconv and Utf8ToWindows1251, and all three must
  // agree.
  iconv_t cd = iconv_open("WINDOWS-1251", "UTF-8");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  int checked = 0;
  for (int b = 0x80; b <= 0xFF; ++b) {
    if (b == 0x98) continue;  // unassigned
    const std::string byte(1, static_cast<char>(b));
    const std::string utf8 = Windows1251ToUtf8(byte);
    std::string in = utf8;
    char out[8];
    char* inp = in.data();
    char* outp = out;
    size_t inleft = in.size(), outleft = sizeof out;
    ASSERT_NE(iconv(cd, &inp, &inleft, &outp, &outleft), static_cast<size_t>(-1)) << b;
    EXPECT_EQ(std::string(out, outp), byte) << "byte " << b;
    std::string back;
    size_t bad = 0;
    ASSERT_TRUE(Utf8ToWindows1251(utf8, back, bad)) << b;
    EXPECT_EQ(back, byte);
    ++checked;
  }
  iconv_close(cd);
  // 0x80 to 0xFF is 128 bytes; without 0x98, 127 are checked.
  EXPECT_EQ(checked, 127);
}

// cp1251 and Windows-1251 both name the same encoding; an unsupported name throws ETessera.
TEST(CsvEncodingTest, EncodingNames) {
  EXPECT_EQ(CsvEncodingFromName("UTF-8"), TCsvEncoding::Utf8);
  EXPECT_EQ(CsvEncodingFromName("cp1251"), TCsvEncoding::Windows1251);
  EXPECT_EQ(CsvEncodingFromName("Windows-1251"), TCsvEncoding::Windows1251);
  EXPECT_THROW(CsvEncodingFromName("latin1"), ETessera);
}

}  // namespace
}  // namespace tessera
