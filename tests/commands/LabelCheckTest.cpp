// The label checker: a table of small templates, each with the finding it must give.

#include "commands/LabelCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../image/PcxFixture.h"
#include "commands/TemplateText.h"
#include "model/ElementKinds.h"
#include "model/ImmediateCommands.h"
#include "print/LabelLines.h"
#include "model/PageSettings.h"
#include "model/PrinterImage.h"
#include "model/PrinterLine.h"
#include "model/PrinterText.h"
#include "model/Template.h"
#include "platform/Stream.h"
#include "print/LabelLines.h"

namespace tessera {
namespace {

// Compiles only while the checker's head width equals the virtual printer's print width; the table
// below quotes that width as 384 dots.
static_assert(kPrintHeadWidth == kPrintWidth, "the checker and the virtual printer disagree");

// Six header lines, so the first element of `body` is on line 7 unless `declarations`
// (lines 2, 3, ...) come first.
std::string Label(const std::vector<std::string>& body,
                  const std::vector<std::string>& declarations = {}, const char* form = "T",
                  const char* reference = "R0,0") {
  std::vector<std::string> lines = {std::string("FS\"") + form + "\""};
  lines.insert(lines.end(), declarations.begin(), declarations.end());
  // Q400,40 makes the label 400 dots long, the length that the findings past the label's end
  // quote.
  for (const char* line : {"D9", "I1", "ZT", "Q400,40"}) lines.push_back(line);
  // Defaults to R0,0; ReferencePointPushesTextOff passes R100,0 to move every element right by 100
  // dots.
  lines.push_back(reference);
  lines.insert(lines.end(), body.begin(), body.end());
  lines.push_back("FE");
  return JoinTemplateLines(lines);
}

// The checker is given both the loaded template and the raw text, because findings carry line
// numbers of the text rather than element positions alone.
std::vector<TLabelFinding> Check(const std::string& text, const TLabelCheckOptions& options = {}) {
  TTemplate label;
  label.LoadFromText(text);
  return CheckLabel(label, text, options);
}

// Builds the failure message only; " none" tells a reader that the checker found nothing.
std::string Describe(const std::vector<TLabelFinding>& findings) {
  std::string out;
  for (const auto& f : findings)
    out += "\n  line " + std::to_string(f.Line) + " element " + std::to_string(f.Element) + ": " +
           f.Text;
  return out.empty() ? " none" : out;
}

// One row of the table: the expected line is 1-based in the text, element is the template index or
// -1 for a header or declaration line, and every entry of words must appear in the finding's text.
struct TCase {
  const char* name;
  std::string text;
  int line;
  int element;
  std::vector<std::string> words;
};

class LabelCheckTable : public ::testing::TestWithParam<TCase> {};

// A row fails if the checker gives no finding or more than one, so each template is built to break
// exactly one rule.
TEST_P(LabelCheckTable, GivesTheOneFindingExpected) {
  const TCase& c = GetParam();
  const auto findings = Check(c.text);
  ASSERT_EQ(findings.size(), 1u) << "findings:" << Describe(findings);
  EXPECT_EQ(findings[0].Line, c.line) << findings[0].Text;
  EXPECT_EQ(findings[0].Element, c.element) << findings[0].Text;
  for (const std::string& word : c.words)
    EXPECT_NE(findings[0].Text.find(word), std::string::npos)
        << "'" << word << "' missing from: " << findings[0].Text;
}

// A declared variable of length 12; passing it as a declaration pushes the body down one line.
const char* const kVar = "V00,12,N ,\"Name\"";

INSTANTIATE_TEST_SUITE_P(
    Findings, LabelCheckTable,
    ::testing::Values(
        // Geometry: the print width, the label length, wholly off, the reference point.
        TCase{"TextPastPrintWidth",
              Label({"A300,16,0,4,2,1,N,\"WIDE TEXT\""}),
              7,
              0,
              {"text", "font 4 at 2x1", "past the print width (384 dots)", "smaller font"}},
        TCase{"TextPastLabelEnd",
              Label({"A16,395,0,2,1,1,N,\"LOW\""}),
              7,
              0,
              {"past the end of the label (400 dots long)"}},
        TCase{"TextWhollyOff", Label({"A16,500,0,1,1,1,N,\"X\""}), 7, 0, {"wholly outside"}},
        TCase{"RotatedTextAboveTheTop",
              Label({"A16,20,1,2,1,1,N,\"UPWARDS TEXT\""}),
              7,
              0,
              {"above its top"}},
        TCase{"VariableAtFullLengthRunsOff",
              Label({"A16,16,0,2,1,1,N,\"Name: \"V00\" \""}, {"V00,40,N ,\"Name\""}),
              8,
              0,
              {"full length", "past the print width"}},
        TCase{"DateFormatAtItsWidthRunsOff",
              Label({"TDDD-MN-Y4", "A270,16,0,2,1,1,N,\"\"TD\"\""}),
              8,
              1,
              {"full length", "past the print width"}},
        TCase{"ReferencePointPushesTextOff",
              Label({"A250,16,0,2,1,1,N,\"ABCDEFGHIJ\""}, {}, "T", "R100,0"),
              7,
              0,
              {"past the print width", "reference point 100,0"}},
        TCase{"BarcodePastPrintWidth",
              Label({"B300,16,0,E30,2,4,40,N,\"460700123456\""}),
              7,
              0,
              {"barcode", "past the print width", "narrower bars"}},
        TCase{"LineOneDotPastPrintWidth", Label({"LO0,16,384,0"}), 7, 0, {"line", "1 dot past"}},
        TCase{"HugeBarcodeReachesAtLeastAsFarAsItsCutPicture",
              Label({"B0,16,0,E80,99999,2,10,N,\"1234567\""}),
              7,
              0,
              {"at least 16000 dots past the print width"}},
        TCase{"BoxPastLabelEnd",
              Label({"X8,8,2,200,420"}),
              7,
              0,
              {"box", "20 dots past the end of the label"}},
        TCase{"NegativeLabelLength",
              JoinTemplateLines({"FS\"T\"", "Q-8,40", "A16,16,0,1,1,1,N,\"A\"", "FE"}),
              2,
              -1,
              {"label length is -8 dots"}},
        // Barcode data.
        TCase{"EanWithALetter",
              Label({"B16,16,0,E30,1,2,40,N,\"46070012345A\""}),
              7,
              0,
              {"EAN-13", "only digits", "\"A\""}},
        TCase{"EanTooShort",
              Label({"B16,16,0,E30,1,2,40,N,\"12345\""}),
              7,
              0,
              {"EAN-13", "5 digits", "12", "13"}},
        TCase{"Ean13WrongCheckDigit",
              Label({"B16,16,0,E30,1,2,40,N,\"4607001234567\""}),
              7,
              0,
              {"check digit", "should be 2, not 7"}},
        TCase{"Ean8WrongCheckDigit",
              Label({"B16,16,0,E80,1,2,40,N,\"96385070\""}),
              7,
              0,
              {"EAN-8", "should be 4, not 0"}},
        TCase{"UpcWrongCheckDigit",
              Label({"B16,16,0,UA,1,2,40,N,\"012345678901\""}),
              7,
              0,
              {"UPC-A", "should be 5, not 1"}},
        TCase{"EanLetterNextToAVariable",
              Label({"B16,16,0,E30,1,2,40,N,\"X\"V00\"\""}, {kVar}),
              8,
              0,
              {"only digits", "\"X\""}},
        TCase{"Code39MissingCharacters",
              Label({"B16,16,0,3,1,2,40,N,\"AB#C@\""}),
              7,
              0,
              {"Code 39 has no \"#\", \"@\"", "capitals"}},
        TCase{"Code39SmallLetters",
              Label({"B16,16,0,3C,1,2,40,N,\"Ab\""}),
              7,
              0,
              {"small letters", "\"b\""}},
        TCase{"Code39WithoutData", Label({"B16,16,0,3,1,2,40,N,\"\""}), 7, 0, {"no data"}},
        TCase{"UnknownBarcodeType",
              Label({"B16,16,0,QR,1,2,40,N,\"1\""}),
              7,
              0,
              {"\"QR\"", "not one the printer knows"}},
        // Names.
        TCase{"FormNameTooLong", Label({}, {}, "TOOLONGNAME"), 1, -1, {"form", "too long"}},
        TCase{"FormNameWithAQuote", Label({}, {}, "A\"B"), 1, -1, {"form", "double quote"}},
        TCase{"GraphicNameTooLong",
              Label({"GG16,16,\"VERYLONGNAME\""}),
              7,
              0,
              {"graphic", "too long"}},
        TCase{"ImageWithoutName", Label({"GG16,16,\"\""}), 7, 0, {"names no graphic"}},
        // Variables and counters.
        TCase{"VariableNotDeclared",
              Label({"A16,16,0,1,1,1,N,\"\"V03\"\""}),
              7,
              0,
              {"V03", "no variable 03 is declared"}},
        TCase{"CounterNotDeclared",
              Label({"B16,16,0,3,1,2,40,N,\"P\"C05\"\""}),
              7,
              0,
              {"C05", "no counter 05"}},
        TCase{"VariableNeverUsed",
              Label({"A16,16,0,1,1,1,N,\"X\""}, {kVar}),
              2,
              -1,
              {"V00", "\"Name\"", "no text or barcode uses it"}},
        TCase{"CounterNeverUsed",
              Label({}, {"C01,05,R0,+1,\"Serial\""}),
              2,
              -1,
              {"C01", "never printed"}},
        TCase{"VariableDeclaredTwice",
              Label({"A16,16,0,1,1,1,N,\"\"V00\"\""}, {kVar, "V00,05,N ,\"Other\""}),
              3,
              -1,
              {"V00", "declared twice", "line 2"}}),
    [](const ::testing::TestParamInfo<TCase>& info) { return std::string(info.param.name); });

// Each label sits exactly at a limit or uses valid data, and each must give no finding at all. The
// EAN-13 data 4607001234562 ends in the check digit that EanCheckDigit computes for its first
// twelve digits.
TEST(LabelCheck, CleanLabelsGiveNoFindings) {
  const std::string cases[] = {
      Label({}),
      // Edges that just fit: the last printable column and the last row of the label.
      Label({"LO0,16,383,0", "LO16,0,0,399", "X0,0,1,384,400"}),
      Label({"B16,16,0,E30,1,2,40,N,\"4607001234562\"", "B16,80,0,E80,1,2,40,N,\"9638507\"",
             "B16,140,0,UA,1,2,40,N,\"012345678905\"", "B16,200,0,3C,1,2,30,N,\"AZ09-. $/+%\""}),
      // Digits filled in by the printer are not counted.
      Label({"B16,16,0,E30,1,2,40,N,\"46\"V00\"\"", "A16,100,0,1,1,1,N,\"\"C00\"\""},
            {kVar, "C00,04,R0,+1,\"N\""}),
  };
  // Check is called again inside the message only to list what was found when the expectation
  // fails.
  for (const std::string& text : cases) {
    EXPECT_TRUE(Check(text).empty()) << text << "findings:" << Describe(Check(text));
  }
}

// Every file shipped in data/examples must check clean.
TEST(LabelCheck, TheExamplesAreClean) {
  int checked = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(TESSERA_SOURCE_DIR) + "/data/examples")) {
    // The file is read whole, so line endings reach the checker exactly as stored.
    const std::string text = TMemoryStream::LoadFromFile(entry.path().string()).Bytes();
    EXPECT_TRUE(Check(text).empty()) << entry.path() << Describe(Check(text));
    ++checked;
  }
  // Requiring at least two files keeps an emptied directory from passing with nothing checked.
  EXPECT_GE(checked, 2);
}

