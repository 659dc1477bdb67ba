// Exchanges over a port the caller supplies instead of a serial device: the answer rules
// hold without any line time-out, and a factory that gives no port fails like a missing
// device.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "link/CPrinter.h"
#include "link/CommPort.h"
#include "link/LinkFixture.h"
#include "link/ScriptedPort.h"

namespace tessera {
namespace {

using testing::TScriptedPort;

class PortFactoryTest : public testing::LinkTest {};

TEST_F(PortFactoryTest, ScriptedAnswersFollowTheEndRuleAndTheSwitchReport) {
  std::vector<std::string> answers = {"FI\r\nForms\r\n>\rlate", "o\r\nDIP switches: 0100\r\n>\r",
                                      "o\r\nDIP switches: "};
  std::string sent;
  TCPrinter printer(TCPrinter::TSettingsMode::Transient);
  printer.DevicePath = Dir() + "/never-opened";
  size_t next = 0;
  printer.PortFactory = [&]() -> std::unique_ptr<TCommPort> {
    return std::make_unique<TScriptedPort>(answers.at(next++), sent);
  };

  printer.SendCommand("FI");
  EXPECT_EQ(printer.Answer, "FI\r\nForms\r\n>\r");  // one byte past the prompt, no more
  EXPECT_EQ(sent, "FI\r\n");
  EXPECT_TRUE(printer.FirstDipSwitchIsZero());
  // A report that broke off after its marker is no answer at all.
  EXPECT_THROW(printer.FirstDipSwitchIsZero(), ENoAnswer);
  EXPECT_EQ(next, answers.size());
}

TEST_F(PortFactoryTest, AFloodIsCutOffAtWhatAPrinterCanHold) {
  // A peer that never stops sending, faster than any time bound would notice.
  std::string sent;
  TCPrinter printer(TCPrinter::TSettingsMode::Transient);
  printer.MaxAnswerTime = std::chrono::hours(1);
  printer.PortFactory = [&]() -> std::unique_ptr<TCommPort> {
    return std::make_unique<TScriptedPort>("FI\r\n" + std::string(4096, 'x'), sent, nullptr, true);
  };
  try {
    printer.SendCommand("FI");
    FAIL() << "an endless answer was taken";
  } catch (const ENoAnswer& e) {
    EXPECT_NE(std::string(e.what()).find("more than 4 MiB"), std::string::npos) << e.what();
  }
  EXPECT_LE(printer.Answer.size(), TCPrinter::kMaxAnswerBytes + 1);
}

TEST_F(PortFactoryTest, NoPortFailsLikeAMissingDeviceAndLogsNoAnswer) {
  TCPrinter printer(TCPrinter::TSettingsMode::Transient);
  printer.PortFactory = [] { return std::unique_ptr<TCommPort>(); };
  EXPECT_THROW(
      {
        try {
          printer.SendCommand("FI");
        } catch (const ECommError& e) {
          EXPECT_STREQ(e.what(), "Error opening");
          throw;
        }
      },
      ECommError);
  EXPECT_EQ(printer.Comm, nullptr);
  EXPECT_EQ(host_.log, (std::vector<std::string>{"Command>FI"}));
}

}  // namespace
}  // namespace tessera
