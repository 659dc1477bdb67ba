/*
 * Tests TCPrinter, which drives a printer over a serial port. Its settings (COM and Speed) are
 * read from a machine settings key with defaults and written back at destruction unless it is
 * Transient. SendCommand translates text into the printer's code page, sends it with CR LF, then
 * reads until one character after a prompt, until the line goes quiet, or until a time or size
 * bound. It logs the raw traffic and raises ENoAnswer or ECommError. Parsing helpers then work on
 * Answer. Most tests put a pseudo-terminal peer behind COM2; one uses a scripted port through
 * PortFactory.
 */
#include "link/CPrinter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/LinkFixture.h"
#include "link/ScriptedPort.h"
#include "platform/SettingsStore.h"
#include "support/PtyPeer.h"

namespace tessera {
namespace {

using testing::LineResponder;
using testing::TPtyPeer;

class CPrinterTest : public testing::LinkTest {
 protected:
  // A printer on COM2 that answers every line at once with the given answer bytes.
  void Attach(TPtyPeer& peer, TCPrinter& printer) {
    SetSerialDeviceOverride(2, peer.DevicePath());
    printer.Port = 2;
  }
  // Bytes the peer receives pile up in pending; nothing is sent back until a newline arrives, then
  // pending is cleared so each command line gets exactly one answer.
  static TPtyPeer::TResponder Reply(std::string answer) {
    return [answer](std::string& pending) {
      if (pending.find('\n') == std::string::npos) return std::string();
      pending.clear();
      return answer;
    };
  }
};

// The inner block destroys the printer, and only that destruction creates and fills the settings
// key.
TEST_F(CPrinterTest, SettingsDefaultWhenAbsentAndAreWrittenBackAtDestruction) {
  {
    TCPrinter printer;
    EXPECT_EQ(printer.Port, 1);
    EXPECT_EQ(printer.Speed, 9600);
    EXPECT_TRUE(printer.ShowErrors);
    EXPECT_FALSE(TSettingsKey::Exists(TSettingsRoot::Machine, TCPrinter::kSettingsKey));
    printer.Port = 3;
    printer.Speed = 19200;
  }
  auto key = TSettingsKey::Open(TSettingsRoot::Machine, TCPrinter::kSettingsKey, false);
  ASSERT_TRUE(key);
  int32_t value = 0;
  EXPECT_EQ(key->ReadInteger("COM", value), TValueStatus::Ok);
  EXPECT_EQ(value, 3);
  EXPECT_EQ(key->ReadInteger("Speed", value), TValueStatus::Ok);
  EXPECT_EQ(value, 19200);

  TCPrinter again(TCPrinter::TSettingsMode::Transient);
  EXPECT_EQ(again.Port, 3);
  EXPECT_EQ(again.Speed, 19200);
  // Transient reads the stored values but never writes, so this 4 does not persist.
  again.Port = 4;  // transient: never written
}

// COM stored as a string, or a negative Speed, is not used: each falls back to its default.
TEST_F(CPrinterTest, UnusableStoredValuesGiveTheDefaults) {
  auto key = TSettingsKey::Open(TSettingsRoot::Machine, TCPrinter::kSettingsKey, true);
  key->WriteString("COM", "2");
  key->WriteInteger("Speed", -1);
  TCPrinter printer(TCPrinter::TSettingsMode::Transient);
  EXPECT_EQ(printer.Port, 1);
  EXPECT_EQ(printer.Speed, 9600);
}

// A prompt is CR LF > or LF CR >, and the answer ends one byte after it; in the first case YZ
// stays unread. In "\r\n=>" the byte before > is '=', so it is no prompt.
TEST_F(CPrinterTest, AnswersEndOneCharacterAfterEitherPrompt) {
  struct Case {
    const char* name;
    std::string sent;
    std::string answer;
  } cases[] = {
      {"CR LF prompt", "FI\r\nline\r\n>XYZ", "FI\r\nline\r\n>X"},
      {"LF CR prompt", "FI\n\rline\n\r>XYZ", "FI\n\rline\n\r>X"},
      {"bare prompt is complete at once", "\r\n>XYZ", "\r\n>"},
      {"a prompt must start the window", "\r\n=>X\r\n>YZ", "\r\n=>X\r\n>Y"},
      {"prompt right after the first byte", "a\r\n>bc", "a\r\n>b"},
  };
  for (const Case& c : cases) {
    TPtyPeer peer(Reply(c.sent));
    TCPrinter printer(TCPrinter::TSettingsMode::Transient);
    Attach(peer, printer);
    // The end rule alone; whether the answer holds an echo is checked elsewhere.
    printer.SendCommand("FI", TCPrinter::kDefaultPrompt, 0, TAnswerCheck::None);
    EXPECT_EQ(printer.Answer, c.answer) << c.name;
    EXPECT_EQ(peer.Received(), "FI\r\n") << c.name;
  }
}

TEST_F(CPrinterTest, AnAnswerWithoutPromptEndsWhenTheLineGoesQuietAndIsAFailure) {
  TPtyPeer peer(Reply("X\r\nno prompt here"));
  TCPrinter printer(TCPrinter::TSettingsMode::Transient);
  Attach(peer, printer);
  // With an explicit Echo check a missing prompt does not raise; with the default arguments below
  // it raises ENoAnswer.
  printer.SendCommand("X", TCPrinter::kDefaultPrompt, 0, TAnswerCheck::Echo);
  EXPECT_EQ(printer.Answer, "X\r\nno prompt here");
  EXPECT_EQ(host_.log, (std::vector<std::string>{"Command>X", "Answer>X\r\nno prompt here"}));
  EXPECT_THROW(printer.SendCommand("X"), ENoAnswer);
}

// An empty command writes nothing and waits for what the peer sends on its own, 200 ms later.
TEST_F(CPrinterTest, AnEmptyCommandSendsNothingAndReadsWhatComesUnasked) {
  TPtyPeer peer;
  TCPrinter printer(TCPrinter::TSettingsMode::Transient);
  Attach(peer, printer);
  std::thread chatter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    peer.Send("hello\r\n>!");
  });
  printer.SendCommand("");
  chatter.join();
  EXPECT_EQ(printer.Answer, "hello\r\n>!");
  EXPECT_EQ(peer.Received(), "");
}

