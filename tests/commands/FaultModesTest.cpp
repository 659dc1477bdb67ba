// A printer that misbehaves never makes a command report success: every command against
// every fault fails with a message, shows no success text, changes no file and ends
// within its bounds. The virtual printer plays each fault on a paced line.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../image/PcxFixture.h"
#include "commands/CommandsFixture.h"
#include "commands/PrinterCommands.h"
#include "emulator/VirtualPrinter.h"
#include "link/GraphicTransfer.h"
#include "link/Inventory.h"
#include "platform/Stream.h"
#include "support/TestFiles.h"

namespace tessera {
namespace {

using testing::ReadFile;
using testing::TemplateLines;
using testing::TemplateTextOf;

// One copy and one duplicate, the answer the print commands' count callback gives.
const std::optional<TPrintCounts> kOne = TPrintCounts{1, 1};

// One row of the command table; success lists host status texts that would claim success and must
// be absent after a failure.
struct TCommandCase {
  const char* name;
  // Runs the command; raises when it fails.
  std::function<void(TCPrinter&, TTemplate&, const std::string& dir)> run;
  // Texts that would claim success.
  std::vector<std::string> success;
};

// Answers every variable question with "ADA", so a print never stops for want of a value.
TValueSource Values() {
  return [](const std::string&) { return std::optional<std::string>("ADA"); };
}

// Turns any outcome other than Printed into ETessera, so print rows also fail by raising.
void Printed(TPrintOutcome outcome) {
  if (outcome != TPrintOutcome::Printed) throw ETessera("the printer refused the command");
}

// Built once on first use; the refuse and hang-up tests pick rows by comparing name as a string.
const std::vector<TCommandCase>& CommandTable() {
  static const std::vector<TCommandCase> commands = {
      {"store",
       [](TCPrinter& p, TTemplate& e, const std::string&) { StoreTemplate(p, e, "FORM"); },
       {"1:Saved to printer."}},
      {"print",
       [](TCPrinter& p, TTemplate& e, const std::string&) {
         Printed(PrintTemplate(
             p, e, nullptr, [] { return kOne; }, Values()));
       },
       {"1:Printed."}},
      {"print stored form",
       [](TCPrinter& p, TTemplate&, const std::string&) {
         Printed(PrintStoredForm(
             p, "FORM", [] { return kOne; }, Values()));
       },
       {"1:Printed."}},
      {"set active",
       [](TCPrinter& p, TTemplate&, const std::string&) {
         // SetActiveForm and DeleteStoredObject report by a bool, which the table turns into a
         // throw.
         if (!SetActiveForm(p, "FORM")) throw ETessera("the printer refused the command");
       },
       {}},
      {"delete form",
       [](TCPrinter& p, TTemplate&, const std::string&) {
         if (!DeleteStoredObject(p, TPrinterFileInfo::kForm, "FORM"))
           throw ETessera("the printer refused the command");
       },
       {}},
      {"load stored form",
       [](TCPrinter& p, TTemplate& e, const std::string&) { LoadStoredForm(p, e, "FORM"); },
       {}},
      {"list",
       [](TCPrinter& p, TTemplate&, const std::string&) {
         const TPrinterInventory inventory = ReadPrinterInventory(p);
         // The inventory reports failure in Ok and Failure instead of raising.
         if (!inventory.Ok) throw ETessera(inventory.Failure);
       },
       {}},
      {"upload graphic",
       [](TCPrinter& p, TTemplate&, const std::string&) {
         UploadGraphic(p, "LOGO", testing::OneBitPcx(testing::NoisePicture(16, 8, 1)), kNoPanel);
       },
       {}},
      {"save graphic",
       [](TCPrinter& p, TTemplate&, const std::string& dir) {
         // Saves to dir/LOGO.PCX, the very file ExpectFailure fills beforehand, so a write during
         // a failed save would show.
         SaveGraphic(p, "LOGO", dir + "/LOGO.PCX", 1);
       },
       {"1:Import complete."}},
      {"set clock",
       [](TCPrinter& p, TTemplate&, const std::string&) {
         SetPrinterClock(p, "TS12,13,26,10,30,00");
       },
       {}},
      {"switch query",
       [](TCPrinter& p, TTemplate&, const std::string&) { p.FirstDipSwitchIsZero(); },
       {}},
  };
  return commands;
}

// A named way to set a fault into the printer's options; the name becomes the suffix of the test
// instance.
struct TFaultCase {
  const char* name;
  std::function<void(TVirtualPrinterOptions&)> set;
};

class FaultModesTest : public testing::CommandsTest,
                       public ::testing::WithParamInterface<TFaultCase> {
 protected:
  // The printer may be absent when no test step started one.
  void TearDown() override {
    if (printer_) printer_->Stop();
    printer_.reset();
    CommandsTest::TearDown();
  }

  // A printer's store that holds the form FORM and the graphic LOGO, made once by a sound
  // printer, so that every command would succeed but for the fault.
  const std::string& PreparedStore() {
    // An empty prepared_ means the store is not built yet; later calls in the same test return the
    // same path.
    if (!prepared_.empty()) return prepared_;
    prepared_ = Dir() + "/prepared";
    TVirtualPrinterOptions options;
    options.store_dir = prepared_;
    options.dip = "10000000";
    // A printer without fault stores FORM and uploads LOGO, then stops, leaving them in prepared_.
    TVirtualPrinter sound(options);
    sound.Start();
    TCPrinter& link = Link(sound.DevicePath());
    TTemplate label;
    ReadTemplateInto(label, TemplateTextOf(TemplateLines("FORM", 2)));
    StoreTemplate(link, label, "FORM");
    UploadGraphic(link, "LOGO", testing::OneBitPcx(testing::NoisePicture(24, 8, 2)), kNoPanel);
    sound.Stop();
    return prepared_;
  }

  // Each call stops the earlier printer and copies a fresh prepared store, so a form deleted or
  // graphic written by one command cannot affect the next.
  TCPrinter& StartWith(const std::function<void(TVirtualPrinterOptions&)>& fault) {
    if (printer_) printer_->Stop();
    printer_.reset();
    namespace fs = std::filesystem;
    const std::string store = Dir() + "/store";
    fs::remove_all(store);
    fs::copy(PreparedStore(), store);
    // Clearing the labels folder makes PrintedFiles count only what this printer prints.
    fs::remove_all(Dir() + "/labels");
    TVirtualPrinterOptions options;
    options.store_dir = store;
    options.output_dir = Dir() + "/labels";
    options.dip = "10000000";
    // The fault is applied last, so it can override any option set above.
    fault(options);
    printer_ = std::make_unique<TVirtualPrinter>(options);
    printer_->Start();
    TCPrinter& link = Link(printer_->DevicePath());
    // A flooding printer would otherwise keep each exchange for the default 30 s.
    link.MaxAnswerTime = std::chrono::seconds(3);
    return link;
  }

  // Runs `command` against a printer with `fault` and checks that it fails honestly.
  void ExpectFailure(const TCommandCase& command,
                     const std::function<void(TVirtualPrinterOptions&)>& fault) {
    SCOPED_TRACE(command.name);
    TCPrinter& link = StartWith(fault);
    const std::string dir = Dir();
    // The user's file that a failed save must leave unchanged.
    WriteFileAtomically(dir + "/LOGO.PCX", "the user's picture");
    ReadTemplateInto(label_, TemplateTextOf(TemplateLines("FORM", 2)));
    // The template text before the command; a failed load must not alter label_.
    const std::string before = TemplateText(label_);
    // Cleared so only this command's status texts are checked.
    host_.status.clear();
    try {
      command.run(link, label_, dir);
      // Reached only when run did not raise.
      ADD_FAILURE() << "reported success";
    } catch (const ETessera& e) {
      // A message longer than ten characters counts as one that says why.
      EXPECT_GT(std::string(e.what()).size(), 10u) << "a message that says why";
    }
    for (const std::string& text : command.success) {
      EXPECT_EQ(std::find(host_.status.begin(), host_.status.end(), text), host_.status.end())
          << text;
    }
    EXPECT_EQ(ReadFile(dir + "/LOGO.PCX"), "the user's picture");
    EXPECT_EQ(TemplateText(label_), before);
    EXPECT_TRUE(printer_->PrintedFiles().empty());
    EXPECT_TRUE(link.ShowErrors);
  }

  TTemplate label_;
  std::unique_ptr<TVirtualPrinter> printer_;
  std::string prepared_;
};

// The table's strength: with no fault, every command succeeds.
TEST_F(FaultModesTest, ASoundPrinterTakesEveryCommand) {
  // Proves each row can succeed against the prepared store, so failures under faults come from the
  // fault.
  for (const TCommandCase& command : CommandTable()) {
    SCOPED_TRACE(command.name);
    TCPrinter& link = StartWith([](TVirtualPrinterOptions&) {});
    ReadTemplateInto(label_, TemplateTextOf(TemplateLines("FORM", 2)));
    EXPECT_NO_THROW(command.run(link, label_, Dir()));
  }
}

TEST_P(FaultModesTest, EveryCommandFailsHonestly) {
  // Each fault instance runs the whole table, each row on a fresh printer.
  for (const TCommandCase& command : CommandTable()) ExpectFailure(command, GetParam().set);
}

// Instances are named after TFaultCase::name, as in
// Faults/FaultModesTest.EveryCommandFailsHonestly/Flood.
INSTANTIATE_TEST_SUITE_P(
    Faults, FaultModesTest,
    ::testing::Values(
        TFaultCase{"Silent", [](TVirtualPrinterOptions& o) { o.fault = TFaultMode::Silent; }},
        TFaultCase{"EchoOnly", [](TVirtualPrinterOptions& o) { o.fault = TFaultMode::EchoOnly; }},
        TFaultCase{"Garbage", [](TVirtualPrinterOptions& o) { o.fault = TFaultMode::Garbage; }},
        TFaultCase{"Flood", [](TVirtualPrinterOptions& o) { o.fault = TFaultMode::Flood; }},
        // Quiet for longer than the read time-out after the first bytes of each answer.
        TFaultCase{"Stall",
                   [](TVirtualPrinterOptions& o) {
                     o.stall_after = 2;
                     o.stall_seconds = 2.5;
                   }},
        TFaultCase{"HangUpAfterOneByte", [](TVirtualPrinterOptions& o) { o.hang_up_after = 1; }}),
    [](const ::testing::TestParamInfo<TFaultCase>& info) { return std::string(info.param.name); });

// A printer that refuses one command: each command that needs it fails.
TEST_F(FaultModesTest, ARefusedCommandFailsTheCommandsThatNeedIt) {
  // Each case names a command text the printer refuses and the table row that sends it.
  const struct {
    const char* refuse;
    const char* command;
  } cases[] = {
      {"FS", "store"},          {"FE", "store"},       {"N", "print"},
      {"A16", "print"},         {"P", "print"},        {"FR", "print stored form"},
      {"FR", "set active"},     {"FK", "delete form"}, {"FI\"", "load stored form"},
      {"GI", "list"},           {"FI", "list"},        {"GM", "upload graphic"},
      {"GI\"", "save graphic"}, {"TS", "set clock"},   {"o", "switch query"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("refuse ") + c.refuse);
    for (const TCommandCase& command : CommandTable()) {
      // Each case runs only the table row whose name matches its command.
      if (std::string(command.name) != c.command) continue;
      // The lambda captures c by reference; ExpectFailure calls it at once, while c still exists.
      ExpectFailure(command, [&c](TVirtualPrinterOptions& o) { o.refuse = c.refuse; });
    }
  }
}

// Each case names the command on which the printer hangs up and the row that sends it.
TEST_F(FaultModesTest, APrinterThatDiesOnACommandFailsThatCommand) {
  const struct {
    const char* on;
    const char* command;
  } cases[] = {{"FS", "store"}, {"P", "print"}, {"GM", "upload graphic"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("hang up on ") + c.on);
    for (const TCommandCase& command : CommandTable()) {
      if (std::string(command.name) != c.command) continue;
      ExpectFailure(command, [&c](TVirtualPrinterOptions& o) { o.hang_up_on = c.on; });
    }
  }
}

}  // namespace
}  // namespace tessera