// Far values, odd lines and every kind: each finding points at a line of the text and at an
// element of the template (or the header), and the element's line starts with its letter.
TEST(LabelCheck, EveryFindingOfTheFuzzSeedsPointsAtItsLine) {
  // Counts only the seeds that read as templates, for the minimum at the end.
  int checked = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(TESSERA_SOURCE_DIR) +
                                                               "/fuzz/corpus/template")) {
    const std::string text = TMemoryStream::LoadFromFile(entry.path().string()).Bytes();
    TTemplate label;
    try {
      // Seeds that are deliberately malformed throw ETemplateReadError and are skipped rather than
      // failing the test.
      ReadTemplateInto(label, text);
    } catch (const ETemplateReadError&) {
      continue;  // a seed that does not read is no template to check
    }
    // The text is split the same way the checker counts lines, so a finding's line can index this
    // vector directly.
    const std::vector<std::string> lines = SplitTemplateLines(text);
    // Every finding must name a line inside the file and an element from -1 (the header) up to the
    // last element.
    for (const TLabelFinding& f : CheckLabel(label, text)) {
      ASSERT_GE(f.Line, 1) << entry.path() << f.Text;
      ASSERT_LE(static_cast<size_t>(f.Line), lines.size()) << entry.path() << f.Text;
      ASSERT_GE(f.Element, -1);
      ASSERT_LT(f.Element, label.Elements.Count());
      if (f.Element >= 0) {
        // The source line is trimmed of control characters, and its first letter must match the
        // letter the element emits for itself. A finding that points one line off would usually
        // land on a line with a different letter.
        const std::string line = TrimControls(lines[static_cast<size_t>(f.Line - 1)]);
        EXPECT_EQ(line.substr(0, 1), label.Elements.Items(f.Element).EmitLine("").substr(0, 1))
            << entry.path() << " line " << f.Line << ": " << f.Text;
      }
    }
    ++checked;
  }
  // At least three readable seeds must have been checked.
  EXPECT_GE(checked, 3);
}

