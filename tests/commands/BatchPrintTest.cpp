// Printing one label per data row: columns to variables, row checks, values in place, and
// whole batches on the virtual printer checked label by label.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "commands/BatchPrint.h"
#include "commands/CommandsFixture.h"
#include "emulator/LabelRenderer.h"
#include "emulator/PrinterStore.h"
#include "emulator/VirtualPrinter.h"
#include "model/Template.h"
#include "platform/PngFile.h"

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
  label->LoadFromText(TemplateTextOf(lines));
  return label;
}

TCsvTable Csv(const std::string& text) {
  return ReadCsv(text, TCsvEncoding::Utf8);
}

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
  std::vector<std::string> label = PrintLines(lines);
  label.erase(label.begin());
  TLabelFields fields;
  fields.variables[0] = JustifyValue(order, 6, 'R', '0');
  fields.variables[1] =
      JustifyValue(TCPrinter::Translate(city, 1, TCodePageDirection::ToPrinter), 10, 'L', '.');
  // A counter wider than its field rolls over to its last digits.
  const std::string digits = std::to_string(serial);
  fields.counters[0] =
      JustifyValue(digits.substr(digits.size() > 4 ? digits.size() - 4 : 0), 4, 'R', '0');
  TPrinterStore no_graphics("", 64);
  return TLabelRenderer(no_graphics).Render(label, fields);
}

TEST(BatchPlanTest, ColumnsMeetVariablesByNameOrMap) {
  auto label = Read(kLabel);
  const TBatchPlan plan = PlanBatch(
      *label, Csv("Order,town,Serial,extra\n12,Oslo,,x\n7,Riga,40,y\n"), {{"town", "City"}}, false);
  ASSERT_EQ(plan.Rows.size(), 2u);
  EXPECT_EQ(plan.Rows[0].Variables, (std::map<int32_t, std::string>{{0, "12"}, {1, "Oslo"}}));
  EXPECT_TRUE(plan.Rows[0].CounterStarts.empty());
  EXPECT_EQ(plan.Rows[1].CounterStarts, (std::map<int32_t, int64_t>{{0, 40}}));
  EXPECT_EQ(plan.Rows[1].Line, 3);
}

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
  std::string header = std::string("Or\0der", 6);
  for (int c = 1; c < 16000; ++c) header += ",c" + std::to_string(c);
  const std::string message = ErrorOf([&] {
    PlanBatch(*label, Csv(header + "\n"), {{"Tow", "City"}}, false);
  });
  EXPECT_NE(message.find("its columns are \"Or\\x00der\", \"c1\""), std::string::npos) << message;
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
  const std::string csv = "Order,City,Serial\n1,Oslo,\n" + GetParam().row + "\n2,Bergen,\n";
  const std::string error = ErrorOf([&] { PlanBatch(*label, Csv(csv), {}, false); });
  EXPECT_NE(error.find("row 2 (line 3): " + GetParam().message), std::string::npos) << error;
  EXPECT_NE(error.find("Nothing was printed"), std::string::npos);

  const TBatchPlan plan = PlanBatch(*label, Csv(csv), {}, true);
  ASSERT_EQ(plan.Rows.size(), 2u);
  EXPECT_EQ(plan.Rows[1].Row, 3u);
  ASSERT_EQ(plan.Skipped.size(), 1u);
  EXPECT_NE(plan.Skipped[0].find("row 2 (line 3): " + GetParam().message), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BadRows,
    ::testing::Values(
        TBadRow{"MissingField", "5,Oslo", "has 2 field(s) where the header names 3"},
        TBadRow{"ExtraField", "5,Oslo,,x", "has 4 field(s)"},
        TBadRow{"TooLong", "1234567,Oslo,",
                "the value of \"Order\" (column \"Order\") has 7 "
                "characters; the variable takes at most 6"},
        TBadRow{"LineBreak", "5,\"Os\nlo\",", "the value of \"City\" holds a line break"},
        TBadRow{"Quote", "5,\"O\"\"slo\",", "the value of \"City\" holds a double quote"},
        TBadRow{"Control", "5,\"O\tslo\",", "the value of \"City\" holds a control character"},
        TBadRow{"CounterNotANumber", "5,Oslo,x1", "the counter \"Serial\" starts at \"x1\""}),
    [](const ::testing::TestParamInfo<TBadRow>& info) { return info.param.name; });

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
  EXPECT_EQ(TBatchLabel(*label, true).Lines(row, {})[4], "Q0,24");
}

TEST(BatchLabelTest, TheJobStreamStepsCountersPerLabelSet) {
  auto label = Read(kLabel);
  const TBatchPlan plan = PlanBatch(*label, Csv("Order,City,Serial\n1,A,\n2,B,90\n"), {}, false);
  const std::string job = BatchJobBytes(TBatchLabel(*label, false), plan, {2, 3});
  // Two rows of two label sets each, counters 1, 6, then 90, 95; three copies each.
  size_t prints = 0;
  for (size_t at = 0; (at = job.find("\r\nP1,3\r\n", at)) != std::string::npos; ++at) ++prints;
  EXPECT_EQ(prints, 4u);
  std::vector<std::string> serials;
  for (size_t at = 0; (at = job.find("B16,64,0,3,2,5,40,B,\"\"\"", at)) != std::string::npos;) {
    at += 23;
    serials.push_back(job.substr(at, 4));
  }
  EXPECT_EQ(serials, (std::vector<std::string>{"0001", "0006", "0090", "0095"}));
  EXPECT_EQ(job.rfind("N\r\n", 0), 0u);
}

class BatchPrinterTest : public testing::CommandsTest {
 protected:
  void TearDown() override {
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
    TCPrinter& link = Link(printer_->DevicePath());
    link.Speed = 115200;
    return link;
  }

  std::unique_ptr<TVirtualPrinter> printer_;
};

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
  const TBatchPlan plan = PlanBatch(*label, Csv(csv), {}, false);
  std::vector<size_t> progress;
  const TBatchResult result = PrintBatch(
      link, *label, plan, {2, 1}, [&](const TBatchProgress& p) { progress.push_back(p.RowsDone); },
      nullptr);

  EXPECT_FALSE(result.Stopped);
  EXPECT_EQ(result.Labels, 2u * kRows);
  EXPECT_EQ(progress.size(), static_cast<size_t>(kRows));
  const std::vector<std::string> printed = printer_->PrintedFiles();
  ASSERT_EQ(printed.size(), 2u * kRows);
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

TEST_F(BatchPrinterTest, AStopRequestEndsAfterTheCurrentLabel) {
  TCPrinter& link = Start();
  auto label = Read(kLabel);
  const TBatchPlan plan =
      PlanBatch(*label, Csv("Order,City,Serial\n1,A,\n2,B,\n3,C,\n4,D,\n"), {}, false);
  int asked = 0;
  const TBatchResult result =
      PrintBatch(link, *label, plan, {1, 2}, nullptr, [&] { return ++asked == 2; });
  EXPECT_TRUE(result.Stopped);
  EXPECT_EQ(result.RowsDone, 2u);
  EXPECT_EQ(result.Labels, 4u);
  EXPECT_EQ(printer_->PrintedFiles().size(), 4u);
}

TEST_F(BatchPrinterTest, ARefusedLineStopsBeforeItsLabelAndSaysWhere) {
  TCPrinter& link = Start("B16");
  auto label = Read(kLabel);
  const TBatchPlan plan = PlanBatch(*label, Csv("Order,City,Serial\n1,A,\n2,B,\n"), {}, false);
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
