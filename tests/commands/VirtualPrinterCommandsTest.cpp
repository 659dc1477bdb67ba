// The commands end to end: the virtual printer on a real pseudo-terminal, reached through
// the real serial layer and printer link.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/CommandsFixture.h"
#include "commands/PrinterCommands.h"
#include "emulator/EmulatorSupport.h"
#include "emulator/VirtualPrinter.h"
#include "link/GraphicTransfer.h"
#include "link/Inventory.h"
#include "platform/PngFile.h"
#include "print/LabelRenderer.h"
#include "print/PrinterStore.h"
#include "support/TestFiles.h"

namespace tessera {
namespace {

using testing::Counts;
using testing::ReadFile;
using testing::TemplateLines;
using testing::TemplateTextOf;

// Collects the names in the order the inventory lists them, so the comparisons below check that
// order too.
std::vector<std::string> Names(const std::vector<TPrinterFileInfo>& entries) {
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.Name);
  return names;
}

// A label as the printer draws it from these lines with these field values.
TBitmap Expected(const std::vector<std::string>& template_lines, const TLabelFields& fields) {
  // PrintLines drops the FS and FE lines and puts N first, leaving the label's own commands after
  // it.
  std::vector<std::string> lines = PrintLines(template_lines);
  lines.erase(lines.begin());  // "N" selects the label, it is not part of it
  TPrinterStore no_graphics("", 64);
  // This bitmap is what each printed PNG is compared against.
  return TLabelRenderer(no_graphics).Render(lines, fields);
}

// Runs a virtual printer on a pseudo-terminal for each test that calls Start and reaches it
// through the fixture's link; printer_ stays null until then.
class VirtualPrinterCommandsTest : public testing::CommandsTest {
 protected:
  // The printer is stopped and freed before the base fixture's teardown runs, and only when a test
  // started one.
  void TearDown() override {
    if (printer_) printer_->Stop();
    printer_.reset();
    CommandsTest::TearDown();
  }

  // The options put the printer's store and its printed PNGs into the test folder; the dip string
  // defaults to 10000000, with the first switch at 1, and the label-length test passes all zeros
  // instead.
  TCPrinter& Start(const std::string& dip = "10000000") {
    TVirtualPrinterOptions options;
    options.store_dir = Dir() + "/store";
    options.output_dir = Dir() + "/labels";
    options.dip = dip;
    printer_ = std::make_unique<TVirtualPrinter>(options);
    printer_->Start();
    return Link(printer_->DevicePath());
  }

  void Load(const std::vector<std::string>& lines) {
    ReadTemplateInto(label_, TemplateTextOf(lines));
  }

