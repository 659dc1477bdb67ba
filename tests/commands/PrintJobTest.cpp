// Print jobs on a real line: one hold of the port for the whole job, patience while the
// printer prints, and what is known of each label when the line fails at "P".

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "commands/BatchPrint.h"
#include "commands/CommandsFixture.h"
#include "commands/PrinterCommands.h"
#include "emulator/TcpBridge.h"
#include "emulator/VirtualPrinter.h"
#include "platform/PngFile.h"
#include "platform/SerialDevice.h"

namespace tessera {
namespace {

using testing::AcceptAll;
using testing::Counts;
using testing::kNoValues;
using testing::kPromptNow;
using testing::ScriptedPrinter;
using testing::TemplateLines;
using testing::TemplateTextOf;
using testing::TPtyPeer;

// Two variables and a counter, as a shipping label has them.
const std::vector<std::string> kShipping = {"FS\"SHIP\"",
                                            "V00,12,N,\"Item\"",
                                            "V01,06,R0,\"Order\"",
                                            "C00,05,R0,+1,\"Serial\"",
                                            "D9",
                                            "I1",
                                            "ZT",
                                            "Q120,24",
                                            "R0,0",
                                            "A16,16,0,2,1,1,N,V00",
                                            "A16,48,0,2,1,1,N,V01",
                                            "A16,80,0,2,1,1,N,C00",
                                            "FE"};

// Runs the action and returns the what() text of any std::exception it throws, or "(no error)" if
// it returns normally, so a check can search the text with find. Exceptions not derived from
// std::exception still propagate.
template <typename F>
std::string ErrorOf(F&& action) {
  try {
    action();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

// Each test starts its own virtual printer through Start and links to its device. Printed and
// TearDown both read printer_, so Printed needs Start to have run first.
class PrintJobTest : public testing::CommandsTest {
 protected:
  // The printer is stopped and released before the base fixture's teardown runs. Tests that never
  // call Start leave printer_ null, so Stop is skipped for them.
  void TearDown() override {
    if (printer_) printer_->Stop();
    printer_.reset();
    CommandsTest::TearDown();
  }

  // Whatever the caller put in output_dir, dip and speed is overwritten. Other fields, such as
  // hang_up_on, refuse or print_ms, pass through. The link speed is set to the same 115200 as the
  // printer's.
  TCPrinter& Start(TVirtualPrinterOptions options = {}) {
    options.output_dir = Dir() + "/labels";
    options.dip = "10000000";
    options.speed = 115200;
    printer_ = std::make_unique<TVirtualPrinter>(options);
    printer_->Start();
    TCPrinter& link = Link(printer_->DevicePath());
    link.Speed = 115200;
    return link;
  }

  void Load(const std::vector<std::string>& lines) {
    ReadTemplateInto(label_, TemplateTextOf(lines));
  }

  // Counts the label images the virtual printer has written under Dir()/labels.
  size_t Printed() const { return printer_->PrintedFiles().size(); }

  std::unique_ptr<TVirtualPrinter> printer_;
};

// Six rows are printed, and the Serial counter starts at 100 because every CSV row leaves that
// column empty. An intruder thread tries to open the device whenever `inside` is set. Every try
// must be refused as busy, never granted, and at least one try must happen.
TEST_F(PrintJobTest, NoOtherOpenerGetsTheLineBetweenTheExchangesOfABatch) {
  TCPrinter& link = Start();
  Load(kShipping);
  std::string csv = "Item,Order,Serial\n";
  for (int r = 1; r <= 6; ++r) csv += "Bolt " + std::to_string(r) + "," + std::to_string(r) + ",\n";
  TBatchSettings settings;
  settings.CounterStarts = {{"Serial", 100}};
  const TBatchPlan plan = PlanBatch(label_, ReadCsv(csv, TCsvEncoding::Utf8), settings);

  // Another program tries the port from the first label to the last but one: the batch
  // holds it all along.
  std::atomic<bool> inside{false}, done{false};
  // `tries` shows that the intruder really ran. A pass with `tries` at zero would prove nothing.
  std::atomic<int> tries{0}, got_in{0};
  std::thread other([&] {
    const std::string device = printer_->DevicePath();
    while (!done) {
      if (!inside) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      TSerialDevice intruder;
      const TSerialOpenResult opened = intruder.Open(device, {115200, 0, 0, 8});
      ++tries;
      if (opened == TSerialOpenResult::Ok) ++got_in;
      // A busy refusal is the expected answer. Any other failure to open, such as a bad path,
      // fails here as well.
      EXPECT_TRUE(opened == TSerialOpenResult::Ok || intruder.Busy()) << intruder.LastError();
      intruder.Close();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  const TBatchResult result = PrintBatch(
      link, label_, plan, {1, 1},
      [&](const TBatchProgress& p) {
        // Progress reports arrive between labels. With RowsDone from 1 to 4 the intruder is armed.
        // Once RowsDone reaches 5, the intruder thread is told to finish.
        inside = p.RowsDone >= 1 && p.RowsDone < 5;
        if (p.RowsDone >= 5) done = true;
        // Give the other program its chances between two labels.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      },
      nullptr);
  // `done` is set again in case the batch ended before reporting five rows. Without it, join would
  // wait forever.
  done = true;
  other.join();
  EXPECT_EQ(result.RowsDone, 6u);
  EXPECT_EQ(Printed(), 6u);
  EXPECT_GT(tries.load(), 0);
  EXPECT_EQ(got_in.load(), 0) << "another program opened the port in the middle of the batch";
}

// With BusyWait at 300 ms and another holder that never lets go, the print gives up with an "in
// use" error and writes no label. With BusyWait at 5000 ms and a release after 300 ms, the next
// print goes through.
TEST_F(PrintJobTest, APortInUseIsWaitedForWithinTheBoundThenRefused) {
  TCPrinter& link = Start();
  Load(TemplateLines("T", 1));
  auto other = std::make_unique<TSerialDevice>();
  ASSERT_EQ(other->Open(printer_->DevicePath(), {115200, 0, 0, 8}), TSerialOpenResult::Ok);

  link.BusyWait = std::chrono::milliseconds(300);
  const std::string error =
      ErrorOf([&] { PrintTemplate(link, label_, nullptr, Counts(1, 1), kNoValues); });
  EXPECT_NE(error.find("in use by another program"), std::string::npos) << error;
  EXPECT_EQ(Printed(), 0u);

  // Let go while the next print waits: it prints.
  link.BusyWait = std::chrono::milliseconds(5000);
  // The holder closes its device after 300 ms, well inside the 5000 ms wait the link is now
  // allowed.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    other->Close();
  });
  EXPECT_EQ(PrintTemplate(link, label_, nullptr, Counts(1, 1), kNoValues), TPrintOutcome::Printed);
  release.join();
  EXPECT_EQ(Printed(), 1u);
}

// Another program defines a form with one variable, then sends "?", which leaves the printer
// waiting for V00's value. PrintTemplate must clear that state before its own job.
TEST_F(PrintJobTest, APrinterLeftInItsValuePromptsIsBroughtBackFirst) {
  TCPrinter& link = Start();
  {
    // Another program leaves the printer asking for a value.
    TSerialDevice other;
    ASSERT_EQ(other.Open(printer_->DevicePath(), {115200, 0, 0, 8}), TSerialOpenResult::Ok);
    const std::string left = "N\r\nV00,05,N,\"Name\"\r\nA16,16,0,2,1,1,N,V00\r\n?\r\n";
    size_t written = 0;
    ASSERT_EQ(
        other.Write(reinterpret_cast<const uint8_t*>(left.data()), left.size(), 1000, written),
        TSerialStatus::Ok);
    // The pause gives the printer time to take in the lines before the device closes at the end of
    // the block.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  Load(TemplateLines("T", 1));
  // Counts(2, 1) gives exactly two images. The other program's unanswered form produced none.
  EXPECT_EQ(PrintTemplate(link, label_, nullptr, Counts(2, 1), kNoValues), TPrintOutcome::Printed);
  EXPECT_EQ(Printed(), 2u);
}

// A printer that takes its time over each label: 1.5 s before it answers "P", or at once
// and then 1.5 s before it takes the next command.
struct TSlowCase {
  // Used as the parameter's display name in the suite instantiation.
  const char* name;
  // true: the peer sleeps 1.5 s before answering the "P" line. false: it answers at once, then
  // holds back the next line until 1.5 s have passed.
  bool answer_late;
};

// Uses a scripted pseudo-terminal peer in place of the virtual printer, so the timing of each
// answer is under the test's control.
class SlowPrinter : public testing::CommandsTest,
                    public ::testing::WithParamInterface<TSlowCase> {};

TEST_P(SlowPrinter, IsWaitedForWhileItPrints) {
  const bool late = GetParam().answer_late;
  std::atomic<int> prints{0};
  std::chrono::steady_clock::time_point busy_until{};
  // Only complete CRLF-ended lines are taken from `pending`. A partial line stays there for the
  // next call. Each line is echoed, then followed by AcceptAll's answer.
  TPtyPeer peer([&](std::string& pending) {
    std::string out;
    size_t end;
    while ((end = pending.find("\r\n")) != std::string::npos) {
      const std::string line = pending.substr(0, end);
      pending.erase(0, end + 2);
      // busy_until starts at the clock's epoch, which is in the past, so there is no wait until a
      // "P" line has set it in the answer-at-once mode.
      std::this_thread::sleep_until(busy_until);
      if (!line.empty() && line[0] == 'P') {
        ++prints;
        if (late) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        } else {
          busy_until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
        }
      }
      out += line + "\r\n" + AcceptAll(line);
    }
    return out;
  });
  ReadTemplateInto(label_, TemplateTextOf(TemplateLines("T", 1)));
  TCPrinter& link = Link(peer.DevicePath());
  // One label, 1.5 s slow, must still be reported as Printed.
  EXPECT_EQ(PrintTemplate(link, label_, nullptr, Counts(1, 1), kNoValues), TPrintOutcome::Printed);

  // A batch goes on after each label instead of stopping after the first.
  const TBatchPlan plan = PlanBatch(label_, ReadCsv("X\n1\n2\n", TCsvEncoding::Utf8), {}, false);
  const TBatchResult result = PrintBatch(link, label_, plan, {1, 1}, nullptr, nullptr);
  EXPECT_EQ(result.RowsDone, 2u);
  // 3 = the single print above plus the batch's two rows.
  EXPECT_EQ(prints.load(), 3);
}

INSTANTIATE_TEST_SUITE_P(Printers, SlowPrinter,
                         ::testing::Values(TSlowCase{"AnswersAfterPrinting", true},
                                           TSlowCase{"BusyAfterItsPrompt", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The virtual printer drops the line when "P" arrives, so the outcome of the print is unknown. The
// call must raise EMayHavePrinted, and its text must tell the user to check the last label.
TEST_F(PrintJobTest, AHangUpAsPrintArrivesMayHavePrinted) {
  TVirtualPrinterOptions options;
  options.hang_up_on = "P";
  TCPrinter& link = Start(options);
  Load(TemplateLines("T", 1));
  try {
    PrintTemplate(link, label_, nullptr, Counts(1, 1), kNoValues);
    FAIL() << "a print without an answer passed";
  } catch (const EMayHavePrinted& e) {
    EXPECT_NE(std::string(e.what()).find("may have printed"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("Look at the last label"), std::string::npos);
  }
}

// With a hang-up at the first "P" of a three-row batch, no row is known to have printed (RowsDone
// 0). Row 1 may have printed, so ResumeRow points back to row 1. The summary names rows 2–3 as not
// printed.
TEST_F(PrintJobTest, ABatchSaysWhichRowsPrintedWhichMayHaveAndWhichDidNot) {
  TVirtualPrinterOptions options;
  options.hang_up_on = "P";
  TCPrinter& link = Start(options);
  Load(TemplateLines("T", 1));
  const TBatchPlan plan = PlanBatch(label_, ReadCsv("X\n1\n2\n3\n", TCsvEncoding::Utf8), {}, false);
  try {
    PrintBatch(link, label_, plan, {1, 1}, nullptr, nullptr);
    FAIL() << "a batch without an answer to its print passed";
  } catch (const EBatchFailed& e) {
    EXPECT_TRUE(e.Result.NextMayHavePrinted);
    EXPECT_EQ(e.Result.RowsDone, 0u);
    EXPECT_EQ(ResumeRow(plan, e.Result), 1u);
    EXPECT_NE(std::string(e.what()).find("row 1 may have printed \u2014 look at the last label "
                                         "before resuming; rows 2\u20133 not printed"),
              std::string::npos)
        << e.what();
  }
}

// An explicit refusal of "P" means the label did not print. NextMayHavePrinted stays false, both
// rows are reported as not printed, and no image is written.
TEST_F(PrintJobTest, ARefusedPrintOfOneLabelDidNotPrint) {
  TVirtualPrinterOptions options;
  options.refuse = "P";
  TCPrinter& link = Start(options);
  Load(TemplateLines("T", 1));
  const TBatchPlan plan = PlanBatch(label_, ReadCsv("X\n1\n2\n", TCsvEncoding::Utf8), {}, false);
  try {
    PrintBatch(link, label_, plan, {1, 1}, nullptr, nullptr);
    FAIL() << "a refused print passed";
  } catch (const EBatchFailed& e) {
    EXPECT_FALSE(e.Result.NextMayHavePrinted);
    EXPECT_NE(std::string(e.what()).find("rows 1\u20132 not printed"), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(Printed(), 0u);
}

// In kShipping, V00 is 12 characters wide. An empty value and a 13-character value must both be
// rejected with their reason, and nothing may print. The later good print shows that the rejected
// attempts did not leave the printer stuck in its questions.
TEST_F(PrintJobTest, ValuesThePrinterWouldCutOrTakeAsTheEndAreRefusedAndItsQuestionsEnded) {
  TCPrinter& link = Start();
  Load(kShipping);
  struct TCase {
    std::string item;
    std::string said;
  };
  for (const TCase& c : {TCase{"", "is empty"}, TCase{"Thirteen long", "has 13 characters"}}) {
    SCOPED_TRACE(c.item);
    int asked = 0;
    // `asked` is declared inside the loop, so each case gives its item to the first prompt and "1"
    // to every later one.
    const TValueSource values = [&](const std::string&) {
      return std::optional<std::string>(asked++ == 0 ? c.item : "1");
    };
    const std::string error =
        ErrorOf([&] { PrintTemplate(link, label_, nullptr, Counts(1, 1), values); });
    EXPECT_NE(error.find(c.said), std::string::npos) << error;
  }
  EXPECT_EQ(Printed(), 0u);
  // The printer is at its prompt again: the next print goes through.
  int asked = 0;
  const TValueSource good = [&](const std::string&) {
    // "Pipe 3/4\"" has 9 characters, within V00's 12, and shows that an embedded double quote is
    // accepted. "7" fits V01's width of 6.
    return std::optional<std::string>(asked++ == 0 ? "Pipe 3/4\"" : "7");
  };
  EXPECT_EQ(PrintTemplate(link, label_, nullptr, Counts(1, 1), good), TPrintOutcome::Printed);
  EXPECT_EQ(Printed(), 1u);
}

// The printer's own faults, each met by a batch of five rows: what came out, and what the
// summary says of every row.
struct TModeCase {
  const char* name;
  // Changes the printer options before Start, which keeps every field except output_dir, dip and
  // speed.
  std::function<void(TVirtualPrinterOptions&)> set;
  size_t labels;        // PNG files the printer wrote
  std::string summary;  // how the batch ends ("" when every row printed)
};

// Reuses PrintJobTest's Start and Printed, with a fault picked per parameter.
class PrinterModes : public PrintJobTest, public ::testing::WithParamInterface<TModeCase> {};

TEST_P(PrinterModes, TheSummaryNamesWhatCameOut) {
  TVirtualPrinterOptions options;
  GetParam().set(options);
  TCPrinter& link = Start(options);
  Load(TemplateLines("T", 1));
  const TBatchPlan plan =
      PlanBatch(label_, ReadCsv("X\n1\n2\n3\n4\n5\n", TCsvEncoding::Utf8), {}, false);
  std::string said;
  // A batch that completes is described by BatchSummary; one that fails is described by its
  // exception text. Either way the expected summary is searched for in `said`.
  try {
    const TBatchResult result = PrintBatch(link, label_, plan, {1, 1}, nullptr, nullptr);
    said = BatchSummary(plan, result);
  } catch (const EBatchFailed& e) {
    said = e.what();
  }
  EXPECT_EQ(Printed(), GetParam().labels);
  EXPECT_NE(said.find(GetParam().summary), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PrinterModes,
    ::testing::Values(
        TModeCase{"OneAndAHalfSecondsALabel", [](auto& o) { o.print_ms = 1500; }, 5,
                  "rows 1\u20135 printed"},
        TModeCase{"PaperOutAfterThree", [](auto& o) { o.paper_out_after = 3; }, 3,
                  "paper out: 0 of 1 labels printed; load paper and restart the printer. 3 "
                  "label(s) from 3 row(s) were printed before it: rows 1\u20133 printed; rows "
                  "4\u20135 not printed"},
        TModeCase{"HangUpAfterItsSecondPrint", [](auto& o) { o.hang_up_after_prints = 2; }, 2,
                  "row 1 printed; row 2 may have printed \u2014 look at the last label before "
                  "resuming; rows 3\u20135 not printed"}),
    [](const auto& info) { return std::string(info.param.name); });

// Another station on a device server that queues connections: its label comes out after
// ours, never between our upload and our print.
TEST_F(PrintJobTest, AnotherStationOnAQueueingDeviceServerWaitsForTheWholeJob) {
  // The bridge listens on a loopback port picked by the system (port 0) and relays to the
  // printer's device. The queue option makes a second connection wait its turn, and our link
  // reaches the printer through that TCP address.
  Start();
  TTcpBridge bridge(printer_->DevicePath(), 115200, "127.0.0.1:0", {.queue = true});
  bridge.Start();
  TCPrinter& link = Link(Format("tcp://127.0.0.1:%d", bridge.Port()));
  Load({"FS\"OURS\"", "V00,05,N,\"Name\"", "Q120,24", "A16,16,0,2,1,1,N,\"OURS \"V00", "FE"});
  const TValueSource abc = [](const std::string&) { return std::optional<std::string>("ABC"); };

  // What our label looks like on its own.
  ASSERT_EQ(PrintTemplate(link, label_, nullptr, Counts(1, 1), abc), TPrintOutcome::Printed);
  ASSERT_EQ(Printed(), 1u);
  // Our label printed alone is the reference image used to tell our labels from the other
  // station's.
  const TBitmap ours = LoadPng(printer_->PrintedFiles()[0]);

  // The other station's job: a label of its own, sent and left to the server.
  std::vector<int> others;
  // Opens a raw connection to the bridge, sends a complete job of its own and closes only the
  // write side. The socket stays open, kept in `others`, until the end of the test. An ASSERT
  // failure here leaves only this lambda.
  auto other_station = [&] {
    const int other = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    others.push_back(other);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(bridge.Port()));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(other, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    const std::string job = "N\r\nQ120,24\r\nA16,16,0,4,2,2,N,\"OTHER\"\r\nP1,1\r\n";
    ASSERT_EQ(::send(other, job.data(), job.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(job.size()));
    ::shutdown(other, SHUT_WR);
  };
  const TBatchPlan plan =
      PlanBatch(label_, ReadCsv("Name\nABC\nABC\nABC\nABC\n", TCsvEncoding::Utf8), {}, false);
  const TBatchResult result = PrintBatch(
      link, label_, plan, {1, 1},
      [&](const TBatchProgress& p) {
        // The other station connects once, after the first row, while our batch still holds the
        // line.
        if (p.RowsDone == 1) other_station();
      },
      nullptr);
  EXPECT_EQ(result.RowsDone, 4u);
  // A single print: the other station arrives while the printer asks for the value.
  const TValueSource abc_meanwhile = [&](const std::string&) {
    other_station();
    return std::optional<std::string>("ABC");
  };
  EXPECT_EQ(PrintTemplate(link, label_, nullptr, Counts(1, 1), abc_meanwhile),
            TPrintOutcome::Printed);

  // Waits up to 10 s for 8 images: our first label, four rows, our single print, and two labels
  // from the other station.
  for (int i = 0; i < 100 && Printed() < 8; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const std::vector<std::string> printed = printer_->PrintedFiles();
  ASSERT_EQ(printed.size(), 8u);
  // Ours: the first, the four rows, then the single print; the other station's after each job.
  for (size_t i : {0u, 1u, 2u, 3u, 4u, 6u}) EXPECT_TRUE(LoadPng(printed[i]) == ours) << i;
  for (size_t i : {5u, 7u}) EXPECT_FALSE(LoadPng(printed[i]) == ours) << i;
  for (int other : others) ::close(other);
}

}  // namespace
}  // namespace tessera
