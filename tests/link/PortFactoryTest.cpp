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

namespace tessera {
namespace {

// Says the scripted bytes, then goes quiet; records what it was sent.
class TScriptedPort : public TCommPort {
 public:
  TScriptedPort(std::string answer, std::string& sent)
      : TCommPort(std::string(), 9600), answer_(std::move(answer)), sent_(sent) {}
  void Open() override {}
  void Close() override {}
  void Purge() override {}
  void Write(const uint8_t* buffer, int32_t count) override {
    sent_.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(count));
  }
  void Read(uint8_t* buffer, int32_t count) override {
    for (int32_t i = 0; i < count; ++i) {
      if (at_ >= answer_.size()) throw ECommError("D", "quiet");
      buffer[i] = static_cast<uint8_t>(answer_[at_++]);
    }
  }

 private:
  std::string answer_;
  std::string& sent_;
  size_t at_ = 0;
};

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
  EXPECT_FALSE(printer.FirstDipSwitchIsZero());  // the report broke off after its marker
  EXPECT_EQ(next, answers.size());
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