TEST(LabelCheck, LinesAreThoseOfTheFileBlankLinesAndElementsAfterFeIncluded) {
  // Line endings mix CRLF, LF and lone CR, with blank lines. Counting them gives: 1 FS, 2 blank, 3
  // Q400, 4 blank, 5 A500, 6 blank between the two CRs, 7 A16, 8 FE, 9 blank, 10 LO.
  const std::string text =
      "FS\"T\"\r\n\r\nQ400,40\n\nA500,16,0,1,1,1,N,\"A\"\r\rA16,16,0,1,1,1,N,\"B\"\r\nFE\r\n"
      "\r\nLO0,16,999,0\r\n";
  const auto findings = Check(text);
  ASSERT_EQ(findings.size(), 2u) << Describe(findings);
  EXPECT_EQ(findings[0].Line, 5);
  EXPECT_EQ(findings[0].Element, 0);
  EXPECT_EQ(findings[1].Line, 10);
  EXPECT_EQ(findings[1].Element, 2);
}

// The text element is added to the model rather than read from text, so its date format line
// travels in its Preamble.
TEST(LabelCheck, ATextBeingEditedCarriesItsDateLineAheadOfIt) {
  TTemplate label;
  label.LoadFromText(Label({"LO16,16,100,0"}));
  // At the printer's own date format (eight characters) the text would fit.
  auto text = std::make_unique<TPrinterText>(256, 40);
  text->Preamble = "TDDD-MN-Y4\r\n";  // eleven characters wide
  text->Data = "\"\"TD\"\"";
  text->Font = 3;
  label.Elements.Add(std::move(text));
  auto line = std::make_unique<TPrinterLine>(0, 80);
  line->DX = 999;
  label.Elements.Add(std::move(line));
  // The checker measures the date field at the width of its own format line, not at the printer's
  // default format.
  const auto findings = CheckLabel(label, label.Text());
  ASSERT_EQ(findings.size(), 2u) << Describe(findings);
  EXPECT_EQ(findings[0].Line, 9) << "after the date line on line 8";
  EXPECT_EQ(findings[0].Element, 1);
  EXPECT_NE(findings[0].Text.find("text (font 3"), std::string::npos) << findings[0].Text;
  EXPECT_EQ(findings[1].Line, 10);
  EXPECT_EQ(findings[1].Element, 2);
}

