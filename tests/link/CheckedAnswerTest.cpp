// Every answer is checked: an exchange whose echo or prompt never comes is a failure, a
// listing needs its "Free:" line, nothing is deleted that the new object cannot replace,
// and a graphic is saved only when it is a whole two-colour picture.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../image/PcxFixture.h"
#include "link/CPrinter.h"
#include "link/GraphicTransfer.h"
#include "link/Inventory.h"
#include "link/LinkFixture.h"
#include "link/ScriptedPort.h"
#include "platform/Stream.h"
#include "support/TestFiles.h"

namespace tessera {
namespace {

using testing::Script;
using testing::TScriptedPort;

class CheckedAnswerTest : public testing::LinkTest {
 protected:
  TCPrinter printer_{TCPrinter::TSettingsMode::Transient};
  std::string sent_;
};

TEST_F(CheckedAnswerTest, AnAnswerWithoutItsEchoOrPromptIsAFailure) {
  const struct {
    const char* name;
    std::string answer;
    const char* why;  // nullptr: answered
  } cases[] = {
      {"silent", "", "nothing came back"},
      {"echo only", "FK\"A\"\r\n\r\n", "did not come back to its prompt"},
      {"garbage", "\x93\x11zq\xff\r\n>x", "not the echo"},
      {"prompt without echo", "\r\n>\r", "not the echo"},
      {"echo after the prompt", "\r\n>FK\"A\"", "not the echo"},
      {"answered", "FK\"A\"\r\n\r\n>\r\n\r\n>", nullptr},
      {"refused is an answer", "FK\"A\"\r\nERROR: no form A\r\n>\r\n\r\n>", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Script(printer_, {c.answer}, sent_);
    if (c.why == nullptr) {
      EXPECT_NO_THROW(printer_.SendCommand("FK\"A\"\r\n"));
      continue;
    }
    try {
      printer_.SendCommand("FK\"A\"\r\n");
      ADD_FAILURE() << "no failure";
    } catch (const ENoAnswer& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("The printer did not answer \"FK\"A\"\""), std::string::npos) << what;
      EXPECT_NE(what.find(c.why), std::string::npos) << what;
    }
  }
}

TEST_F(CheckedAnswerTest, TheRestOfTheLineIsDrainedBeforeTheNextExchange) {
  Script(printer_, {"FK\"A\"\r\n\r\n>\r\n\r\n>"}, sent_);
  printer_.SendCommand("FK\"A\"\r\n");
  // The answer still ends one character after the prompt; the rest is read, logged and
  // dropped instead of waiting on the line for the next exchange.
  EXPECT_EQ(printer_.Answer, "FK\"A\"\r\n\r\n>\r");
  EXPECT_EQ(host_.log, (std::vector<std::string>{"Command>FK\"A\"\r\n", "Answer>FK\"A\"\r\n\r\n>\r",
                                                 "Answer>\n\r\n>"}));
}

TEST_F(CheckedAnswerTest, APromptWithNothingAfterItWaitsOnlyTheGrace) {
  std::vector<int> timeouts;
  printer_.PortFactory = [&]() -> std::unique_ptr<TCommPort> {
    return std::make_unique<TScriptedPort>("FI\r\nForms\r\n>", sent_, &timeouts);
  };
  printer_.SendCommand("FI");
  EXPECT_EQ(printer_.Answer, "FI\r\nForms\r\n>");
  ASSERT_GE(timeouts.size(), 2u);
  // Every byte up to the prompt may take the whole quiet time; the one after the prompt
  // only the grace, and the drain its quiet window.
  EXPECT_EQ(timeouts.front(), TCommPort::kReadTimeoutMs);
  const size_t after_prompt = std::string("FI\r\nForms\r\n>").size();
  ASSERT_GT(timeouts.size(), after_prompt);
  EXPECT_EQ(timeouts[after_prompt], printer_.PromptGraceMs());
  EXPECT_LT(printer_.PromptGraceMs(), TCommPort::kReadTimeoutMs / 10);
  EXPECT_EQ(timeouts.back(), printer_.DrainQuietMs());
}

TEST_F(CheckedAnswerTest, GracesFollowTheLineSpeedAboveTheirFloors) {
  printer_.Speed = 115200;  // 0.09 ms a character: the floor holds
  EXPECT_EQ(printer_.PromptGraceMs(), TCPrinter::kMinPromptGraceMs);
  EXPECT_EQ(printer_.DrainQuietMs(), TCPrinter::kMinDrainQuietMs);
  printer_.Speed = 1200;  // 8.3 ms a character
  EXPECT_GT(printer_.PromptGraceMs(), 4 * 8);
  EXPECT_GT(printer_.DrainQuietMs(), 8 * 8);
}

TEST_F(CheckedAnswerTest, AnUploadStopsAtTheFirstLineThePrinterDidNotTake) {
  // Each line of an upload answers on the same port; the second is never echoed.
  Script(printer_, {"N\r\n\r\n>A1\r\n>"}, sent_);
  try {
    printer_.UploadForm({"N", "A10,10,0,1,1,1,N,\"x\"", "P"}, 0, kNoPanel);
    FAIL() << "no failure";
  } catch (const ENoAnswer& e) {
    EXPECT_NE(std::string(e.what()).find("A10,10"), std::string::npos) << e.what();
  }
  EXPECT_EQ(sent_, "N\r\nA10,10,0,1,1,1,N,\"x\"\r\n");  // "P" never went out
}

TEST_F(CheckedAnswerTest, AListingNeedsItsFreeLine) {
  const std::string graphics = "GI\r\nGraphics\r\n LOGO                 3\r\nFree: 90\r\n>";
  Script(printer_, {"\r\n>", "\r\n>", graphics, "FI\r\nForms\r\n SHIP                 2\r\n\r\n>"},
         sent_);
  const TPrinterInventory cut = ReadPrinterInventory(printer_);
  EXPECT_FALSE(cut.Ok);
  EXPECT_NE(cut.Failure.find("Free:"), std::string::npos) << cut.Failure;

  Script(printer_, {"\r\n>", "\r\n>", graphics, "FI\r\nForms\r\n SHIP        2\r\nFree: 90\r\n>"},
         sent_);
  const TPrinterInventory whole = ReadPrinterInventory(printer_);
  EXPECT_TRUE(whole.Ok) << whole.Failure;
  EXPECT_EQ(whole.FreeSpace, ": 90");
}

TEST_F(CheckedAnswerTest, NamesAreCheckedBeforeAnythingIsSent) {
  const struct {
    std::string name;
    const char* problem;  // nullptr: accepted
  } cases[] = {
      {"LOGO", nullptr},        {"12345678", nullptr},
      {"", "needs a name"},     {"SHIPPING_LABEL", "at most 8"},
      {"A\"B", "double quote"}, {std::string("A\x01", 2), "control character"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.problem == nullptr) {
      EXPECT_NO_THROW(CheckStoredName(c.name, "graphic", "The graphic needs a name."));
      continue;
    }
    sent_.clear();
    Script(printer_, {}, sent_);
    try {
      UploadGraphic(printer_, c.name, "bytes", kNoPanel);
      ADD_FAILURE() << "accepted";
    } catch (const ETessera& e) {
      EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << e.what();
    }
    EXPECT_EQ(sent_, "");
  }
}

TEST_F(CheckedAnswerTest, AGraphicThatCannotFitIsRefusedBeforeTheOldOneIsDeleted) {
  // 3 blocks free and the old LOGO holds 2: a picture of 6 blocks does not fit.
  const std::string listing = "GI\r\nGraphics\r\n LOGO                 2\r\nFree: 3\r\n>";
  Script(printer_, {listing}, sent_);
  try {
    UploadGraphic(printer_, "LOGO", std::string(6 * kPrinterBlockBytes, 'p'), kNoPanel);
    FAIL() << "accepted";
  } catch (const ETessera& e) {
    EXPECT_NE(std::string(e.what()).find("needs 6 block(s)"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("room for 5"), std::string::npos) << e.what();
  }
  EXPECT_EQ(sent_, "GI\r\n\r\n");  // listed, nothing deleted

  // Five blocks do fit once the old copy goes.
  sent_.clear();
  const std::string picture(5 * kPrinterBlockBytes, 'p');
  Script(printer_, {listing, "GK\"LOGO\"\r\n\r\n>\r\n\r\n>", "GM\"LOGO\",1280\r\n\r\n>"}, sent_);
  UploadGraphic(printer_, "LOGO", picture, kNoPanel);
  EXPECT_EQ(sent_, "GI\r\n\r\nGK\"LOGO\"\r\n\r\nGM\"LOGO\",1280\r\n" + picture);
}

TEST_F(CheckedAnswerTest, ARefusedGraphicIsAFailure) {
  Script(printer_,
         {"GI\r\nGraphics\r\nFree: 300\r\n>", "GK\"LOGO\"\r\nERROR: no graphic\r\n>",
          "GM\"LOGO\",3\r\nERROR: the graphic does not fit\r\n>"},
         sent_);
  try {
    UploadGraphic(printer_, "LOGO", "abc", kNoPanel);
    FAIL() << "a refused graphic reported as stored";
  } catch (const ETessera& e) {
    EXPECT_NE(std::string(e.what()).find("refused the graphic \"LOGO\""), std::string::npos)
        << e.what();
  }
  EXPECT_TRUE(host_.errors.empty());  // one message: the caller's, not a box as well
}

TEST_F(CheckedAnswerTest, AGraphicIsSavedOnlyWhenItIsAWholeTwoColourPicture) {
  const std::string path = Dir() + "/LOGO.PCX";
  WriteFileAtomically(path, "the user's old file");
  const std::string picture = testing::OneBitPcx(testing::NoisePicture(24, 8, 7));
  const std::string echo = "GI\"LOGO\"\r\n\r";
  const struct {
    const char* name;
    std::string data;
    const char* problem;  // nullptr: saved
  } cases[] = {
      {"not a picture", "ERROR-ish noise that is no PCX", "no complete PCX picture"},
      {"cut short", picture.substr(0, picture.size() / 2), "no complete PCX picture"},
      {"whole", picture, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Script(printer_, {echo + c.data}, sent_);
    if (c.problem == nullptr) {
      SaveGraphic(printer_, "LOGO", path, 1);
      EXPECT_EQ(testing::ReadFile(path), picture);
      continue;
    }
    try {
      SaveGraphic(printer_, "LOGO", path, 1);
      ADD_FAILURE() << "saved";
    } catch (const ETessera& e) {
      EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << e.what();
    }
    EXPECT_EQ(testing::ReadFile(path), "the user's old file");
  }
}

TEST_F(CheckedAnswerTest, AnImportThatIsNotTheEchoStopsAtOnceAndSavesNothing) {
  const std::string path = Dir() + "/LOGO.PCX";
  Script(printer_, {"GI\"LOGO\"\r\nERROR: no graphic LOGO\r\n>"}, sent_);
  try {
    SaveGraphic(printer_, "LOGO", path, 1);
    FAIL() << "saved";
  } catch (const ETessera& e) {
    EXPECT_NE(std::string(e.what()).find("ERROR: no graphic LOGO"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(CheckedAnswerTest, ATransferStopsAtAProgressPointWhenTheUserCancels) {
  host_.cancel_after_events = 2;
  Script(printer_, {"N\r\n\r\n>A\r\n\r\n>B\r\n\r\n>C\r\n\r\n>"}, sent_);
  // Asked after the second progress text: the second line never goes out.
  EXPECT_THROW(printer_.UploadForm({"N", "A", "B", "C"}, 0, 1), ECancelled);
  EXPECT_EQ(sent_, "N\r\n");
}

}  // namespace
}  // namespace tessera
