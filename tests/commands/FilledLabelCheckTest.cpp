// The label check on the label as it prints: fields filled (samples at full length, or a
// data row's values), elements drawn by the printer's renderer.

#include "commands/FilledLabelCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/LabelCheck.h"
#include "commands/TemplateText.h"
#include "model/Template.h"

namespace tessera {
namespace {

// Header on lines 1 to 8 (declarations after the form name), the body from line 9 on.
std::string Label(const std::vector<std::string>& body) {
  std::vector<std::string> lines = {
      "FS\"T\"", "V00,20,N ,\"Name\"", "C00,08,R0,+1,\"Serial\"", "D9", "I1", "ZT", "Q300,40",
      "R0,0"};
  lines.insert(lines.end(), body.begin(), body.end());
  lines.push_back("FE");
  return JoinTemplateLines(lines);
}

std::string Describe(const std::vector<TLabelFinding>& findings) {
  std::string out;
  for (const auto& f : findings) {
    out += "\n  line " + std::to_string(f.Line) + " element " + std::to_string(f.Element) +
           (f.Warning ? " (warning): " : ": ") + f.Text;
  }
  return out.empty() ? " none" : out;
}

TEST(FilledLabelCheck, CounterBarcodeThatPrintsOverATextIsAWarningUnlessSwitchedOff) {
  // The sketch of "C00" is about 90 dots wide; printed with 8 digits it is about 320.
  const std::string text = Label(
      {"A8,8,0,1,1,1,N,V00", "B16,100,0,3C,2,5,60,B,\"\"C00\"\"", "A260,120,0,2,1,1,N,\"Note\""});
  TTemplate label;
  label.LoadFromText(text);
  std::vector<TLabelFinding> found = CheckLabel(label, text);
  ASSERT_EQ(found.size(), 1u) << Describe(found);
  EXPECT_TRUE(found[0].Warning);
  EXPECT_EQ(found[0].Element, 1);
  EXPECT_EQ(found[0].Line, 10);
  EXPECT_NE(found[0].Text.find("prints over the text on line 11"), std::string::npos)
      << found[0].Text;

  TLabelCheckOptions options;
  options.Overlaps = false;
  EXPECT_TRUE(CheckLabel(label, text, options).empty())
      << Describe(CheckLabel(label, text, options));
}

TEST(FilledLabelCheck, DataRowValues) {
  const std::string text = Label({"A16,16,0,2,1,1,N,\"To: \"V00", "B16,200,0,E30,1,2,40,B,V00",
                                  "A16,60,0,1,1,1,N,\"fixed\"", "A200,60,0,1,1,1,N,\"fixed too\""});
  TTemplate label;
  label.LoadFromText(text);
  struct {
    const char* name;
    std::string value;
    std::vector<std::string> words;  // one finding per entry, in order
  } cases[] = {
      // The EAN-13 refuses letters: the whole label is refused.
      {"short name", "Anna", {"refuses the label", "cannot be printed as EAN-13"}},
      {"digits that fit", "460123456789", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TLabelFields values;
    values.variables[0] = c.value;
    values.counters[0] = "00000001";
    const std::vector<TLabelFinding> found = CheckFilledLabel(label, values);
    if (c.words.empty()) {
      EXPECT_TRUE(found.empty()) << Describe(found);
      continue;
    }
    ASSERT_EQ(found.size(), 1u) << Describe(found);
    for (const std::string& word : c.words) {
      EXPECT_NE(found[0].Text.find(word), std::string::npos) << found[0].Text;
    }
  }
}

TEST(FilledLabelCheck, FieldsThatRunOffTheLabelOnceFilled) {
  const std::string text =
      Label({"A16,16,0,2,2,1,N,\"To: \"V00", "A16,250,3,2,1,1,N,V00", "A16,100,0,2,1,1,N,\"ok\""});
  TTemplate label;
  label.LoadFromText(text);
  TLabelFields values;
  values.variables[0] = std::string(40, 'W');  // the printer keeps the first 20
  const std::vector<TLabelFinding> found = CheckFilledLabel(label, values);
  ASSERT_EQ(found.size(), 2u) << Describe(found);
  EXPECT_EQ(found[0].Line, 9);
  EXPECT_NE(found[0].Text.find("past the print head's 384 dots"), std::string::npos)
      << found[0].Text;
  EXPECT_EQ(found[1].Line, 10);
  EXPECT_NE(found[1].Text.find("past the end of the 300-dot label"), std::string::npos)
      << found[1].Text;
  EXPECT_FALSE(found[0].Warning);

  values.variables[0] = "Anna";
  EXPECT_TRUE(CheckFilledLabel(label, values).empty()) << Describe(CheckFilledLabel(label, values));
}

TEST(FilledLabelCheck, ValuesAreJustifiedAsThePrinterFillsThem) {
  // A right-justified field of 30 is 30 characters whatever the value: at font 2, twice as
  // wide, it runs past the head even for "A". A counter of 8 prints 8 digits.
  const std::string text = JoinTemplateLines(
      {"FS\"J\"", "V00,30,R*,\"Name\"", "C00,08,R0,+1,\"Serial\"", "Q300,40",
       "A16,16,0,2,2,1,N,V00", "B16,100,0,3C,2,5,60,B,C00", "A260,120,0,2,1,1,N,\"Note\"", "FE"});
  TTemplate label;
  label.LoadFromText(text);
  TLabelFields values;
  values.variables[0] = "A";
  values.counters[0] = "1234";
  TFilledCheckOptions options;
  options.LineOf = [](int element) { return 100 + element; };
  const std::vector<TLabelFinding> found = CheckFilledLabel(label, values, options);
  ASSERT_EQ(found.size(), 2u) << Describe(found);
  EXPECT_EQ(found[0].Line, 100);
  EXPECT_NE(found[0].Text.find("past the print head"), std::string::npos) << found[0].Text;
  EXPECT_EQ(found[1].Line, 101);
  EXPECT_TRUE(found[1].Warning);
  EXPECT_NE(found[1].Text.find("prints over the text on line 102"), std::string::npos)
      << found[1].Text;
}

TEST(FilledLabelCheck, FixedElementsThatOverlapAreLeftToTheDesigner) {
  const std::string text = Label({"A16,16,0,2,1,1,N,\"One\"", "A20,20,0,2,1,1,R,\"Two\"",
                                  "X8,8,2,200,100", "A16,200,0,1,1,1,N,V00\"\"C00"});
  TTemplate label;
  label.LoadFromText(text);
  const std::vector<TLabelFinding> found = CheckLabel(label, text);
  EXPECT_TRUE(found.empty()) << Describe(found);
}

}  // namespace
}  // namespace tessera