TEST(LabelCheck, FindingsComeInLineOrder) {
  const auto findings =
      Check(Label({"A16,16,0,1,1,1,N,\"\"V07\"\"", "LO0,0,999,0"}, {"C01,05,R0,+1,\"S\""}));
  ASSERT_EQ(findings.size(), 3u) << Describe(findings);
  EXPECT_EQ(findings[0].Line, 2);
  EXPECT_EQ(findings[1].Line, 8);
  EXPECT_EQ(findings[2].Line, 9);
}

// The clock line is refused by the readers (naming its line) and reported by the checker
// next to everything else the template holds.
TEST(LabelCheck, APrinterCommandIsRefusedWhenReadAndIsAFindingOfItsLine) {
  // A clock-setting line and a print command surround a line that runs off the label.
  const std::string text = Label({"TS01,02,26,10,00,00", "LO0,16,999,0", "P1"});
  // The reader must refuse the whole text, naming the clock line and its text.
  try {
    CheckTemplateText(text);
    ADD_FAILURE() << "the clock line was read";
  } catch (const ETemplateReadError& e) {
    EXPECT_EQ(e.Line(), 7);
    EXPECT_EQ(e.LineText(), "TS01,02,26,10,00,00");
    EXPECT_NE(e.Reason().find("sets the printer's clock"), std::string::npos) << e.what();
  }
  TTemplate label;
  // With the immediate commands stripped the template reads; only the LO line becomes an element,
  // since the P1 line is stripped too.
  ReadTemplateInto(label, WithoutImmediateCommands(text));
  EXPECT_EQ(label.Elements.Count(), 1) << "the clock line is no date/time element";
  const auto findings = CheckLabel(label, text);
  ASSERT_EQ(findings.size(), 3u) << Describe(findings);
  EXPECT_EQ(findings[0].Line, 7);
  // A refused command belongs to no element, hence -1.
  EXPECT_EQ(findings[0].Element, -1);
  EXPECT_NE(findings[0].Text.find("\"TS\""), std::string::npos) << findings[0].Text;
  EXPECT_EQ(findings[1].Line, 8) << "the line after it keeps its number";
  EXPECT_EQ(findings[1].Element, 0);
  EXPECT_EQ(findings[2].Line, 9);
  EXPECT_NE(findings[2].Text.find("prints labels"), std::string::npos) << findings[2].Text;
  // A date format line also starts with T but sets no clock, so stripping leaves that text
  // unchanged.
  EXPECT_EQ(WithoutImmediateCommands(Label({"TDDD-ME-Y2"})), Label({"TDDD-ME-Y2"}));
}