// Code page 1 turns 0xC0 and 0xFF into 0x80 and 0xBF on the line and turns them back in Answer.
// The log shows the command as the caller gave it and the answer as it arrived.
TEST_F(CPrinterTest, TextIsTranslatedOnTheLineAndLoggedRaw) {
  // The printer answers with its own code page: Windows 0xC0 travels as 0x80.
  TPtyPeer peer(Reply("A\x80\xBF\r\n>."));
  TCPrinter printer(TCPrinter::TSettingsMode::Transient);
  Attach(peer, printer);
  printer.SendCommand("A\xC0\xFF", TCPrinter::kDefaultPrompt, 1);
  EXPECT_EQ(peer.Received(), "A\x80\xBF\r\n");
  EXPECT_EQ(printer.Answer, "A\xC0\xFF\r\n>.");
  EXPECT_EQ(host_.log, (std::vector<std::string>{"Command>A\xC0\xFF", "Answer>A\x80\xBF\r\n>."}));
}

// Failing to open logs the command only, leaves Comm null and raises ECommError with the text
// "Error opening". Port 0 raises the same.
TEST_F(CPrinterTest, APortThatWillNotOpenLogsTheCommandOnlyAndRaises) {
  SetSerialDeviceOverride(2, Dir() + "/nothing-here");
  TCPrinter printer(TCPrinter::TSettingsMode::Transient);
  printer.Port = 2;
  EXPECT_THROW(
      {
        try {
          printer.SendCommand("FI");
        } catch (const ETessera& e) {
          EXPECT_STREQ(e.what(), "Error opening");
          throw;
        }
      },
      ECommError);
  EXPECT_EQ(host_.log, std::vector<std::string>{"Command>FI"});
  EXPECT_EQ(printer.Comm, nullptr);
  printer.Port = 0;
  EXPECT_THROW(printer.SendCommand("FI"), ECommError);
}

