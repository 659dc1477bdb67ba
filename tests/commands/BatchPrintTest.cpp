// Printing one label per data row: columns to variables, row checks, values in place, and
// whole batches on the virtual printer checked label by label.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "commands/BatchPrint.h"
#include "commands/CommandsFixture.h"
#include "emulator/VirtualPrinter.h"
#include "model/Template.h"
#include "platform/PngFile.h"
#include "print/LabelRenderer.h"
#include "print/PrinterStore.h"

namespace tessera {
namespace {

using testing::TemplateTextOf;

// Two variables (right-aligned with zeros, left-aligned with dots), a counter stepping by 5.
const std::vector<std::string> kLabel = {"FS\"SHIP\"",
                                         "V00,06,R0,\"Order\"",
                                         "V01,10,L.,\"City\"",
                                         "C00,04,R0,+5,\"Serial\"",
                                         "D9",
                                         "I1",
                                         "ZT",
                                         "Q120,24",
                                         "R0,0",
                                         "A16,16,0,2,1,1,N,\"No \"V00\" to \"V01",
                                         "A16,48,0,1,1,1,N,\"say \"\"hi\"\" V00\"",
                                         "B16,64,0,3,2,5,40,B,\"\"C00\"\"",
                                         "FE"};

std::unique_ptr<TTemplate> Read(const std::vector<std::string>& lines) {
  auto label = std::make_unique<TTemplate>();
  // Loads the lines as the text of one template file, joined by TemplateTextOf.
  label->LoadFromText(TemplateTextOf(lines));
  return label;
}

TCsvTable Csv(const std::string& text) {
  return ReadCsv(text, TCsvEncoding::Utf8);
}

// Returns the message of an ETessera thrown by action, or "(no error)". Other exception types
// propagate.
std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ETessera& e) {
    return e.what();
  }
  return "(no error)";
}

// The label as the printer draws it from the template with these values prompted (Windows-1251,
// sent in the label's code page 1 as the prompt answers are).
TBitmap Prompted(const std::vector<std::string>& lines, const std::string& order,
                 const std::string& city, int64_t serial) {
  // Renders the form's print lines after the first one; the prompted values are given separately
  // in fields.
  std::vector<std::string> label = PrintLines(lines);
  label.erase(label.begin());
  TLabelFields fields;
  // Order is right-justified with zeros to width 6, so 42 becomes 000042.
  fields.variables[0] = JustifyValue(order, 6, 'R', '0');
  // The city is translated to the printer's code page 1 before it is padded with dots to 10, so
  // the width counts printer characters.
  fields.variables[1] =
      JustifyValue(TCPrinter::Translate(city, 1, TCodePageDirection::ToPrinter), 10, 'L', '.');
  // A counter wider than its field rolls over to its last digits.
  const std::string digits = std::to_string(serial);
  // 12345 keeps its last four digits, 2345, while 17 becomes 0017.
  fields.counters[0] =
      JustifyValue(digits.substr(digits.size() > 4 ? digits.size() - 4 : 0), 4, 'R', '0');
  // A store with no directory, so the label is drawn without stored graphics.
  TPrinterStore no_graphics("", 64);
  return TLabelRenderer(no_graphics).Render(label, fields);
}

// Order and Serial match by name, town reaches City through the map, and extra is ignored. Row 3's
// empty Serial continues from row 2: 40 + 5 = 45, then Next is 50.
TEST(BatchPlanTest, ColumnsMeetVariablesByNameOrMap) {
  auto label = Read(kLabel);
  const TBatchPlan plan =
      PlanBatch(*label, Csv("Order,town,Serial,extra\n12,Oslo,7,x\n7,Riga,40,y\n8,Oslo,,z\n"),
                {{"town", "City"}}, false);
  ASSERT_EQ(plan.Rows.size(), 3u);
  EXPECT_EQ(plan.Rows[0].Variables, (std::map<int32_t, std::string>{{0, "12"}, {1, "Oslo"}}));
  EXPECT_EQ(plan.Rows[0].Counters, (std::map<int32_t, int64_t>{{0, 7}}));
  EXPECT_EQ(plan.Rows[1].Counters, (std::map<int32_t, int64_t>{{0, 40}}));
  // An empty cell goes on from the row before, stepped by 5.
  EXPECT_EQ(plan.Rows[2].Counters, (std::map<int32_t, int64_t>{{0, 45}}));
  ASSERT_EQ(plan.Counters.size(), 1u);
  EXPECT_EQ(plan.Counters[0].Next, 50);
  EXPECT_EQ(plan.Rows[1].Line, 3);
}