// What the model refuses the virtual printer would run at once, and no kind's line is refused.
TEST(LabelCheck, RefusedCommandsAreNoLabelLinesOfThePrinter) {
  // Each line here runs at once on the printer: the model must name a problem with it, and the
  // virtual printer must not take it as a label line.
  for (const char* line : {"TS1,1,1,1,1,1", "FK\"A\"", "FR\"A\"", "GK\"A\"", "GM\"A\",1", "GI",
                           "P1,1", "N", "?", "o", "O"}) {
    EXPECT_NE(ImmediateCommandProblem(line), "") << line;
    EXPECT_FALSE(IsLabelLine(line)) << line;
  }
  // Conversely, every element kind's own example line must be a label line that raises no problem.
  for (const TElementKind& kind : ElementKinds()) {
    const std::string line = std::string(1, kind.Letter) + kind.Example;
    EXPECT_TRUE(IsLabelLine(line)) << line;
    EXPECT_EQ(ImmediateCommandProblem(line), "") << line;
  }
  // Header, declaration and date/time format lines are allowed too, including a T line that is not
  // TS.
  for (const char* line : {"TTH-M-S", "V00,08,N ,\"v\"", "C00,08,N0,+1,\"c\"", "D9", "I1", "ZT",
                           "Q400,40", "R0,0", "FS\"A\"", "FE"})
    EXPECT_EQ(ImmediateCommandProblem(line), "") << line;
}

TEST(LabelCheck, EanCheckDigit) {
  // For example, for 460700123456 the digits weighted 3,1,3,... from the right sum to 88, and the
  // check digit is (10 - 88 % 10) % 10 = 2. For 9638507 the sum is 86, giving 4. An empty string
  // gives 0.
  const std::pair<const char*, char> cases[] = {{"460700123456", '2'}, {"9638507", '4'},
                                                {"01234567890", '5'},  {"400638133393", '1'},
                                                {"0000000", '0'},      {"", '0'}};
  for (const auto& [digits, expected] : cases) EXPECT_EQ(EanCheckDigit(digits), expected) << digits;
}