// Shown means sent to host_.errors, and only when the answer contains upper-case ERROR, even
// inside NOERRORS, while ShowErrors is on.
TEST_F(CPrinterTest, ErrorAnswersAreShownOnlyInUpperCaseAndWhileShowErrorsIsOn) {
  struct Case {
    std::string answer;
    bool show_errors;
    bool shown;
  } cases[] = {
      {"FK\r\nERROR\r\n>.", true, true},    {"FK\r\nerror\r\n>.", true, false},
      {"FK\r\nNOERRORS\r\n>.", true, true}, {"FK\r\nERROR\r\n>.", false, false},
      {"FK\r\nERR OR\r\n>.", true, false},
  };
  for (const Case& c : cases) {
    TPtyPeer peer(Reply(c.answer));
    TCPrinter printer(TCPrinter::TSettingsMode::Transient);
    Attach(peer, printer);
    host_.errors.clear();
    printer.SetShowErrors(c.show_errors);
    printer.SendCommand("FK");
    EXPECT_TRUE(host_.messages.empty());
    EXPECT_EQ(host_.errors,
              c.shown ? std::vector<std::string>{c.answer} : std::vector<std::string>{})
        << c.answer;
  }
}

// Port 0 makes SendCommand throw; the scope must still put ShowErrors back to true while
// unwinding.
TEST_F(CPrinterTest, TheShowErrorsScopeRestoresAfterAFailure) {
  TCPrinter printer(TCPrinter::TSettingsMode::Transient);
  printer.Port = 0;
  try {
    TShowErrorsScope quiet(printer, false);
    EXPECT_FALSE(printer.ShowErrors);
    printer.SendCommand("GK\"LOGO\"\r\n");
  } catch (const ETessera&) {
  }
  EXPECT_TRUE(printer.ShowErrors);
}

// Page 1 moves 0xC0 to 0xFF down by 0x40 towards the printer and 0x80 to 0xBF up by 0x40 back.
// Page 3 uses 0x60, wrapping past 0xFF: 0xA0 + 0x60 gives 0x00. Pages 0, 4 and -1 pass bytes
// through unchanged.
TEST_F(CPrinterTest, TranslateFollowsItsTable) {
  using D = TCodePageDirection;
  struct Case {
    int32_t page;
    D direction;
    std::string in, out;
  } cases[] = {
      {0, D::ToPrinter, "\xC0\xFF", "\xC0\xFF"},
      {4, D::ToPrinter, "\xC0\xFF", "\xC0\xFF"},
      {-1, D::FromPrinter, "\x80", "\x80"},
      {1, D::ToPrinter, "Az\xBF\xC0\xFF", "Az\xBF\x80\xBF"},
      {2, D::ToPrinter, "\xC0\xFF", "\x80\xBF"},
      {3, D::ToPrinter, "\xC0\xDF\xE0\xFF", "\x60\x7F\x80\x9F"},
      {1, D::FromPrinter, "\x7F\x80\xBF\xC0", "\x7F\xC0\xFF\xC0"},
      {2, D::FromPrinter, "\x80\xBF", "\xC0\xFF"},
      {3, D::FromPrinter, std::string("\x80\x9F\xA0\xBF", 4), std::string("\xE0\xFF\x00\x1F", 4)},
      {1, D::ToPrinter, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TCPrinter::Translate(c.in, c.page, c.direction), c.out) << c.page;
  }
  std::string ascii;
  for (int b = 0; b < 128; ++b) ascii += static_cast<char>(b);
  for (int page = 0; page <= 3; ++page) {
    EXPECT_EQ(TCPrinter::Translate(ascii, page, D::ToPrinter), ascii);
    EXPECT_EQ(TCPrinter::Translate(ascii, page, D::FromPrinter), ascii);
  }
}

