// Faults on demand and the answer options, without a terminal: bytes in, bytes out.

#include "emulator/PrinterFaults.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "emulator/EmulatorSupport.h"
#include "emulator/OutputQueue.h"

namespace tessera {
namespace {

using testing::TRecordingOutput;
constexpr char kPrompt[] = "\r\n>";

class ThrowingOutput : public TLabelOutput {
 public:
  void Print(const std::vector<std::string>&, const TLabelFields&, int32_t) override {
    throw std::runtime_error("disk on fire");
  }
};

struct TRig {
  explicit TRig(TInterpreterOptions options = {}, TFaultOptions faults = {})
      : interpreter(store, clock, output, std::move(options)), printer(interpreter, faults) {}
  TPrinterStore store{"", 16};
  TPrinterClock clock;
  TRecordingOutput output;
  TPrinterInterpreter interpreter;
  TFaultyPrinter printer;
};

TEST(AnswerOptionsTest, RefuseHangUpAndTrailingSpace) {
  TInterpreterOptions options;
  options.identity = "ID";
  options.refuse = "FK";
  options.hang_up_on = "GK";
  options.trailing = true;
  TRig rig(options);
  TPrinterInterpreter& p = rig.interpreter;
  EXPECT_EQ(p.Feed("O\r\n"), "O\r\nID\r\n> ");
  EXPECT_EQ(p.Feed("\r\n"), "\r\n\r\n> ");
  EXPECT_EQ(p.Feed("FK\"LOGO\"\r\n"), "FK\"LOGO\"\r\nERROR: refused\r\n> ");
  EXPECT_EQ(p.Feed("  FKX\r\n"), "  FKX\r\nERROR: refused\r\n> ");  // taken as trimmed
  // A picture is sent as stored: nothing is added, even when it ends like a prompt.
  EXPECT_EQ(p.Feed("GM\"P\",3\r\n\r\n>"), "GM\"P\",3\r\n\r\n> ");
  EXPECT_EQ(p.Feed("GI\"P\"\r\n"), "GI\"P\"\r\n\r\r\n>");
  // Values are not command lines.
  ASSERT_EQ(p.Feed("N\r\nV00,04,N,\"Batch\"\r\n?\r\n"),
            "N\r\n\r\n> V00,04,N,\"Batch\"\r\n\r\n> ?\r\nBatch?");
  EXPECT_EQ(p.Feed("FK\r\n"), "FK\r\n\r\n> ");
  EXPECT_EQ(p.Feed("GK\"P\"\r\nO\r\n"), "GK\"P\"\r\n");  // the echo, then nothing
  EXPECT_TRUE(p.HungUp());
  EXPECT_EQ(p.Feed("O\r\n"), "");
}

TEST(AnswerOptionsTest, AFailingPrintAnswersErrorAndTheNextCommandWorks) {
  TPrinterStore store("", 16);
  TPrinterClock clock;
  ThrowingOutput output;
  TPrinterInterpreter p(store, clock, output, {});
  p.Feed("N\r\nA8,16,0,1,1,1,N,\"Hi\"\r\n");
  const std::string answer = p.Feed("P\r\n");
  EXPECT_EQ(answer, "P\r\nERROR: disk on fire\r\n>");
  EXPECT_TRUE(p.Feed("O\r\n").ends_with(kPrompt));
}

// Each P of a sequence against a printer whose paper runs out after three labels: the
// labels that fit are printed, the rest are not, and the answer says how many.
TEST(PrintFaultsTest, PaperRunsOutAfterTheGivenLabels) {
  const char kLabel[] = "N\r\nC00,03,R0,+1,\"Serial\"\r\nA8,16,0,1,1,1,N,C00\r\n";
  const struct {
    std::vector<std::string> prints;
    std::string last_answer;
    std::vector<int32_t> copies;       // of each label set handed to the output
    std::vector<std::string> serials;  // the counter on each label set
  } cases[] = {
      {{"P5"}, "ERROR: paper out: 3 of 5 labels printed", {1, 1, 1}, {"001", "002", "003"}},
      {{"P3", "P"}, "ERROR: paper out: 0 of 1 labels printed", {1, 1, 1}, {"001", "002", "003"}},
      {{"P1,2", "P1,2"}, "ERROR: paper out: 1 of 2 labels printed", {2, 1}, {"001", "002"}},
      {{"P2,4"}, "ERROR: paper out: 3 of 8 labels printed", {3}, {"001"}},
      {{"P3"}, "", {1, 1, 1}, {"001", "002", "003"}},
  };
  for (const auto& c : cases) {
    TInterpreterOptions options;
    options.paper_out_after = 3;
    TRig rig(options);
    rig.interpreter.Feed(kLabel);
    std::string answer;
    for (const std::string& print : c.prints) answer = rig.interpreter.Feed(print + "\r\n");
    const std::string echo = c.prints.back() + "\r\n";
    const std::string error =
        c.last_answer.empty() ? "" : c.last_answer + "; load paper and restart the printer";
    EXPECT_EQ(answer, echo + error + kPrompt) << c.prints.back();
    std::vector<int32_t> copies;
    std::vector<std::string> serials;
    for (const auto& job : rig.output.jobs) {
      copies.push_back(job.copies);
      serials.push_back(job.fields.counters.at(0));
    }
    EXPECT_EQ(copies, c.copies) << c.prints.back();
    EXPECT_EQ(serials, c.serials) << c.prints.back();
    EXPECT_TRUE(rig.interpreter.PaperOut()) << c.prints.back();  // every case used 3 labels
  }
}

// The printer is busy between the echo of P and its answer: one pause per P, as long as
// its labels take, placed where the answer begins.
TEST(PrintFaultsTest, PrintTimeHoldsTheAnswerOfEachPrint) {
  TRig rig({}, {.print_seconds = 0.5});
  rig.printer.Receive("N\r\nA8,16,0,1,1,1,N,\"Hi\"\r\n");
  TReply reply = rig.printer.Receive("P2,3\r\nO\r\nP\r\n");
  const size_t first = std::string("P2,3\r\n").size();
  const size_t second = reply.bytes.rfind("P\r\n") + 3;
  EXPECT_EQ(reply.pauses, (std::vector<TPause>{{first, 3.0}, {second, 0.5}}));
  EXPECT_EQ(reply.bytes.substr(second), kPrompt);
  // A refused print takes no time.
  EXPECT_TRUE(rig.printer.Receive("P0\r\n").pauses.empty());
}

// "Hang-up as P arrives": the labels of that P are printed, and no answer ever comes.
TEST(PrintFaultsTest, HangUpAfterAPrintPrintsItsLabelsAndAnswersNothing) {
  TInterpreterOptions options;
  options.hang_up_after_prints = 2;
  TRig rig(options);
  rig.printer.Receive("N\r\nA8,16,0,1,1,1,N,\"Hi\"\r\n");
  EXPECT_TRUE(rig.printer.Receive("P\r\n").bytes.ends_with(kPrompt));
  TReply reply = rig.printer.Receive("P1,2\r\n");
  EXPECT_TRUE(reply.hang_up);
  EXPECT_TRUE(reply.bytes.empty());
  ASSERT_EQ(rig.output.jobs.size(), 2u);
  EXPECT_EQ(rig.output.jobs[1].copies, 2);
  EXPECT_EQ(rig.interpreter.LabelsPrinted(), 3);
}

TEST(FaultyPrinterTest, EachModeAnswersAsItSays) {
  struct Case {
    TFaultMode mode;
    const char* first;   // the answer to "O", exactly; null: random bytes
    const char* second;  // the answer to "FI" after it
  } cases[] = {
      {TFaultMode::None, "O\r\nNORVIK RK31 virtual printer\r\n>", "FI\r\nForms\r\nFree: 16\r\n>"},
      {TFaultMode::Silent, "", ""},
      {TFaultMode::EchoOnly, "O\r\n", "FI\r\n"},
      {TFaultMode::Flood, "O\r\n", ""},  // then the flood instead of any answer
      {TFaultMode::Garbage, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    TRig rig({}, {.mode = c.mode});
    const std::string first = rig.printer.Receive("O\r\n").bytes;
    const std::string second = rig.printer.Receive("FI\r\n").bytes;
    if (c.first) {
      EXPECT_EQ(first, c.first) << FaultModeName(c.mode);
      EXPECT_EQ(second, c.second) << FaultModeName(c.mode);
    } else {
      for (const std::string& answer : {first, second}) {
        EXPECT_FALSE(answer.empty());
        EXPECT_EQ(answer.find('>'), std::string::npos);
        EXPECT_NE(answer.rfind("O\r\n", 0), 0u);
      }
      EXPECT_NE(first, second);
    }
    EXPECT_EQ(rig.printer.Flooding(), c.mode == TFaultMode::Flood);
  }
  TRig flood({}, {.mode = TFaultMode::Flood});
  EXPECT_EQ(flood.printer.MoreFlood(10), "");  // not before the first command
  flood.printer.Receive("O\r\n");
  std::string bytes = flood.printer.MoreFlood(5000);
  EXPECT_EQ(bytes.size(), 5000u);
  EXPECT_EQ(bytes.find('>'), std::string::npos);
  EXPECT_NE(bytes.find("\r\n"), std::string::npos);  // lines a reader keeps reading
}

TEST(FaultyPrinterTest, StallPointIsCountedWithinEachAnswer) {
  TRig rig({}, {.stall_after = 5, .stall_seconds = 1});
  // The echo and the answer of one line, fed in pieces.
  TReply first = rig.printer.Receive("O");
  EXPECT_TRUE(first.pauses.empty());
  TReply rest = rig.printer.Receive("\r\nO\r\n");
  // "O" went first, so the fifth byte of the answer is the rest's fourth; the second
  // line is a new answer with its own stall after its fifth byte.
  const size_t answer = std::string("\r\nNORVIK RK31 virtual printer\r\n>").size();
  EXPECT_EQ(rest.pauses, (std::vector<TPause>{{4, 1.0}, {answer + 5, 1.0}}));
  // Short answers never reach it.
  TRig small({}, {.stall_after = 100, .stall_seconds = 1});
  EXPECT_TRUE(small.printer.Receive("\r\n\r\n").pauses.empty());
}

TEST(FaultyPrinterTest, HangsUpAfterTheGivenBytesAndThenTakesNothing) {
  TRig rig({}, {.hang_up_after = 6});
  EXPECT_FALSE(rig.printer.Receive("O\r\n").hang_up);
  TReply reply = rig.printer.Receive("O\r\nO\r\n");
  EXPECT_TRUE(reply.hang_up);
  EXPECT_TRUE(reply.bytes.empty());
  EXPECT_TRUE(rig.printer.HungUp());
  EXPECT_FALSE(rig.printer.Receive("O\r\n").hang_up);  // once is enough
  EXPECT_TRUE(rig.printer.Receive("O\r\n").bytes.empty());

  TInterpreterOptions on;
  on.hang_up_on = "P";
  TRig command(on);
  EXPECT_FALSE(command.printer.Receive("O\r\n").hang_up);
  EXPECT_TRUE(command.printer.Receive("P1\r\n").hang_up);
  EXPECT_TRUE(command.output.jobs.empty());
}

TEST(FaultyPrinterTest, ModeNamesReadBack) {
  for (TFaultMode mode : {TFaultMode::None, TFaultMode::Silent, TFaultMode::EchoOnly,
                          TFaultMode::Garbage, TFaultMode::Flood}) {
    TFaultMode read = TFaultMode::None;
    ASSERT_TRUE(ParseFaultMode(FaultModeName(mode), read));
    EXPECT_EQ(read, mode);
  }
  TFaultMode read;
  EXPECT_FALSE(ParseFaultMode("noisy", read));
}

}  // namespace
}  // namespace tessera

namespace tessera {
namespace {

TEST(OutputQueueTest, BytesComeOutInOrderWithTheirStallPoints) {
  // Long enough to be compacted on the way; the pauses sit in the second and third reply,
  // and the third's first one falls on the second's last: they add up.
  std::string all;
  TOutputQueue queue;
  for (int i = 0; i < 3; ++i) {
    TReply reply;
    for (int k = 0; k < 50000; ++k) reply.bytes += static_cast<char>('a' + (k + i) % 26);
    if (i == 1) reply.pauses = {{100, 1}, {50000, 1}};
    if (i == 2) reply.pauses = {{0, 2}, {100, 0.5}, {50000, 4}};
    all += reply.bytes;
    queue.Append(reply);
  }
  std::string out;
  std::vector<std::pair<size_t, double>> stalled_at;
  double seconds = 0;
  for (size_t step = 1; queue.Size() > 0; step = step % 7000 + 13) {
    if (queue.TakeStall(seconds)) stalled_at.emplace_back(out.size(), seconds);
    const size_t take = std::min({step, queue.Size(), queue.UntilStall()});
    out.append(queue.Data(), take);
    queue.Consume(take);
  }
  EXPECT_TRUE(queue.TakeStall(seconds));  // the last point is at the very end
  EXPECT_EQ(seconds, 4);
  EXPECT_EQ(out, all);
  EXPECT_EQ(stalled_at,
            (std::vector<std::pair<size_t, double>>{{50100, 1}, {100000, 3}, {100100, 0.5}}));
}

}  // namespace
}  // namespace tessera