// Three mapping faults: a variable no column gives, a map from a column the file lacks (its
// columns are listed), and a map to a name the template lacks.
TEST(BatchPlanTest, MappingFaultsAreSaidBeforeAnything) {
  auto label = Read(kLabel);
  EXPECT_NE(ErrorOf([&] {
              PlanBatch(*label, Csv("Order,town\n1,2\n"), {}, false);
            }).find("No column of the data file gives the variable(s) \"City\""),
            std::string::npos);
  EXPECT_NE(ErrorOf([&] {
              PlanBatch(*label, Csv("Order,City\n1,2\n"), {{"Tow", "City"}}, false);
            }).find("the data file has no column \"Tow\"; its columns are \"Order\", \"City\""),
            std::string::npos);
  EXPECT_NE(ErrorOf([&] {
              PlanBatch(*label, Csv("Order,City\n1,2\n"), {{"City", "Town"}}, false);
            }).find("the template has no variable or counter \"Town\""),
            std::string::npos);
}

// A data file of sixteen thousand columns, one with a NUL in its name: the message lists a few,
// escaped, and says how many more.
TEST(BatchPlanTest, TheColumnListOfAMessageIsBoundedAndEscaped) {
  auto label = Read(kLabel);
  // Built with an explicit length of 6 because the name has a NUL inside it; 15999 more columns
  // follow.
  std::string header = std::string("Or\0der", 6);
  for (int c = 1; c < 16000; ++c) header += ",c" + std::to_string(c);
  const std::string message = ErrorOf([&] {
    PlanBatch(*label, Csv(header + "\n"), {{"Tow", "City"}}, false);
  });
  EXPECT_NE(message.find("its columns are \"Or\\x00der\", \"c1\""), std::string::npos) << message;
  // Ten columns are named, so 16000 - 10 = 15990 remain.
  EXPECT_NE(message.find("\"c9\" and 15990 more."), std::string::npos) << message;
  EXPECT_LT(message.size(), 300u) << message;
}

struct TBadRow {
  const char* name;
  std::string row;
  std::string message;
};

class BadRows : public ::testing::TestWithParam<TBadRow> {};

TEST_P(BadRows, StopBeforeTheFirstLabelOrAreSkippedWithTheirNumber) {
  auto label = Read(kLabel);
  const std::string csv = "Order,City,Serial\n1,Oslo,1\n" + GetParam().row + "\n2,Bergen,\n";
  const std::string error = ErrorOf([&] { PlanBatch(*label, Csv(csv), {}, false); });
  EXPECT_NE(error.find("row 2 (line 3): " + GetParam().message), std::string::npos) << error;
  EXPECT_NE(error.find("Nothing was printed"), std::string::npos);

  // With skipping, the good rows remain and the last keeps its file number 3.
  const TBatchPlan plan = PlanBatch(*label, Csv(csv), {}, true);
  ASSERT_EQ(plan.Rows.size(), 2u);
  EXPECT_EQ(plan.Rows[1].Row, 3u);
  ASSERT_EQ(plan.Skipped.size(), 1u);
  EXPECT_NE(plan.Skipped[0].find("row 2 (line 3): " + GetParam().message), std::string::npos);
}

// TooLong puts 7 characters in the width-6 Order. ExtraField gives an empty Serial and x as a
// fourth field. CounterNotANumber starts Serial at x1.
INSTANTIATE_TEST_SUITE_P(
    Rows, BadRows,
    ::testing::Values(TBadRow{"MissingField", "5,Oslo", "has 2 field(s) where the header names 3"},
                      TBadRow{"ExtraField", "5,Oslo,,x", "has 4 field(s)"},
                      TBadRow{"TooLong", "1234567,Oslo,",
                              "column \"Order\": the value of \"Order\" has 7 "
                              "characters; the variable takes at most 6"},
                      TBadRow{"LineBreak", "5,\"Os\nlo\",",
                              "column \"City\": the value of \"City\" holds a line break"},
                      TBadRow{"Control", "5,\"O\tslo\",",
                              "column \"City\": the value of \"City\" holds a control character"},
                      TBadRow{"CounterNotANumber", "5,Oslo,x1",
                              "column \"Serial\": the counter \"Serial\" starts at \"x1\""}),
    [](const ::testing::TestParamInfo<TBadRow>& info) { return info.param.name; });

