// The toolkit-free rules behind the dialogs: units, clock line, picture size, references,
// name checks and the date/time pattern formatter.

#include <gtest/gtest.h>

#include <climits>

#include "dialogs/DateTimeFields.h"
#include "dialogs/DialogRules.h"
#include "support/FixedTime.h"

namespace tessera {
namespace {

// One millimetre is 8 points (10 → 80); points to millimetres divides by 8 and rounds halves to
// even: 4/8 = 0.5 → 0, 12/8 = 1.5 → 2, 20/8 = 2.5 → 2.
TEST(DialogRules, ConvertsBetweenMillimetresAndPointsRoundingHalvesToEven) {
  struct Case {
    int32_t value;
    int from, to;
    int32_t expected;
  } cases[] = {
      {10, puMillimetres, puPoints, 80},
      {80, puPoints, puMillimetres, 10},
      {3, puPoints, puMillimetres, 0},   // 0.375
      {4, puPoints, puMillimetres, 0},   // 0.5 -> even 0
      {12, puPoints, puMillimetres, 2},  // 1.5 -> even 2
      {20, puPoints, puMillimetres, 2},  // 2.5 -> even 2
      {21, puPoints, puMillimetres, 3},  // 2.625
      {-12, puPoints, puMillimetres, -2},
      {7, puPoints, puPoints, 7},
      {INT_MAX, puMillimetres, puPoints, INT_MAX},  // stays a 32-bit number
  };
  // The last case shows INT_MAX × 8 being clamped to INT_MAX instead of wrapping.
  for (const Case& c : cases)
    EXPECT_EQ(ConvertPageUnit(c.value, c.from, c.to), c.expected)
        << c.value << " from " << c.from << " to " << c.to;
  // 50 mm × 8 = 400 dots; points pass through unchanged, so points are the same as dots; INT_MIN
  // is clamped, not overflowed.
  EXPECT_EQ(PageValueToDots(50, puMillimetres), 400);
  EXPECT_EQ(PageValueToDots(403, puPoints), 403);
  EXPECT_EQ(PageValueToDots(INT_MIN, puMillimetres), INT_MIN);
}

// The fields are month, day, two-digit year, hour, minute and second; tm_year 100 (year 2000)
// gives "00", and tm_mon 0 gives month "01".
TEST(DialogRules, PrinterClockLineHasTwoDigitFieldsAndEndsWithCrLf) {
  std::tm t = testing::FixedCalendarTime();
  EXPECT_EQ(PrinterClockLine(t), "TS12,07,26,00,15,30\r\n");
  t.tm_year = 100;
  t.tm_mon = 0;
  t.tm_mday = 31;
  t.tm_hour = 23;
  EXPECT_EQ(PrinterClockLine(t), "TS01,31,00,23,15,30\r\n");
}

TEST(DialogRules, PictureBlocksAndReferences) {
  EXPECT_EQ(PictureBlocks(100, 100), 6);
  EXPECT_EQ(PictureBlocks(1, 1), 1);
  // An empty picture still needs one block.
  EXPECT_EQ(PictureBlocks(0, 0), 1);
  EXPECT_EQ(PictureBlocks(16384, 2048), 16385);  // no overflow at the largest picture
  // Kind 1 gives V and kind 2 gives C; numbers are padded to two digits, but wider numbers such as
  // 123 are kept whole.
  EXPECT_EQ(ReferenceText(1, 3), " \"V03\" ");
  EXPECT_EQ(ReferenceText(2, 12), " \"C12\" ");
  EXPECT_EQ(ReferenceText(2, 123), " \"C123\" ");
}

TEST(DialogRules, NamesThatWouldBreakAQuotedCommandAreRefusedByCharacter) {
  struct Case {
    std::string name, what;
  } cases[] = {
      {"LOGO", ""},
      {"\xC0\xC1", ""},  // Cyrillic letters are text
      {"A\"B", "a double quote (\")"},
      {"A\rB", "a line break"},
      {"A\nB", "a line break"},
      {std::string("A\0B", 3), "a control character (code 0)"},
      {"A\tB", "a control character (code 9)"},
      {"A\x7F", "a control character (code 127)"},
  };
  // CR and LF share one wording, while other control bytes are named by their decimal code (0, 9,
  // 127); bytes 0xC0 0xC1 count as text.
  for (const Case& c : cases) EXPECT_EQ(ForbiddenNameCharacter(c.name), c.what) << c.name;
  EXPECT_EQ(NameProblemMessage("graphic name", "OK"), "");
  const std::string message = NameProblemMessage("graphic name", "A\"B");
  EXPECT_NE(message.find("graphic name"), std::string::npos) << message;
  EXPECT_NE(message.find("a double quote"), std::string::npos) << message;
}

TEST(DateTimeFields, CommandsAndExamplePatterns) {
  const auto D = TDateTimeKind::Date, T = TDateTimeKind::Time;
  // Codes 5, 3 and 1 give DD, ME and Y2, joined by the separator; a zero code drops its field, and
  // the separator before it is kept only when it is not empty ("TDDD-ME-").
  EXPECT_EQ(DateTimeCommand(D, 5, 3, 1, "-"), "TDDD-ME-Y2");
  EXPECT_EQ(DateTimeCommand(T, 1, 2, 3, "-"), "TTH-M-S");
  EXPECT_EQ(DateTimeCommand(D, 2, 4, 5, "."), "TDY4.MN.DD");
  EXPECT_EQ(DateTimeCommand(D, 5, 3, 0, "-"), "TDDD-ME-");
  EXPECT_EQ(DateTimeCommand(D, 5, 0, 0, ""), "TDDD");
  // The example shows what the printer prints: digits for "ME", the month's name for "MN".
  EXPECT_EQ(DateTimeExample(D, 5, 3, 1, "-"), "dd\"-\"mm\"-\"yy");
  EXPECT_EQ(DateTimeExample(D, 5, 4, 1, "-"), "dd\"-\"MMM\"-\"yy");
  // A zero middle field leaves a blank between the two quoted separators.
  EXPECT_EQ(DateTimeExample(T, 1, 0, 3, ":"), "hh\":\" \":\"ss");
  EXPECT_EQ(DateTimeFieldText(D, 3), "M with digits");
  // A code outside the kind's range has no command text.
  EXPECT_EQ(DateTimeFieldCode(T, 9), "");
}

TEST(DateTimeFields, FormatsPatternsLikeTheToolkit) {
  // The fixed time is Monday, 7 December 2026, 09:05:03: tm_year counts from 1900 and tm_mon from
  // 0.
  std::tm t{};
  t.tm_year = 126;
  t.tm_mon = 11;
  t.tm_mday = 7;
  t.tm_wday = 1;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 3;
  struct Case {
    const char* pattern;
    const char* expected;
  } cases[] = {
      {"dd\"-\"mmm\"-\"yy", "07-Dec-26"},
      {"dd\"-\"MMM\"-\"yy", "07-DEC-26"},
      {"yyyy\".\"mm\".\"dd", "2026.12.07"},
      {"hh\":\"nn\":\"ss", "09:05:03"},
      {"h:n:s d/m", "9:5:3 7/12"},
      {"mmmm dddd", "December Monday"},
      {" \"-\" ", " - "},
      {"'yy'yy", "yy26"},
      {"\"open", "open"},  // an unclosed quote runs to the end
  };
  // Doubled letters pad to two digits and single letters don't; mmm is the short month name and
  // MMM the same in capitals; text in single or double quotes is printed as is.
  for (const Case& c : cases)
    EXPECT_EQ(FormatDateTimePattern(c.pattern, t), c.expected) << c.pattern;
}

}  // namespace
}  // namespace tessera
