/*
 * Tests StrToInt, which turns whole decimal text into a 32-bit int or throws EConvertError with a
 * message and the raw field, and TMemoryStream, a byte buffer with a position that can be saved to
 * a file and loaded back. The conversion tests run tables of texts and compare either the value or
 * the exact message. The stream tests write past the end and round-trip the bytes through a
 * temporary file.
 */
#include <gtest/gtest.h>

#include "platform/Convert.h"
#include "platform/Errors.h"
#include "platform/Stream.h"

namespace tessera {
namespace {

TEST(StrToInt, AcceptsDecimalWholeNumbers) {
  const std::pair<const char*, int32_t> cases[] = {{"0", 0},
                                                   {"42", 42},
                                                   {"-8", -8},
                                                   {"+7", 7},
                                                   {"  16", 16},
                                                   {"2147483647", INT32_MAX},
                                                   {"-2147483648", INT32_MIN}};
  // Streaming the text into the failure names the case that failed, since every case shares this
  // one line.
  for (const auto& [text, value] : cases) EXPECT_EQ(StrToInt(text), value) << text;
}

TEST(StrToInt, RejectsEverythingElseWithTheConversionMessage) {
  // "12 " shows that trailing blanks are refused although leading ones are accepted above, and
  // "2147483648" is one past INT32_MAX.
  for (const char* text : {"", " ", "12 ", "1.5", "0x10", "$10", "2147483648", "-", "A"}) {
    try {
      StrToInt(text);
      FAIL() << "accepted '" << text << "'";
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), "'" + std::string(text) + "' is not a valid integer value");
      EXPECT_EQ(e.Field(), text);
    }
  }
}

TEST(StrToInt, ShowsControlBytesOfTheFieldEscaped) {
  const std::pair<std::string, std::string> cases[] = {
      {"\033[2J1", "'\\x1B[2J1' is not a valid integer value"},
      {std::string("1\0002", 3), "'1\\x002' is not a valid integer value"},
      {"\t\x7F\r", "'\\x09\\x7F\\x0D' is not a valid integer value"},
      {"\xCC\xE8\xF0", "'\xCC\xE8\xF0' is not a valid integer value"},  // Cyrillic stays
  };
  for (const auto& [field, message] : cases) {
    try {
      StrToInt(field);
      ADD_FAILURE() << "accepted " << message;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.what(), message);
      EXPECT_EQ(e.Field(), field);  // the bytes themselves stay available
    }
  }
}

TEST(MemoryStream, WritesOverAndBeyondTheEnd) {
  TMemoryStream s("abcdef");
  s.SetPosition(4);
  s.Write("XYZ");
  // Writing at position 4 overwrites "ef" and adds one byte, so the buffer grows from 6 to 7
  // bytes.
  EXPECT_EQ(s.Bytes(), "abcdXYZ");
  EXPECT_EQ(s.Position(), 7);
  // A negative position is clamped to 0.
  s.SetPosition(-5);
  EXPECT_EQ(s.Position(), 0);
}

TEST(MemoryStream, SavesAtomicallyAndReloads) {
  const std::string path = ::testing::TempDir() + "/stream_roundtrip.txt";
  TMemoryStream s(std::string("A\r\nB\0C", 6));
  s.SaveToFile(path);
  EXPECT_EQ(TMemoryStream::LoadFromFile(path).Bytes(), s.Bytes());
  EXPECT_THROW(TMemoryStream::LoadFromFile(path + ".missing"), EInOutError);
  EXPECT_THROW(s.SaveToFile("/nonexistent-dir/x.txt"), EInOutError);
}

}  // namespace
}  // namespace tessera