// Without a Serial column or a start value, the message names the counter and points to --start.
// Started at 1041, row 2 gets 1046 and Next is 1051.
TEST(BatchPlanTest, ACounterWithoutAStartIsRefusedAndNamed) {
  auto label = Read(kLabel);
  const std::string error =
      ErrorOf([&] { PlanBatch(*label, Csv("Order,City\n1,Oslo\n"), {}, false); });
  EXPECT_NE(error.find("The counter(s) \"Serial\" have no start value; nothing was printed"),
            std::string::npos)
      << error;
  EXPECT_NE(error.find("--start NAME=VALUE"), std::string::npos);
  TBatchSettings settings;
  settings.CounterStarts = {{"Serial", 1041}};
  const TBatchPlan plan = PlanBatch(*label, Csv("Order,City\n1,Oslo\n2,Riga\n"), settings);
  EXPECT_EQ(plan.Rows[1].Counters.at(0), 1046);
  EXPECT_EQ(plan.Counters.at(0).Next, 1051);
  EXPECT_NE(
      BatchSummary(plan, {2, 2, 0, 0, false, false}).find("next counter value(s): Serial 1051"),
      std::string::npos);
}

// Rows that are all empty or all spaces, three here, are left out and take no counter value. The
// Riga row is row 3 of the file and gets 1 + 5 = 6.
TEST(BatchPlanTest, EmptyRowsAreLeftOutCountedAndUseNoSerialNumber) {
  auto label = Read(kLabel);
  TBatchSettings settings;
  settings.CounterStarts = {{"Serial", 1}};
  const TBatchPlan plan =
      PlanBatch(*label, Csv("Order,City,Serial\n1,Oslo,\n,,\n2,Riga,\n,,\n , ,\n"), settings);
  ASSERT_EQ(plan.Rows.size(), 2u);
  EXPECT_EQ(plan.Rows[1].Row, 3u);
  EXPECT_EQ(plan.Rows[1].Counters.at(0), 6);
  EXPECT_EQ(plan.EmptyRows, 3u);
  EXPECT_NE(BatchSummary(plan, {2, 2, 0, 0, false, false}).find("3 empty row(s) left out"),
            std::string::npos);
}

// With two copies each row uses two steps of 5. For each start row from 1 to 6, the resumed rows
// must equal the full plan's rows, so values before the start are still counted.
TEST(BatchPlanTest, AResumeGivesEveryCounterItsFullRunValue) {
  auto label = Read(kLabel);
  const std::string csv = "Order,City,Serial\n1,A,\n2,B,\n3,C,500\n4,D,\n,,\n5,E,\n";
  TBatchSettings settings;
  settings.CounterStarts = {{"Serial", 10}};
  settings.Copies = 2;
  const TBatchPlan full = PlanBatch(*label, Csv(csv), settings);
  for (size_t from = 1; from <= 6; ++from) {
    SCOPED_TRACE(from);
    settings.FromRow = from;
    const TBatchPlan resumed = PlanBatch(*label, Csv(csv), settings);
    std::vector<TBatchRow> expected;
    for (const TBatchRow& row : full.Rows) {
      if (row.Row >= from) expected.push_back(row);
    }
    ASSERT_EQ(resumed.Rows.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(resumed.Rows[i].Row, expected[i].Row);
      EXPECT_EQ(resumed.Rows[i].Counters, expected[i].Counters);
      EXPECT_EQ(resumed.Rows[i].Variables, expected[i].Variables);
    }
    EXPECT_EQ(resumed.Counters.at(0).Next, full.Counters.at(0).Next);
  }
  EXPECT_EQ(full.Rows[3].Counters.at(0), 510);  // 500, then two label sets of +5
}

// Barcode data is checked per kind once the row fills it.
const std::vector<std::string> kCodes = {"FS\"CODES\"",
                                         "V00,13,N,\"Ean\"",
                                         "V01,08,N,\"Part\"",
                                         "D9",
                                         "I1",
                                         "ZT",
                                         "Q200,24",
                                         "R0,0",
                                         "B16,16,0,E30,2,4,40,B,V00",
                                         "B120,96,0,3,2,5,40,B,V01",
                                         "FE"};

// column names the column whose value breaks its barcode.
struct TBadCode {
  const char* name;
  std::string row;
  std::string column;
  std::string message;
};

class BadCodes : public ::testing::TestWithParam<TBadCode> {};

