// The printer link against the virtual printer, over a real kernel pseudo-terminal.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../image/PcxFixture.h"
#include "emulator/VirtualPrinter.h"
#include "link/CPrinter.h"
#include "link/GraphicTransfer.h"
#include "link/Inventory.h"
#include "link/LinkFixture.h"
#include "link/Probe.h"
#include "platform/Convert.h"
#include "platform/SettingsStore.h"
#include "support/TestFiles.h"

namespace tessera {
namespace {

namespace fs = std::filesystem;

// Unlike the other transfer test's pattern, the shift comes every 251 bytes: at i = 251 the byte
// is 3264 & 0xFF = 192.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 13 + i / 251) & 0xFF);
  return bytes;
}

using testing::ReadFile;

// Runs an action when a status text starting with `prefix` is shown.
class TStatusTrigger : public testing::TRecordingHost {
 public:
  TStatusTrigger(std::string prefix, std::function<void()> action)
      : prefix_(std::move(prefix)), action_(std::move(action)) {}
  // Records the status first, then runs the action at most once. std::exchange empties action_
  // before the call, so later matching texts, including any the action itself causes, do nothing.
  void SetStatus(int panel, const std::string& text) override {
    TRecordingHost::SetStatus(panel, text);
    if (action_ && text.rfind(prefix_, 0) == 0) std::exchange(action_, nullptr)();
  }

 private:
  std::string prefix_;
  std::function<void()> action_;
};

class VirtualPrinterLinkTest : public testing::LinkTest {
 protected:
  // Port numbers 1 to 4 map to paths in the test folder; only port 2 leads to the virtual
  // printer's link, and the other paths do not exist.
  void SetUp() override {
    LinkTest::SetUp();
    link_ = Dir() + "/printer";
    // COM2 is the printer; the other probed ports lead nowhere.
    SetSerialDeviceOverride(1, Dir() + "/absent1");
    SetSerialDeviceOverride(2, link_);
    SetSerialDeviceOverride(3, Dir() + "/absent3");
    SetSerialDeviceOverride(4, Dir() + "/absent4");
  }
  void TearDown() override {
    // The virtual printer is destroyed before the base fixture's teardown runs.
    printer_.reset();
    LinkTest::TearDown();
  }

  // The returned reference is owned by printer_. A second call replaces, and so destroys, the
  // previous printer.
  TVirtualPrinter& StartPrinter(const std::string& dip = "00000000") {
    TVirtualPrinterOptions options;
    options.link_path = link_;
    options.store_dir = Dir() + "/store";
    options.dip = dip;
    printer_ = std::make_unique<TVirtualPrinter>(options);
    printer_->Start();
    return *printer_;
  }

  // Port 2 reaches link_ through the override set up in SetUp.
  static std::unique_ptr<TCPrinter> Link() {
    auto link = std::make_unique<TCPrinter>(TCPrinter::TSettingsMode::Transient);
    link->Port = 2;
    link->Speed = 9600;
    return link;
  }