  std::unique_ptr<TVirtualPrinter> printer_;
};

TEST_F(VirtualPrinterCommandsTest, AStoredTemplateIsListedAndLoadsBackAsTheSameText) {
  TCPrinter& link = Start();
  Load(TemplateLines("Untitled", 2, 560));

  ASSERT_EQ(StoreTemplate(link, label_, "TWO"), 0);
  EXPECT_EQ(host_.status.back(), "1:Saved to printer.");
  const std::vector<std::string> commands = Commands();
  // The exchange starts with o, then FI, then FK and FS with the name given rather than the
  // template's own Untitled, and ends with FE; the lines in between are not checked.
  ASSERT_GE(commands.size(), 4u);
  EXPECT_EQ(commands[0], "o");
  EXPECT_EQ(commands[1], "FI\r\n");
  EXPECT_EQ(commands[2], "FK\"TWO\"\r\n");
  EXPECT_EQ(commands[3], "FS\"TWO\"\r\n");
  EXPECT_EQ(commands.back(), "FE\r\n");

  const TPrinterInventory inventory = ReadPrinterInventory(link);
  ASSERT_TRUE(inventory.Ok) << inventory.Failure;
  EXPECT_EQ(Names(inventory.Forms), std::vector<std::string>{"TWO"});
  EXPECT_GT(inventory.Forms[0].Size, 0);

  TTemplate loaded;
  EXPECT_EQ(LoadStoredForm(link, loaded, "TWO"), "TWO");
  // Loading the stored form gives text equal to that of the template that was sent.
  EXPECT_EQ(TemplateText(loaded), TemplateText(label_));
  EXPECT_EQ(loaded.Elements.Count(), 2);
}

TEST_F(VirtualPrinterCommandsTest, FirstDipSwitchAtZeroStoresLabelLengthZero) {
  TCPrinter& link = Start("00000000");
  Load(TemplateLines("LEN", 1, 560));

  StoreTemplate(link, label_, "LEN");

  // The template in memory keeps its 560, while the copy stored on the printer carries Q0,40, read
  // back here with FI in the raw answer.
  EXPECT_EQ(label_.Settings.YSize, 560);
  link.SendCommand("FI\"LEN\"\r\n");
  EXPECT_NE(link.Answer.find("\r\nQ0,40\r\n"), std::string::npos) << link.Answer;
}

TEST_F(VirtualPrinterCommandsTest, PrintingStepsTheCounterFromSetToSet) {
  TCPrinter& link = Start();
  const std::vector<std::string> lines = {
      "FS\"CNT\"", "C00,04,R0,+1,\"Count\"", "D9", "I1", "ZT", "Q120,24",
      "R0,0",      "A16,16,0,3,1,1,N,C00",   "FE"};
  Load(lines);
  std::vector<std::string> prompts;
  // Answers every prompt with 7 and records each prompt; the counter C00 starts from this value.
  const TValueSource start_at_7 = [&](const std::string& prompt) {
    prompts.push_back(prompt);
    return std::optional<std::string>("7");
  };

  EXPECT_EQ(PrintTemplate(link, label_, nullptr, Counts(3, 2), start_at_7), TPrintOutcome::Printed);

  // The start value is asked for once for the whole print, not once per set.
  EXPECT_EQ(prompts.size(), 1u);
  const std::vector<std::string> printed = printer_->PrintedFiles();
  ASSERT_EQ(printed.size(), 6u);
  for (size_t i = 0; i < printed.size(); ++i) {
    SCOPED_TRACE(printed[i]);
    EXPECT_EQ(std::filesystem::path(printed[i]).parent_path(), Dir() + "/labels");
    // Three sets, each label twice: 0007 0007 0008 0008 0009 0009.
    TLabelFields fields;
    // i / 2 gives the set: i of 0 and 1 give 7, 2 and 3 give 8, 4 and 5 give 9; "000" plus one
    // digit fills the counter's width of 04 for these values.
    fields.counters[0] = "000" + std::to_string(7 + i / 2);
    EXPECT_TRUE(LoadPng(printed[i]) == Expected(lines, fields));
  }
  // Labels of different sets differ, so matching Expected above depends on the counter value.
  EXPECT_FALSE(LoadPng(printed[0]) == LoadPng(printed[2]));
}

TEST_F(VirtualPrinterCommandsTest, AStoredFormPrintsWithTheValuesGiven) {
  TCPrinter& link = Start();
  const std::vector<std::string> lines = {
      "FS\"VARS\"", "V00,10,N ,\"Name\"",   "D9", "I1", "ZT", "Q120,24",
      "R0,0",       "A16,16,0,3,1,1,N,V00", "FE"};
  Load(lines);
  // The form is then printed from the printer's store, not from label_.
  ASSERT_EQ(StoreTemplate(link, label_, "VARS"), 0);
  std::vector<std::string> prompts;
  const TValueSource ada = [&](const std::string& prompt) {
    prompts.push_back(prompt);
    return std::optional<std::string>("ADA");
  };

  EXPECT_EQ(PrintStoredForm(link, "VARS", Counts(1, 1), ada), TPrintOutcome::Printed);

  ASSERT_EQ(prompts.size(), 1u);
  // The prompt carries the caption from the V00 line.
  EXPECT_NE(prompts[0].find("Name"), std::string::npos) << prompts[0];
  const std::vector<std::string> printed = printer_->PrintedFiles();
  ASSERT_EQ(printed.size(), 1u);
  TLabelFields fields;
  fields.variables[0] = "ADA";
  EXPECT_TRUE(LoadPng(printed[0]) == Expected(lines, fields));
}

TEST_F(VirtualPrinterCommandsTest, AnUploadedGraphicSavesBackToTheSameBytes) {
  TCPrinter& link = Start();
  TBitmap picture(40, 12);
  // Sparse pixels at every third x, with y = x % 12, e.g. x = 15 gives y = 3.
  for (int32_t x = 0; x < 40; x += 3) picture.SetPixel(x, x % 12, clBlack);
  const std::string pcx = testing::MakePcx(picture);

  UploadGraphic(link, "LOGO", pcx, kCommandPanel);
  const std::string path = Dir() + "/LOGO.PCX";
  // SaveGraphic reads the graphic back from the printer into a file.
  SaveGraphic(link, "LOGO", path, kCommandPanel);

  EXPECT_EQ(ReadFile(path), pcx);
}

TEST_F(VirtualPrinterCommandsTest, DeletingAFormAndAGraphicShrinksTheListing) {
  TCPrinter& link = Start();
  Load(TemplateLines("KEEP", 0));
  // One template stored under two names; the names given to the store, not the template's own,
  // make up the listing.
  StoreTemplate(link, label_, "KEEP");
  StoreTemplate(link, label_, "GONE");
  UploadGraphic(link, "PIC", testing::MakePcx(TBitmap(8, 8)), kCommandPanel);
  UploadGraphic(link, "OLD", testing::MakePcx(TBitmap(8, 8)), kCommandPanel);
  TPrinterInventory before = ReadPrinterInventory(link);
  ASSERT_TRUE(before.Ok) << before.Failure;
  // Here both lists come back in name order.
  EXPECT_EQ(Names(before.Forms), (std::vector<std::string>{"GONE", "KEEP"}));
  EXPECT_EQ(Names(before.Graphics), (std::vector<std::string>{"OLD", "PIC"}));

  EXPECT_TRUE(DeleteStoredObject(link, TPrinterFileInfo::kForm, "GONE"));
  EXPECT_TRUE(DeleteStoredObject(link, TPrinterFileInfo::kGraphic, "OLD"));
  // Deleting a graphic that is already gone returns false.
  EXPECT_FALSE(DeleteStoredObject(link, TPrinterFileInfo::kGraphic, "OLD"));

  TPrinterInventory after = ReadPrinterInventory(link);
  ASSERT_TRUE(after.Ok) << after.Failure;
  EXPECT_EQ(Names(after.Forms), std::vector<std::string>{"KEEP"});
  EXPECT_EQ(Names(after.Graphics), std::vector<std::string>{"PIC"});
}

TEST_F(VirtualPrinterCommandsTest, AStoreToAPrinterThatIsGoneIsReportedAsFailed) {
  TCPrinter& link = Start();
  // The printer is stopped after the link was opened, so the store runs against a printer that no
  // longer answers.
  printer_->Stop();
  Load(TemplateLines("T", 1));
  EXPECT_THROW(StoreTemplate(link, label_, "T"), ETessera);
  EXPECT_EQ(host_.status.back(), "1:Saving to printer failed.");
  EXPECT_FALSE(StatusShown("Saved to printer."));
  // The failure leaves the link set to show errors.
  EXPECT_TRUE(link.ShowErrors);
}

// A whole session on a paced line, with and without a character after the printer's
// prompt: every command succeeds and no answer slips into the next exchange.
class PacedSessionTest : public testing::CommandsTest, public ::testing::WithParamInterface<bool> {
 protected:
  void TearDown() override {
    if (printer_) printer_->Stop();
    printer_.reset();
    CommandsTest::TearDown();
  }
  std::unique_ptr<TVirtualPrinter> printer_;
  // Hides the base fixture's label_, so every use in this suite refers to this member.
  TTemplate label_;
};

TEST_P(PacedSessionTest, EveryCommandSucceedsAndRefusalsAreReported) {
  TVirtualPrinterOptions options;
  options.output_dir = Dir() + "/labels";
  options.dip = "10000000";
  // The test parameter sets whether the printer sends a character after its prompt; the suite runs
  // once each way.
  options.trailing = GetParam();
  // Memory size for this printer; the oversized form further down is refused against it.
  options.memory_blocks = 64;
  printer_ = std::make_unique<TVirtualPrinter>(options);
  printer_->Start();
  TCPrinter& link = Link(printer_->DevicePath());

  const std::vector<std::string> lines = {
      "FS\"VARS\"", "V00,10,N ,\"Name\"",   "D9", "I1", "ZT", "Q120,24",
      "R0,0",       "A16,16,0,3,1,1,N,V00", "FE"};
  ReadTemplateInto(label_, TemplateTextOf(lines));
  ASSERT_EQ(StoreTemplate(link, label_, "VARS"), 0);
  TBitmap picture(40, 12);
  for (int32_t x = 0; x < 40; x += 2) picture.SetPixel(x, x % 12, clBlack);
  const std::string pcx = testing::MakePcx(picture);
  UploadGraphic(link, "LOGO", pcx, kCommandPanel);
  const TPrinterInventory inventory = ReadPrinterInventory(link);
  ASSERT_TRUE(inventory.Ok) << inventory.Failure;
  EXPECT_EQ(Names(inventory.Forms), std::vector<std::string>{"VARS"});
  EXPECT_EQ(Names(inventory.Graphics), std::vector<std::string>{"LOGO"});

  const TValueSource ada = [](const std::string&) { return std::optional<std::string>("ADA"); };
  // One label from the template and two from the stored form with Counts(2, 1), three files in
  // all.
  EXPECT_EQ(PrintTemplate(link, label_, nullptr, Counts(1, 1), ada), TPrintOutcome::Printed);
  EXPECT_EQ(PrintStoredForm(link, "VARS", Counts(2, 1), ada), TPrintOutcome::Printed);
  EXPECT_EQ(printer_->PrintedFiles().size(), 3u);
  const std::string saved = Dir() + "/LOGO.PCX";
  SaveGraphic(link, "LOGO", saved, kCommandPanel);
  EXPECT_EQ(ReadFile(saved), pcx);

  // A line the printer refuses fails the store, naming the line.
  std::vector<std::string> bad = lines;
  // bad[5] is the Q120,24 line; the store must fail with a message quoting this line followed by =
  // ERROR.
  bad[5] = "Q4001,24";
  ReadTemplateInto(label_, TemplateTextOf(bad));
  try {
    StoreTemplate(link, label_, "BAD");
    ADD_FAILURE() << "a refused line reported as stored";
  } catch (const ETessera& e) {
    EXPECT_NE(std::string(e.what()).find("Q4001,24 = ERROR"), std::string::npos) << e.what();
  }

  // A form too big for the memory is refused before the good copy is deleted.
  std::vector<std::string> big = lines;
  // Inserts 700 text lines before the final FE (end() - 1), making the form too large; the store
  // throws and the earlier VARS still loads back.
  for (int i = 0; i < 700; ++i) big.insert(big.end() - 1, "A16,16,0,3,1,1,N,\"LONG LINE\"");
  ReadTemplateInto(label_, TemplateTextOf(big));
  EXPECT_THROW(StoreTemplate(link, label_, "VARS"), ETessera);
  TTemplate kept;
  EXPECT_EQ(LoadStoredForm(link, kept, "VARS"), "VARS");

  EXPECT_TRUE(DeleteStoredObject(link, TPrinterFileInfo::kGraphic, "LOGO"));
  EXPECT_TRUE(DeleteStoredObject(link, TPrinterFileInfo::kForm, "VARS"));
  // A second delete of the same form returns false.
  EXPECT_FALSE(DeleteStoredObject(link, TPrinterFileInfo::kForm, "VARS"));
}

// Runs the suite with the parameter false and true; the name lambda turns them into the suffixes
// WithoutTrailing and WithTrailing.
INSTANTIATE_TEST_SUITE_P(Trailing, PacedSessionTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "WithTrailing" : "WithoutTrailing");
                         });

}  // namespace
}  // namespace tessera