TEST_P(BadCodes, AreFoundInTheirRowBeforeAnythingPrintsOrSkipped) {
  auto label = Read(kCodes);
  const std::string csv =
      "Ean,Part\n4006381333931,AB-1\n400638133393,CD 2\n" + GetParam().row + "\n";
  const std::string error = ErrorOf([&] { PlanBatch(*label, Csv(csv), {}, false); });
  EXPECT_NE(error.find("row 3 (line 4): column \"" + GetParam().column + "\": label line"),
            std::string::npos)
      << error;
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
  const TBatchPlan plan = PlanBatch(*label, Csv(csv), {}, true);
  EXPECT_EQ(plan.Rows.size(), 2u);
  EXPECT_EQ(plan.Skipped.size(), 1u);
}

// EanCheckDigit changes only the last digit of the good code. TooWide uses eight W's to make the
// barcode run past the print head.
INSTANTIATE_TEST_SUITE_P(
    Rows, BadCodes,
    ::testing::Values(
        TBadCode{"EanCheckDigit", "4006381333932,AB-1", "Ean", "check digit"},
        TBadCode{"EanLetters", "40063813339X,AB-1", "Ean", "digits"},
        TBadCode{"Code39Underscore", "4006381333931,AB_1", "Part", "Code 39"},
        TBadCode{"Code39Cyrillic", "4006381333931,\xD0\x90\xD0\x91", "Part", "Code 39"},
        TBadCode{"TooWide", "4006381333931,WWWWWWWW", "Part", "beyond the print head"}),
    [](const ::testing::TestParamInfo<TBadCode>& info) { return info.param.name; });

// The output starts with N and drops the declaration lines. Values are padded as the printer would
// pad them, and the counter is cut to its last four digits, 2345. The second A line is unchanged
// because its V00 sits inside a quoted string.
TEST(BatchLabelTest, ValuesGoInPlaceAsThePrinterWouldFillThem) {
  auto label = Read(kLabel);
  const TBatchLabel batch(*label, false);
  TBatchRow row;
  row.Variables = {{0, "42"}, {1, "Oslo"}};
  const std::vector<std::string> lines = batch.Lines(row, {{0, 12345}});
  const std::vector<std::string> expected = {
      "N",
      "D9",
      "I1",
      "ZT",
      "Q120,24",
      "R0,0",
      "A16,16,0,2,1,1,N,\"No \"\"000042\"\" to \"\"Oslo......\"",
      "A16,48,0,1,1,1,N,\"say \"\"hi\"\" V00\"",
      "B16,64,0,3,2,5,40,B,\"\"\"2345\"\"\""};
  EXPECT_EQ(lines, expected);

  // The same picture as the printer draws from its prompts, with the counter rolled over.
  std::vector<std::string> in_place(lines.begin() + 1, lines.end());
  TPrinterStore no_graphics("", 64);
  EXPECT_TRUE(TLabelRenderer(no_graphics).Render(in_place, {}) ==
              Prompted(kLabel, "42", "Oslo", 12345));
  // With the second argument true, the Q line at index 4 is written with 0 in place of 120.
  EXPECT_EQ(TBatchLabel(*label, true).Lines(row, {})[4], "Q0,24");
}

// The counter starts at 1, so row 1 uses 1 and 6. Row 2 starts at 90 and uses 90 and 95. Rows 1
// and 2 go as prompt answers with one P2,3, where 3 matches the second value of {2, 3}.
TEST(BatchLabelTest, TheJobStreamLetsThePrinterStepTheCountersOfCopies) {
  auto label = Read(kLabel);
  TBatchSettings settings;
  settings.Copies = 2;
  settings.CounterStarts = {{"Serial", 1}};
  const TBatchPlan plan =
      PlanBatch(*label, Csv("Order,City,Serial\n1,A,\n2,B,90\n3,,\n"), settings);
  const std::string job = BatchJobBytes(TBatchLabel(*label, false), plan, {2, 3});
  // Rows 1 and 2: the label with its declarations, the answers in the printer's order and one
  // print of two label sets, the printer stepping the counter.
  EXPECT_NE(job.find("?\r\n1\r\nA\r\n1\r\nP2,3\r\n"), std::string::npos) << job;
  EXPECT_NE(job.find("?\r\n2\r\nB\r\n90\r\nP2,3\r\n"), std::string::npos) << job;
  EXPECT_EQ(job.rfind("N\r\nV00,06,R0,\"Order\"\r\n", 0), 0u);
  // Row 3 has an empty value, which no prompt can take: each label set in place, the
  // counter at 100 and 105 (90 and two sets of +5 before it).
  std::vector<std::string> serials;
  // 23 is the length of the search text, so at lands on the four counter digits.
  for (size_t at = 0; (at = job.find("B16,64,0,3,2,5,40,B,\"\"\"", at)) != std::string::npos;) {
    at += 23;
    serials.push_back(job.substr(at, 4));
  }
  EXPECT_EQ(serials, (std::vector<std::string>{"0100", "0105"}));
  size_t prints = 0;
  // Each in-place set of row 3 ends with its own P1,3; ++at moves the search past each match.
  for (size_t at = 0; (at = job.find("\r\nP1,3\r\n", at)) != std::string::npos; ++at) ++prints;
  EXPECT_EQ(prints, 2u);
}