  std::string link_;
  std::unique_ptr<TVirtualPrinter> printer_;
};

TEST_F(VirtualPrinterLinkTest, OpeningMissingBusyAndPresentDevices) {
  StartPrinter();
  // "busy" names the same device as "present" by its path, so it finds it held.
  TCommPort missing(1, 9600), present(2, 9600), busy(link_, 9600);
  EXPECT_THROW(missing.Open(), ECommError);
  present.Open();
  EXPECT_TRUE(present.IsOpen());
  try {
    busy.Open();
    FAIL() << "a held port must not open twice";
  } catch (const ECommError& e) {
    EXPECT_STREQ(e.what(), "Error opening");
  }
  // A quiet line gives "D" (the printer says nothing unasked).
  try {
    present.ReadByte();
    FAIL();
  } catch (const ECommError& e) {
    // The quiet line is reported through ECommError's QuietLine flag rather than by a separate
    // exception type.
    EXPECT_TRUE(e.QuietLine());
  }
}

TEST_F(VirtualPrinterLinkTest, AnswersEndOneCharacterAfterThePromptOrAtTheQuietLine) {
  StartPrinter();
  auto link = Link();
  // A second line end makes the printer echo once more: that is the character after.
  link->SendCommand("GI\r\n");
  // Both answers start with the command's echo.
  EXPECT_EQ(link->Answer.rfind("GI\r\n", 0), 0u) << link->Answer;
  EXPECT_EQ(link->Answer.substr(link->Answer.size() - 4), "\r\n>\r");
  // Nothing follows this prompt: the read time-out ends the answer.
  link->SendCommand("FI");
  EXPECT_EQ(link->Answer.rfind("FI\r\n", 0), 0u) << link->Answer;
  EXPECT_EQ(link->Answer.substr(link->Answer.size() - 3), "\r\n>");
  // An empty command sends nothing, so nothing comes back: that is no answer.
  EXPECT_THROW(link->SendCommand(""), ENoAnswer);
  EXPECT_EQ(link->Answer, "");
  // The empty answer is still logged.
  EXPECT_EQ(host_.log.back(), "Answer>");
}

TEST_F(VirtualPrinterLinkTest, ErrorAnswersAreShownOnlyWithShowErrorsOn) {
  StartPrinter();
  auto link = Link();
  // With ShowErrors on by default, an error answer reaches the host.
  link->SendCommand("FK\"NOPE\"\r\n");
  ASSERT_EQ(host_.errors.size(), 1u);
  EXPECT_NE(host_.errors[0].find("ERROR"), std::string::npos);
  {
    // The scope turns error display off and restores it when it ends.
    TShowErrorsScope quiet(*link, false);
    link->SendCommand("GK\"NOPE\"\r\n");
    EXPECT_NE(link->Answer.find("ERROR"), std::string::npos);
  }
  EXPECT_EQ(host_.errors.size(), 1u);
  EXPECT_TRUE(link->ShowErrors);
}

TEST_F(VirtualPrinterLinkTest, TheFirstDipSwitchIsReadBothWays) {
  // A fresh link is made for each printer. Stop comes before the second StartPrinter, which
  // replaces the first printer.
  StartPrinter("01111111");
  EXPECT_TRUE(Link()->FirstDipSwitchIsZero());
  printer_->Stop();
  StartPrinter("10000000");
  EXPECT_FALSE(Link()->FirstDipSwitchIsZero());
}

TEST_F(VirtualPrinterLinkTest, StoresFormsAndGraphicsAndListsThem) {
  StartPrinter();
  auto link = Link();
  // A 2,500-byte block: the store command and 2,485 picture bytes.
  const std::string logo = Pattern(2485);
  // The 15-byte header GM"LOGO",2485 with its line end, plus 2,485 picture bytes, gives the 2,500
  // bytes.
  UploadGraphic(*link, "LOGO", logo, 1);
  EXPECT_EQ(host_.status, (std::vector<std::string>{"1:Uploaded 0 bytes", "1:Uploaded 1024 bytes",
                                                    "1:Uploaded 2048 bytes"}));
  EXPECT_NE(std::find(host_.log.begin(), host_.log.end(), "Writing data block (2500 bytes) ..."),
            host_.log.end());
  // No status texts are shown for kNoPanel.
  UploadGraphic(*link, "ARROW", Pattern(300), kNoPanel);
  EXPECT_TRUE(host_.errors.empty()) << host_.errors.front();

  // Cleared so that only the form upload's texts are compared.
  host_.status.clear();
  link->UploadForm({"FS\"SHELF\"", "D8", "A10,10,0,1,1,1,N,\"SHELF\"", "FE"}, 0, 1);
  EXPECT_EQ(host_.status,
            (std::vector<std::string>{"1:Please wait, while uploading form 0.00 % ...",
                                      "1:Please wait, while uploading form 25.00 % ...",
                                      "1:Please wait, while uploading form 50.00 % ...",
                                      "1:Please wait, while uploading form 75.00 % ..."}));
  EXPECT_TRUE(host_.errors.empty()) << host_.errors.front();

  // The sizes read back are the printer's own units: the 2,485-byte and 300-byte pictures count 10
  // and 2. FreeSpace has one leading character before its number.
  const TPrinterInventory inventory = ReadPrinterInventory(*link);
  ASSERT_TRUE(inventory.Ok) << inventory.Failure;
  std::vector<std::pair<std::string, int32_t>> graphics, forms;
  for (const auto& g : inventory.Graphics) {
    EXPECT_EQ(g.Kind, TPrinterFileInfo::kGraphic);
    graphics.emplace_back(g.Name, g.Size);
  }
  for (const auto& f : inventory.Forms) {
    EXPECT_EQ(f.Kind, TPrinterFileInfo::kForm);
    forms.emplace_back(f.Name, f.Size);
  }
  EXPECT_EQ(graphics.size(), 2u);
  EXPECT_NE(std::find(graphics.begin(), graphics.end(), std::make_pair(std::string("LOGO"), 10)),
            graphics.end());
  EXPECT_NE(std::find(graphics.begin(), graphics.end(), std::make_pair(std::string("ARROW"), 2)),
            graphics.end());
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0].first, "SHELF");
  EXPECT_GE(forms[0].second, 1);
  int32_t free = 0;
  ASSERT_TRUE(TryStrToInt(inventory.FreeSpace.substr(1), free)) << inventory.FreeSpace;
  // Free space is 4096 less the sizes of both graphics and the form.
  EXPECT_EQ(free, 4096 - 10 - 2 - forms[0].second);
}