// Code page 1 maps 0x80 and 0xA0 back to 0xC0 and 0xE0; Answer itself is left as it was.
TEST_F(CPrinterTest, GetAnswerTextAlwaysUsesCodePageOne) {
  TCPrinter printer(TCPrinter::TSettingsMode::Transient);
  printer.Answer = "\x80\xA0";
  EXPECT_EQ(printer.GetAnswerText(), "\xC0\xE0");  // code page 3 would give E0 00
  EXPECT_EQ(printer.Answer, "\x80\xA0");
}

// GetLine removes the text before the first CR LF together with that CR LF. A leading CR LF yields
// "" and removes nothing, and text with no CR LF after it ("rest") is never returned.
TEST_F(CPrinterTest, GetLineTakesLinesOffTheFront) {
  TCPrinter printer(TCPrinter::TSettingsMode::Transient);
  printer.Answer = "GI\r\n\r\n LOGO 12\r\nrest";
  EXPECT_EQ(printer.GetLine(), "GI");
  // A CR LF at the very start is no line: nothing is taken.
  EXPECT_EQ(printer.GetLine(), "");
  EXPECT_EQ(printer.Answer, "\r\n LOGO 12\r\nrest");
  printer.Answer = " LOGO 12\r\nrest";
  EXPECT_EQ(printer.GetLine(), " LOGO 12");
  EXPECT_EQ(printer.GetLine(), "");
  EXPECT_EQ(printer.Answer, "rest");
}

// The printer is sent "o", and the answer counts as zero only when the digit after "DIP switches:
// " is 0. A missing or empty report counts as not zero.
TEST_F(CPrinterTest, FirstDipSwitchIsReadFromTheSwitchReport) {
  struct Case {
    std::string report;
    bool zero;
  } cases[] = {
      {"o\r\nDIP switches: 01010101\r\n>.", true},
      {"o\r\nDIP switches: 10101010\r\n>.", false},
      {"o\r\nDIP switches: \r\n>.", false},
      {"o\r\nswitches: 0\r\n>.", false},
  };
  for (const Case& c : cases) {
    TPtyPeer peer(Reply(c.report));
    TCPrinter printer(TCPrinter::TSettingsMode::Transient);
    Attach(peer, printer);
    EXPECT_EQ(printer.FirstDipSwitchIsZero(), c.zero) << c.report;
    EXPECT_EQ(peer.Received(), "o\r\n");
  }
}

// The scripted port never falls silent, so only MaxAnswerTime or the size bound can stop the read.
// Comm must be released afterwards.
TEST_F(CPrinterTest, AnEndlessAnswerIsCutOffWithAClearFailure) {
  // Bytes keep coming, so no read ever times out: only the total time ends it.
  std::string sent;
  TCPrinter printer(TCPrinter::TSettingsMode::Transient);
  printer.PortFactory = [&sent]() -> std::unique_ptr<TCommPort> {
    return std::make_unique<testing::TScriptedPort>("FI\r\nxxxxxxxx", sent, nullptr, true);
  };
  printer.MaxAnswerTime = std::chrono::milliseconds(200);
  try {
    printer.SendCommand("FI");
    FAIL() << "an answer without end must fail";
  } catch (const ENoAnswer& e) {
    // Whichever bound comes first: the time, or the most a printer can hold.
    const std::string what = e.what();
    EXPECT_TRUE(what.find("kept sending") != std::string::npos ||
                what.find("more than 4 MiB") != std::string::npos)
        << what;
  }
  EXPECT_EQ(printer.Comm, nullptr);
}

// CPrinter() throws unless a TProgramPrinter is alive. Its destruction writes settings back, which
// is why the reread sees Port 2.
TEST_F(CPrinterTest, TheProgramWidePrinterExistsWhileItsOwnerLives) {
  EXPECT_FALSE(HasCPrinter());
  EXPECT_THROW(CPrinter(), ETessera);
  {
    TProgramPrinter program;
    ASSERT_TRUE(HasCPrinter());
    CPrinter().Port = 2;
  }
  EXPECT_FALSE(HasCPrinter());
  TCPrinter reread(TCPrinter::TSettingsMode::Transient);
  EXPECT_EQ(reread.Port, 2);
}

}  // namespace
}  // namespace tessera