// The virtual printer is started per test by Start. refuse names lines the printer answers with an
// error, as "B16" does for the barcode line below.
class BatchPrinterTest : public testing::CommandsTest {
 protected:
  void TearDown() override {
    // printer_ stays null in a test that never called Start.
    if (printer_) printer_->Stop();
    printer_.reset();
    CommandsTest::TearDown();
  }

  TCPrinter& Start(const std::string& refuse = "") {
    TVirtualPrinterOptions options;
    options.output_dir = Dir() + "/labels";
    options.dip = "10000000";
    options.speed = 115200;
    options.refuse = refuse;
    printer_ = std::make_unique<TVirtualPrinter>(options);
    printer_->Start();
    // The connection that PrintBatch drives; its Speed is set to match the device.
    TCPrinter& link = Link(printer_->DevicePath());
    link.Speed = 115200;
    return link;
  }

  std::unique_ptr<TVirtualPrinter> printer_;
};

// 24 rows with two copies give 48 labels and one P2,1 per row. Row 10 restarts the counter at 500.
TEST_F(BatchPrinterTest, EveryRowPrintsItsValuesAndCountersGoOn) {
  TCPrinter& link = Start();
  auto label = Read(kLabel);
  std::string csv = "Order,City,Serial\n";
  constexpr int kRows = 24;
  for (int r = 1; r <= kRows; ++r) {
    // Every third city in Cyrillic ("Осло"), which goes out in the label's code page.
    csv += std::to_string(r * 37) + (r % 3 ? ",\"City, " : ",\"\xD0\x9E\xD1\x81\xD0\xBB\xD0\xBE ") +
           std::to_string(r) + "\"," + (r == 10 ? "500" : "") + "\n";
  }
  TBatchSettings settings;
  settings.Copies = 2;
  settings.CounterStarts = {{"Serial", 1}};
  const TBatchPlan plan = PlanBatch(*label, Csv(csv), settings);
  std::vector<size_t> progress;
  // The progress callback runs once per row, and the stop callback is null, so the batch runs to
  // the end.
  const TBatchResult result = PrintBatch(
      link, *label, plan, {2, 1}, [&](const TBatchProgress& p) { progress.push_back(p.RowsDone); },
      nullptr);

  EXPECT_FALSE(result.Stopped);
  EXPECT_EQ(result.Labels, 2u * kRows);
  // Two label sets with a counter: one print per row, the printer stepping the counter.
  size_t prints = 0;
  for (const std::string& command : Commands()) prints += command == "P2,1";
  EXPECT_EQ(prints, static_cast<size_t>(kRows));
  EXPECT_EQ(progress.size(), static_cast<size_t>(kRows));
  const std::vector<std::string> printed = printer_->PrintedFiles();
  ASSERT_EQ(printed.size(), 2u * kRows);
  // Rows 1 to 9 take 1 to 86 in steps of 5, and row 10 restarts at 500.
  int64_t serial = 1;
  for (int r = 1; r <= kRows; ++r) {
    if (r == 10) serial = 500;
    for (int set = 0; set < 2; ++set, serial += 5) {
      const std::string& file = printed[static_cast<size_t>(2 * (r - 1) + set)];
      SCOPED_TRACE(file);
      EXPECT_TRUE(LoadPng(file) ==
                  Prompted(kLabel, std::to_string(r * 37),
                           (r % 3 ? "City, " : "\xCE\xF1\xEB\xEE ") + std::to_string(r), serial));
    }
  }
}

