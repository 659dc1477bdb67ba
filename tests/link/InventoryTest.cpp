/*
 * Checks how printer listings become an inventory. One test covers the column grammar of a single
 * entry line. Others run whole exchanges against a pty peer that answers "GI" and "FI": graphics
 * are read first, then forms and the "Free" line. A malformed size stops the parse and keeps the
 * entries read before it. A missing or non-echoing printer gives a failure rather than an empty
 * inventory. A last test checks that the serial probe reports the first port and speed that
 * answer, and leaves no machine settings key behind.
 */
#include "link/Inventory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "link/CPrinter.h"
#include "link/LinkFixture.h"
#include "link/Probe.h"
#include "platform/Errors.h"
#include "platform/SettingsStore.h"
#include "support/PtyPeer.h"

namespace tessera {
namespace {

using testing::LineResponder;
using testing::TPtyPeer;

class InventoryTest : public testing::LinkTest {};

// The size is read from column 10 onward, which is why the failure text in a later test is ' x1',
// with its leading space; the name may run to nine characters, and a tab and control characters
// around it are dropped.
TEST_F(InventoryTest, EntryLinesFollowTheColumnGrammar) {
  struct Case {
    std::string line;
    bool entry;
    std::string name;
    int32_t size;
  } cases[] = {
      {" LOGO      12", true, "LOGO", 12},
      {" LOGO     "
       "            4096",
       true, "LOGO", 4096},  // the listing's own layout
      {" \tA\x01       7", true, "A", 7},
      {" ABCDEFGHI 3", true, "ABCDEFGHI", 3},
      {"Free: 100", false, "", 0},
      {"", false, "", 0},
      {">", false, "", 0},
  };
  for (const Case& c : cases) {
    std::string name;
    int32_t size = -1;
    EXPECT_EQ(ParseInventoryEntry(c.line, name, size), c.entry) << c.line;
    if (!c.entry) continue;
    EXPECT_EQ(name, c.name) << c.line;
    EXPECT_EQ(size, c.size) << c.line;
  }
  // Each of these throws instead of returning false: letters in the size, no size, words after it,
  // a blank size, or the size shifted four columns past the listing's own layout.
  for (const char* malformed : {" LOGO      ab", " LOGO", " LOGO      12 blocks", " LOGO      ",
                                " LOGO     "
                                "                12"}) {
    std::string name;
    int32_t size;
    EXPECT_THROW(ParseInventoryEntry(malformed, name, size), EConvertError) << malformed;
  }
}

// A printer whose listings are given; it answers empty lines with the bare prompt.
TPtyPeer::TResponder Lister(std::string graphics, std::string forms) {
  // Each received line is answered by heading plus listing for GI and FI, and with nothing for any
  // other line.
  return LineResponder([=](const std::string& line) {
    if (line == "GI") return "Graphics\r\n" + graphics;
    if (line == "FI") return "Forms\r\n" + forms;
    return std::string();
  });
}

TEST_F(InventoryTest, ListsGraphicsThenFormsAndTheFreeSpace) {
  TPtyPeer peer(Lister(" LOGO      3\r\n ARROW     5", " SHELF     2\r\nFree: 1180"));
  TCPrinter printer(TCPrinter::TSettingsMode::Transient);
  printer.DevicePath = peer.DevicePath();
  const TPrinterInventory inventory = ReadPrinterInventory(printer);
  ASSERT_TRUE(inventory.Ok) << inventory.Failure;
  ASSERT_EQ(inventory.Graphics.size(), 2u);
  EXPECT_EQ(inventory.Graphics[0].Name, "LOGO");
  EXPECT_EQ(inventory.Graphics[0].Size, 3);
  EXPECT_EQ(inventory.Graphics[1].Name, "ARROW");
  EXPECT_EQ(inventory.Graphics[1].Kind, TPrinterFileInfo::kGraphic);
  ASSERT_EQ(inventory.Forms.size(), 1u);
  EXPECT_EQ(inventory.Forms[0].Name, "SHELF");
  EXPECT_EQ(inventory.Forms[0].Kind, TPrinterFileInfo::kForm);
  EXPECT_EQ(inventory.FreeSpace, ": 1180");
  // The exact bytes sent: four bare line ends come first, and each listing command is followed by
  // an empty line.
  EXPECT_EQ(peer.Received(), "\r\n\r\n\r\n\r\nGI\r\n\r\nFI\r\n\r\n");
}

TEST_F(InventoryTest, AMalformedSizeEndsTheListingAndKeepsWhatCameBefore) {
  TPtyPeer peer(Lister(" LOGO      3\r\n BAD       x1\r\n ARROW     5", "Free: 1"));
  TCPrinter printer(TCPrinter::TSettingsMode::Transient);
  printer.DevicePath = peer.DevicePath();
  const TPrinterInventory inventory = ReadPrinterInventory(printer);
  EXPECT_FALSE(inventory.Ok);
  // Parsing stops at BAD, so ARROW after it is dropped and no forms are read.
  EXPECT_EQ(inventory.Failure, "' x1' is not a valid integer value");
  ASSERT_EQ(inventory.Graphics.size(), 1u);
  EXPECT_EQ(inventory.Graphics[0].Name, "LOGO");
  EXPECT_TRUE(inventory.Forms.empty());
}

TEST_F(InventoryTest, NoPrinterIsAFailureNotAnEmptyPrinter) {
  {
    TCPrinter printer(TCPrinter::TSettingsMode::Transient);
    printer.DevicePath = Dir() + "/nothing";
    const TPrinterInventory inventory = ReadPrinterInventory(printer);
    EXPECT_FALSE(inventory.Ok);
    // The device once, with the reason, so the user knows which port to check.
    EXPECT_EQ(inventory.Failure,
              "Error opening: " + printer.DevicePath + ": " + std::strerror(ENOENT));
  }
  // Something answers with prompts but never echoes the listing commands.
  TPtyPeer peer([](std::string& pending) {
    pending.clear();
    return std::string("\r\n>\r");
  });
  TCPrinter printer(TCPrinter::TSettingsMode::Transient);
  printer.DevicePath = peer.DevicePath();
  const TPrinterInventory inventory = ReadPrinterInventory(printer);
  EXPECT_FALSE(inventory.Ok);
  EXPECT_TRUE(inventory.Graphics.empty());
}

TEST_F(InventoryTest, TheListingFindsFreeSpaceAfterABlankLine) {
  TPtyPeer peer(Lister("", " SHELF     2\r\n\r\nFree: 77"));
  TCPrinter printer(TCPrinter::TSettingsMode::Transient);
  printer.DevicePath = peer.DevicePath();
  const TPrinterInventory inventory = ReadPrinterInventory(printer);
  ASSERT_TRUE(inventory.Ok) << inventory.Failure;
  EXPECT_EQ(inventory.Forms.size(), 1u);
  EXPECT_EQ(inventory.FreeSpace, ": 77");
}

TEST_F(InventoryTest, AProbeReportsAPrinterAtTheLowestSpeedItAnswers) {
  TPtyPeer peer(LineResponder([](const std::string& line) {
    // Only "O" gets a reply; every other line gets just the prompt.
    return line == "O" ? std::string("RK31 test") : std::string();
  }));
  SetSerialDeviceOverride(1, peer.DevicePath());
  std::vector<std::string> texts;
  const TProbeResult result = AutoProbe([&](const std::string& t) { texts.push_back(t); });
  EXPECT_TRUE(result.Found);
  EXPECT_EQ(result.Port, 1);
  // The probe stops at the first speed that answers, and the progress texts show it tried only
  // 2400 on COM1.
  EXPECT_EQ(result.Speed, 2400);
  EXPECT_EQ(texts, (std::vector<std::string>{"Probe COM1 at 2400",
                                             "Device found at COM1 at 2400O\r\nRK31 test\r\n>\r"}));
  EXPECT_EQ(host_.log.front(), "Command>FI");
  // The probe writes no key under the machine settings root.
  EXPECT_FALSE(TSettingsKey::Exists(TSettingsRoot::Machine, TCPrinter::kSettingsKey));
}

}  // namespace
}  // namespace tessera
