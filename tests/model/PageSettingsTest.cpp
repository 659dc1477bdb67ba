/*
 * Checks how TPageSettings reads and writes the label header: the lines that set the name,
 * variables, counters, brightness, code page, direction, page length with gap, and margins.
 * Settings are written with SaveToStream into a memory stream and compared byte for byte. Text is
 * loaded with LoadFromStream after the stream has been moved to its end, which shows the reader
 * rewinds by itself. Reading stops at FE or at the end of the stream. A malformed number throws
 * EConvertError and keeps whatever was read before it. Reset restores the defaults but keeps the
 * direction.
 */
#include <gtest/gtest.h>

#include "model/PageSettings.h"
#include "platform/Errors.h"

namespace tessera {
namespace {

// Returns exactly what SaveToStream writes into an empty stream, so tests compare the whole
// header, including the CRLF after each line.
std::string Header(const TPageSettings& settings) {
  TMemoryStream stream;
  settings.SaveToStream(stream);
  return stream.Bytes();
}

// The object is not reset first, so tests that load twice into one object see values carried over
// from the earlier load.
void Load(TPageSettings& settings, const std::string& text) {
  TMemoryStream stream(text);
  stream.SetPosition(stream.Size());  // the reader starts from the beginning anyway
  settings.LoadFromStream(stream);
}

TEST(PageSettings, FreshObjectWritesTheDefaultHeader) {
  TPageSettings settings;
  EXPECT_EQ(Header(settings), "FS\"Untitled\"\r\nD9\r\nI1\r\nZT\r\nQ400,40\r\nR0,0\r\n");

  // Written at the stream's position, after what is there already.
  TMemoryStream stream(std::string("ab"));
  stream.SetPosition(1);
  settings.SaveToStream(stream);
  // The "b" at offset 1 is overwritten rather than kept, so the fifth byte is already the U of the
  // default name.
  EXPECT_EQ(stream.Bytes().substr(0, 5), "aFS\"U");
}

TEST(PageSettings, HeaderRoundTrip) {
  // The text follows the writer's own order (F, then the V and C lines, then D, I, Z, Q, R). Only
  // because of that can the output match it exactly.
  const std::string text =
      "FS\"\xD1\xCA\xCB\xC0\xC4\"\r\n"
      "V00,20,N ,\"Name, first\"\r\n"
      "V01,05,R0,\"Qty\"\r\n"
      "C00,06,R0,-1,\"Left\"\r\n"
      "D4\r\nI2\r\nZB\r\nQ600,24\r\nR16,-8\r\n";
  TPageSettings settings;
  // The A element line and the FE after the header belong to no setting, and the comparison below
  // shows they are not written back.
  Load(settings, text + "A8,8,0,1,1,1,N,\"x\"\r\nFE\r\n");
  EXPECT_EQ(Header(settings), text);
  EXPECT_EQ(settings.Variables.Count(), 2);
  EXPECT_EQ(settings.Counters.Count(), 1);
}

// Groups the scalar settings so that one EXPECT_EQ checks them all. PrintTo makes gtest show a
// failing value in header notation.
struct Fields {
  std::string name;
  int32_t ysize, distance, left, top, code_page, brightness;
  bool direction;
  friend bool operator==(const Fields&, const Fields&) = default;
};

Fields Of(const TPageSettings& s) {
  return {s.Name,      s.YSize,    s.Distance,   s.MarginLeft,
          s.MarginTop, s.CodePage, s.Brightness, s.Direction};
}

void PrintTo(const Fields& f, std::ostream* os) {
  *os << f.name << " Q" << f.ysize << "," << f.distance << " R" << f.left << "," << f.top << " I"
      << f.code_page << " D" << f.brightness << " Z" << (f.direction ? "B" : "T");
}

TEST(PageSettings, EachHeaderLine) {
  // The values a fresh TPageSettings reports, matching the default header written in the first
  // test.
  const Fields d{"Untitled", 400, 40, 0, 0, 1, 9, false};
  // Copies the defaults and applies one change, so each case names only the fields its line
  // alters.
  auto with = [&](auto change) {
    Fields f = d;
    change(f);
    return f;
  };
  struct Case {
    std::string line;
    Fields expected;
  };
  // A later Q line replaces an earlier one. In the gap, a mark letter and a trailing +n or -n are
  // dropped, and a negative gap is stored as its size, so Q320,-16 gives 16. A Z followed by any
  // letter other than T or t sets the direction, while a bare Z does not. Only upper-case first
  // letters start header lines. Element lines are skipped even when their quoted text looks like a
  // header line.
  const Case cases[] = {
      {"Q200,8\r\nQ0,32", with([](Fields& f) { f.distance = 32; })},  // 0 is the default 400
      {"Q400,B24+0", with([](Fields& f) { f.distance = 24; })},
      {"Q400,24-2", with([](Fields& f) { f.distance = 24; })},
      {"Q320,-16", with([](Fields& f) { f.ysize = 320, f.distance = 16; })},
      {"Q-8,0", with([](Fields& f) { f.ysize = -8, f.distance = 0; })},
      {"D5", with([](Fields& f) { f.brightness = 5; })},
      {"D5,7", with([](Fields& f) { f.brightness = 5; })},
      {"I0", with([](Fields& f) { f.code_page = 0; })},
      {"R16,24", with([](Fields& f) { f.left = 16, f.top = 24; })},
      {"FS\"Shop\"", with([](Fields& f) { f.name = "Shop"; })},
      {"FI\"Shop\"", with([](Fields& f) { f.name = "Shop"; })},
      {"Fs\"a,b\"", with([](Fields& f) { f.name = "a,b"; })},
      {"FS\"\"", with([](Fields& f) { f.name = ""; })},
      {"FS", with([](Fields& f) { f.name = ""; })},
      {"ZB", with([](Fields& f) { f.direction = true; })},
      {"Zb", with([](Fields& f) { f.direction = true; })},
      {"ZX", with([](Fields& f) { f.direction = true; })},
      {"ZT", d},
      {"Zt", d},
      {"Z", d},
      {"zB", d},  // lower-case letters are not header lines
      {"d3", d},
      {"TDDD-ME-Y2", d},
      {"FX\"no\"", d},
      {"F", d},
      {"A8,8,0,1,1,1,N,\"Q0,1\"", d},
      {"B8,8,0,E30,1,2,10,N,\"D3\"", d},
      {"LO1,2,3,4", d},
      {"X1,2,3,4,5", d},
      {"GG1,2,\"R\"", d},
      {"P1,1", d},
  };
  // Each case starts from a fresh object, and none of these lines may add a variable or a counter.
  for (const auto& c : cases) {
    TPageSettings settings;
    Load(settings, c.line + "\r\n");
    EXPECT_EQ(Of(settings), c.expected) << c.line;
    EXPECT_EQ(settings.Variables.Count() + settings.Counters.Count(), 0) << c.line;
  }
}

TEST(PageSettings, ReadsUpToFeOrTheEnd) {
  TPageSettings settings;
  // Blanks around a line and empty lines are skipped. FE ends reading, so the D4 and the V line
  // after it are never applied.
  Load(settings, "  FS\"A\"  \r\n\r\nD3\r\nFE\r\nD4\r\nV00,08,N ,\"late\"\r\n");
  EXPECT_EQ(settings.Name, "A");
  EXPECT_EQ(settings.Brightness, 3);
  EXPECT_EQ(settings.Variables.Count(), 0);

  // Loaded into the same object. Without FE, reading runs to the end of the stream, and the last
  // line counts even without a CRLF.
  Load(settings, "FS\"B\"\r\nI2\r\nD7");  // no FE, last line unterminated
  EXPECT_EQ(settings.Name, "B");
  EXPECT_EQ(settings.CodePage, 2);
  EXPECT_EQ(settings.Brightness, 7);

  Load(settings, "");
  Load(settings, "\r\n\r\n");
  EXPECT_EQ(settings.Name, "B");  // nothing read, nothing reset
}

TEST(PageSettings, BadNumberStopsReadingAndKeepsWhatCameBefore) {
  struct Case {
    std::string text, bad;
    Fields expected;
    int variables, counters;
  };
  // Fields and lines read before the bad number stay. R16,x stores left 16 before top fails, and
  // Q200 keeps 200 although its gap is missing. In the second case the V line is stored, while the
  // C line with an empty field adds no counter and D1 is never reached.
  const Case cases[] = {
      {"FS\"N\"\r\nD3\r\nVx,08,N ,\"a\"\r\nI2\r\n", "x", {"N", 400, 40, 0, 0, 1, 3, false}, 0, 0},
      {"V00,08,N ,\"a\"\r\nC00,08,N0,,\"c\"\r\nD1\r\n",
       "",
       {"Untitled", 400, 40, 0, 0, 1, 9, false},
       1,
       0},
      {"R16,x\r\nD1\r\n", "x", {"Untitled", 400, 40, 16, 0, 1, 9, false}, 0, 0},
      {"Q200\r\n", "", {"Untitled", 200, 40, 0, 0, 1, 9, false}, 0, 0},
      // A bad gap is quoted as written, not as what is left once its mark letter is cut.
      {"Q400,B\r\n", "B", {"Untitled", 400, 40, 0, 0, 1, 9, false}, 0, 0},
      {"Q100,-2147483648\r\n", "-2147483648", {"Untitled", 100, 40, 0, 0, 1, 9, false}, 0, 0},
      {"Q-2147483648,B9x+1\r\n",
       "B9x+1",
       {"Untitled", -2147483647 - 1, 40, 0, 0, 1, 9, false},
       0,
       0},
      {"D\r\n", "", {"Untitled", 400, 40, 0, 0, 1, 9, false}, 0, 0},
      {"I 1x\r\n", " 1x", {"Untitled", 400, 40, 0, 0, 1, 9, false}, 0, 0},
  };
  // A fresh object for each case. The catch shows the error leaves LoadFromStream instead of being
  // swallowed there.
  for (const auto& c : cases) {
    TPageSettings settings;
    try {
      Load(settings, c.text);
      ADD_FAILURE() << c.text << " was accepted";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.what(), "'" + c.bad + "' is not a valid integer value") << c.text;
    }
    EXPECT_EQ(Of(settings), c.expected) << c.text;
    EXPECT_EQ(settings.Variables.Count(), c.variables) << c.text;
    EXPECT_EQ(settings.Counters.Count(), c.counters) << c.text;
  }
}

TEST(PageSettings, ResetKeepsTheDirection) {
  TPageSettings settings;
  Load(settings,
       "FS\"X\"\r\nV00,08,N ,\"v\"\r\nC00,08,N0,+1,\"c\"\r\nD1\r\nI0\r\nZB\r\n"
       "Q100,8\r\nR8,8\r\n");
  settings.Reset();
  // Name, numbers and margins return to their defaults, and the V and C lines are gone because the
  // lists were emptied.
  EXPECT_EQ(Header(settings), "FS\"Untitled\"\r\nD9\r\nI1\r\nZB\r\nQ400,40\r\nR0,0\r\n");
}

// Bytes at the ends that are blanks, tabs, CR or other control bytes are stripped. Inner blanks
// and bytes above 0x7F, such as 0xC0 and 0xFF, count as text.
TEST(TrimControls, OnlyBlanksAndControlBytes) {
  EXPECT_EQ(TrimControls(" \t\x01\xC0 a\xFF\x1F \r"), "\xC0 a\xFF");
  EXPECT_EQ(TrimControls("\x20\x20"), "");
  EXPECT_EQ(TrimControls("\xA0"), "\xA0");  // no-break space in Windows-1251 is text
}

}  // namespace
}  // namespace tessera