// The city holds a double quote, written doubled in the CSV, yet the label matches the prompted
// picture. The second row's counter is 12 + 5 = 17.
TEST_F(BatchPrinterTest, AnInchSignPrintsThroughThePrintersOwnPrompt) {
  TCPrinter& link = Start();
  auto label = Read(kLabel);
  const TBatchPlan plan =
      PlanBatch(*label, Csv("Order,City,Serial\n7,\"Pipe 3/4\"\"\",12\n8,Riga,\n"), {}, false);
  PrintBatch(link, *label, plan, {1, 1}, nullptr, nullptr);
  const std::vector<std::string> printed = printer_->PrintedFiles();
  ASSERT_EQ(printed.size(), 2u);
  EXPECT_TRUE(LoadPng(printed[0]) == Prompted(kLabel, "7", "Pipe 3/4\"", 12));
  EXPECT_TRUE(LoadPng(printed[1]) == Prompted(kLabel, "8", "Riga", 17));
}

TEST_F(BatchPrinterTest, ResumingAfterAStopPrintsTheRestOnceWithTheirCounters) {
  auto label = Read(kLabel);
  const std::string csv = "Order,City,Serial\n1,A,\n2,B,\n3,C,\n4,D,\n5,E,\n";
  TBatchSettings settings;
  settings.CounterStarts = {{"Serial", 40}};
  TCPrinter& link = Start();
  const TBatchPlan plan = PlanBatch(*label, Csv(csv), settings);
  int asked = 0;
  const TBatchResult first =
      PrintBatch(link, *label, plan, {1, 1}, nullptr, [&] { return ++asked == 2; });
  ASSERT_TRUE(first.Stopped);
  EXPECT_EQ(BatchSummary(plan, first), "rows 1\u20132 printed; rows 3\u20135 not printed");
  // ResumeRow gives 3, and the second plan gives rows 3 to 5 the counters 50, 55 and 60, the same
  // as an unbroken run.
  settings.FromRow = ResumeRow(plan, first);
  const TBatchPlan rest = PlanBatch(*label, Csv(csv), settings);
  PrintBatch(link, *label, rest, {1, 1}, nullptr, nullptr);

  const std::vector<std::string> printed = printer_->PrintedFiles();
  ASSERT_EQ(printed.size(), 5u);
  const char* cities[] = {"A", "B", "C", "D", "E"};
  for (int r = 0; r < 5; ++r) {
    SCOPED_TRACE(r);
    EXPECT_TRUE(LoadPng(printed[static_cast<size_t>(r)]) ==
                Prompted(kLabel, std::to_string(r + 1), cities[r], 40 + 5 * r));
  }
}

TEST_F(BatchPrinterTest, AStopRequestEndsAfterTheCurrentLabel) {
  TCPrinter& link = Start();
  auto label = Read(kLabel);
  const TBatchPlan plan =
      PlanBatch(*label, Csv("Order,City,Serial\n1,A,1\n2,B,\n3,C,\n4,D,\n"), {}, false);
  int asked = 0;
  const TBatchResult result =
      PrintBatch(link, *label, plan, {1, 2}, nullptr, [&] { return ++asked == 2; });
  EXPECT_TRUE(result.Stopped);
  EXPECT_EQ(result.RowsDone, 2u);
  EXPECT_EQ(result.Labels, 4u);
  EXPECT_EQ(printer_->PrintedFiles().size(), 4u);
}

TEST_F(BatchPrinterTest, ARefusedLineStopsBeforeItsLabelAndSaysWhere) {
  // The printer refuses the B16 barcode line, so the first label never prints. The error quotes
  // that line with the counter filled in as 0001.
  TCPrinter& link = Start("B16");
  auto label = Read(kLabel);
  const TBatchPlan plan = PlanBatch(*label, Csv("Order,City,Serial\n1,A,1\n2,B,\n"), {}, false);
  const std::string error = ErrorOf([&] {
    PrintBatch(link, *label, plan, {1, 1}, nullptr, nullptr);
  });
  EXPECT_NE(error.find("Printing stopped at row 1 (line 2): the printer refused the line "
                       "\"B16,64,0,3,2,5,40,B,\"\"\"0001\"\"\"\": ERROR: refused."),
            std::string::npos)
      << error;
  EXPECT_NE(error.find("0 label(s) from 0 row(s) were printed"), std::string::npos);
  EXPECT_TRUE(printer_->PrintedFiles().empty());
}

}  // namespace
}  // namespace tessera