TEST_F(VirtualPrinterLinkTest, ImportSavesAStoredGraphicByteForByte) {
  StartPrinter();
  auto link = Link();
  // Between 2,048 and 3,072 bytes, so exactly two progress texts.
  const std::string picture = testing::OneBitPcx(testing::NoisePicture(160, 100, 3));
  ASSERT_GE(picture.size(), 2048u);
  ASSERT_LT(picture.size(), 3072u);
  UploadGraphic(*link, "PIC", picture, kNoPanel);
  host_.status.clear();
  const std::string target = Dir() + "/PIC.PCX";
  SaveGraphic(*link, "PIC", target, 1);
  EXPECT_EQ(ReadFile(target), picture);
  EXPECT_EQ(host_.status, (std::vector<std::string>{
                              "1:Initalizing Import ...", "1:Received 1024 bytes (4 blocks)",
                              "1:Received 2048 bytes (8 blocks)", "1:Import complete."}));
  // A graphic the printer does not have: the answer is no picture, and nothing is saved.
  EXPECT_THROW(SaveGraphic(*link, "NONE", Dir() + "/NONE.PCX", 1), ETessera);
  EXPECT_FALSE(fs::exists(Dir() + "/NONE.PCX"));
}

TEST_F(VirtualPrinterLinkTest, PullingThePlugMidUploadFailsWithoutHanging) {
  StartPrinter();
  auto link = Link();
  // When progress reaches 4096 bytes the virtual printer stops, partway through 200,000 bytes. The
  // upload must fail within 20 s with error display back on and the port dropped.
  TStatusTrigger host("Uploaded 4096", [&] { printer_->Stop(); });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(UploadGraphic(*link, "BIG", Pattern(200000), 1), ECommError);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_TRUE(link->ShowErrors);
  EXPECT_EQ(link->Comm, nullptr);
}

TEST_F(VirtualPrinterLinkTest, PullingThePlugMidImportKeepsTheOldFile) {
  StartPrinter();
  auto link = Link();
  UploadGraphic(*link, "PIC", Pattern(6000), kNoPanel);
  const std::string target = Dir() + "/PIC.PCX";
  std::ofstream(target) << "the user's old picture";
  // The stop comes after 2,048 of the 6,000 bytes have been received.
  TStatusTrigger host("Received 2048", [&] { printer_->Stop(); });
  EXPECT_THROW(SaveGraphic(*link, "PIC", target, 1), ETessera);
  EXPECT_EQ(ReadFile(target), "the user's old picture");
  // No file named after the target with an added suffix may remain.
  for (const auto& entry : fs::directory_iterator(Dir())) {
    EXPECT_EQ(entry.path().filename().string().find("PIC.PCX."), std::string::npos)
        << "left behind: " << entry.path();
  }
}

TEST_F(VirtualPrinterLinkTest, ProbeFindsThePrinterAndLeavesTheSavedSettingsAlone) {
  {
    // Saved machine settings that the probe must leave untouched.
    auto key = TSettingsKey::Open(TSettingsRoot::Machine, TCPrinter::kSettingsKey, true);
    key->WriteInteger("COM", 3);
    key->WriteInteger("Speed", 4800);
  }
  StartPrinter();
  std::vector<std::string> texts;
  // The probe tries each port at 2400, 4800, 9600 and 19200 and stops at the first answer. Port 1
  // fails all four speeds; port 2 answers at 9600, and its identity follows the found text
  // directly.
  const TProbeResult found = AutoProbe([&](const std::string& t) { texts.push_back(t); });
  ASSERT_TRUE(found.Found);
  EXPECT_EQ(found.Port, 2);
  EXPECT_EQ(found.Speed, 9600);
  const std::vector<std::string> expected = {
      "Probe COM1 at 2400", "Probe COM1 at 4800",
      "Probe COM1 at 9600", "Probe COM1 at 19200",
      "Probe COM2 at 2400", "Probe COM2 at 4800",
      "Probe COM2 at 9600", "Device found at COM2 at 9600" + found.Identity};
  EXPECT_EQ(texts, expected);
  EXPECT_NE(found.Identity.find("NORVIK RK31 virtual printer"), std::string::npos);
  // One process-events call per probe attempt: seven here.
  EXPECT_EQ(host_.process_events, 7);

  printer_->Stop();
  texts.clear();
  EXPECT_FALSE(AutoProbe([&](const std::string& t) { texts.push_back(t); }).Found);
  // With nothing answering, all four ports are tried at four speeds, giving 16 probe texts and the
  // final "not found" text.
  ASSERT_EQ(texts.size(), 17u);
  EXPECT_EQ(texts.back(), "Device not found !");

  TCPrinter saved(TCPrinter::TSettingsMode::Transient);
  // A new link reads the saved settings, still COM3 at 4800.
  EXPECT_EQ(saved.Port, 3);
  EXPECT_EQ(saved.Speed, 4800);
}

}  // namespace
}  // namespace tessera