// Writes PCX pictures into a scratch directory that the checker can find by name.
class LabelCheckPictures : public ::testing::Test {
 protected:
  std::string WritePicture(const std::string& name, int width, int height, int planes) {
    const auto layout = testing::PcxLayout(width, height, 1, planes);
    // All bits set, with one buffer of bytes_per_line bytes for each plane and each row; more than
    // one plane makes a colour picture.
    const std::vector<uint8_t> raw(size_t{layout.bytes_per_line} * planes * height, 0xFF);
    const std::string path = dir_.Path(name);
    WriteFileAtomically(path, testing::PcxHeader(layout) + testing::RleEncode(raw));
    return path;
  }
  // Options whose FindPicture looks for NAME.PCX in the scratch directory. An empty path means no
  // picture was found, so the image's size is unknown.
  TLabelCheckOptions Beside() {
    TLabelCheckOptions options;
    options.FindPicture = [this](const std::string& name) {
      const std::string path = dir_.Path(name + ".PCX");
      return std::filesystem::exists(path) ? path : std::string();
    };
    return options;
  }
  testing::TScratchDir dir_;
};

TEST_F(LabelCheckPictures, ColourPictureIsAFinding) {
  // Four planes make a colour picture, which the printer cannot print.
  WritePicture("LOGO.PCX", 16, 8, 4);
  const auto findings = Check(Label({"GG16,16,\"LOGO\""}), Beside());
  ASSERT_EQ(findings.size(), 1u) << Describe(findings);
  EXPECT_EQ(findings[0].Line, 7);
  EXPECT_NE(findings[0].Text.find("more than two colours"), std::string::npos) << findings[0].Text;
}

TEST_F(LabelCheckPictures, TwoColourPictureIsMeasured) {
  // A 100-dot-wide picture fits at x 16. At x 300 it ends at 400, which is 16 dots past 384.
  WritePicture("LOGO.PCX", 100, 20, 1);
  EXPECT_TRUE(Check(Label({"GG16,16,\"LOGO\""}), Beside()).empty());
  const auto findings = Check(Label({"GG300,16,\"LOGO\""}), Beside());
  ASSERT_EQ(findings.size(), 1u) << Describe(findings);
  EXPECT_NE(findings[0].Text.find("image runs 16 dots past the print width"), std::string::npos)
      << findings[0].Text;
  // Without a picture nothing says how large it is.
  EXPECT_TRUE(Check(Label({"GG300,16,\"OTHER\""}), Beside()).empty());
}

TEST_F(LabelCheckPictures, GraphicMissingFromThePrinter) {
  TLabelCheckOptions options;
  // Only names in this list are treated as stored in the printer; the match is case-sensitive, so
  // "eac" is not "EAC".
  options.PrinterGraphics = std::vector<std::string>{"LOGO", "EAC"};
  EXPECT_TRUE(Check(Label({"GG16,16,\"EAC\""}), options).empty());
  const auto findings = Check(Label({"GG16,16,\"eac\""}), options);
  ASSERT_EQ(findings.size(), 1u) << Describe(findings);
  EXPECT_NE(findings[0].Text.find("\"eac\" is not stored in the printer"), std::string::npos)
      << findings[0].Text;
}

TEST_F(LabelCheckPictures, AnElementsOwnPictureIsMeasured) {
  const std::string text = Label({"GG300,16,\"LOGO\""});
  TTemplate label;
  label.LoadFromText(text);
  // The bitmap is set on the element itself, so it is measured without any FindPicture. At x 300
  // and 100 dots wide it again runs 16 dots past.
  dynamic_cast<TPrinterImage&>(label.Elements.Items(0)).Bitmap = std::make_unique<TBitmap>(100, 10);
  const auto findings = CheckLabel(label, text);
  ASSERT_EQ(findings.size(), 1u) << Describe(findings);
  EXPECT_NE(findings[0].Text.find("image runs 16 dots past"), std::string::npos);
}

}  // namespace
}  // namespace tessera
