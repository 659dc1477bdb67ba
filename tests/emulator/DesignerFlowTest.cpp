// The designer's own printer commands, through the real serial layer, against the
// virtual printer: what the user does is what comes out as labels.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "commands/PrinterCommands.h"
#include "editor/PageEditor.h"
#include "emulator/VirtualPrinter.h"
#include "link/CPrinter.h"
#include "platform/PngFile.h"
#include "platform/SerialDevice.h"
#include "platform/Stream.h"
#include "support/RecordingHost.h"
#include "support/TestFiles.h"

namespace tessera {
namespace {

namespace fs = std::filesystem;

const char kTemplate[] =
    "FS\"SHIP\"\r\n"
    "V00,06,R0,\"Order\"\r\n"
    "C00,03,R0,+1,\"Parcel\"\r\n"
    "D9\r\nI1\r\nZT\r\nQ240,24\r\nR0,0\r\n"
    "A16,16,0,2,1,1,N,\"Order \"V00\"\"\r\n"
    "A16,48,0,2,1,1,N,\"Parcel \"C00\"\"\r\n"
    "X8,8,2,370,200\r\n"
    "FE\r\n";

class DesignerFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::TestFolderPath("tessera-flow");
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // A private settings store maps COM1 to the printer.
    const char* old = std::getenv("TESSERA_CONFIG_DIR");
    if (old) old_config_ = old;
    ::setenv("TESSERA_CONFIG_DIR", (dir_ / "config").c_str(), 1);
    SetSerialDeviceOverride(1, (dir_ / "printer").string());

    TVirtualPrinterOptions options;
    options.link_path = (dir_ / "printer").string();
    options.store_dir = (dir_ / "store").string();
    options.output_dir = (dir_ / "labels").string();
    // The printer's default switches, as the README starts it: the label length goes out
    // as the template says.
    printer_ = std::make_unique<TVirtualPrinter>(options);
    printer_->Start();

    link_ = std::make_unique<TCPrinter>(TCPrinter::TSettingsMode::Transient);
    link_->Port = 1;
    link_->Speed = 9600;
    TMemoryStream stream{std::string(kTemplate)};
    editor_.LoadFromStream(stream);
  }
  void TearDown() override {
    link_.reset();
    printer_.reset();
    if (old_config_) {
      ::setenv("TESSERA_CONFIG_DIR", old_config_->c_str(), 1);
    } else {
      ::unsetenv("TESSERA_CONFIG_DIR");
    }
    fs::remove_all(dir_);
  }

  testing::TRecordingHost host_;
  fs::path dir_;
  std::optional<std::string> old_config_;
  std::unique_ptr<TVirtualPrinter> printer_;
  std::unique_ptr<TCPrinter> link_;
  TPageEditor editor_;
};

// One test on purpose: every upload line ends through the one-second quiet line.
TEST_F(DesignerFlowTest, PrintedStoredAndLoadedTemplatesAgree) {
  std::vector<std::string> prompts;
  auto values = [&](const std::string& prompt) -> std::optional<std::string> {
    prompts.push_back(prompt);
    return prompt.find("Order") != std::string::npos ? "4711" : "41";
  };
  auto sets = [] { return std::optional<TPrintCounts>(TPrintCounts{3, 2}); };
  ASSERT_EQ(PrintTemplate(*link_, editor_.Template, nullptr, sets, values), TPrintOutcome::Printed);
  ASSERT_EQ(prompts.size(), 2u);
  EXPECT_NE(prompts[0].find("Order?"), std::string::npos) << prompts[0];
  EXPECT_EQ(prompts[1], "Parcel");

  std::vector<std::string> files = printer_->PrintedFiles();
  ASSERT_EQ(files.size(), 6u);  // three label sets of two copies
  std::vector<TBitmap> labels;
  for (const std::string& file : files) labels.push_back(LoadPng(file));
  EXPECT_EQ(labels[0].Height(), 240);
  EXPECT_TRUE(labels[0] == labels[1]);   // copies are identical
  EXPECT_FALSE(labels[1] == labels[2]);  // the parcel counter stepped
  EXPECT_TRUE(labels[2] == labels[3]);

  // The same template stored and printed from the printer's memory gives the first label.
  ASSERT_EQ(StoreTemplate(*link_, editor_.Template, "SHIP"), 0);
  auto one = [] { return std::optional<TPrintCounts>(TPrintCounts{1, 1}); };
  ASSERT_EQ(PrintStoredForm(*link_, "SHIP", one, values), TPrintOutcome::Printed);
  files = printer_->PrintedFiles();
  ASSERT_EQ(files.size(), 7u);
  EXPECT_TRUE(LoadPng(files[6]) == labels[0]);
  EXPECT_TRUE(host_.messages.empty()) << host_.messages.front();

  // Loading it back gives the same template.
  TPageEditor loaded;
  EXPECT_EQ(LoadStoredForm(*link_, loaded.Template, "SHIP"), "SHIP");
  TMemoryStream original, again;
  editor_.SaveToStream(original, true);
  loaded.SaveToStream(again, true);
  EXPECT_EQ(again.Bytes(), original.Bytes());
}

// A printer started with its defaults prints a long label at the length its proof shows:
// nothing near its bottom is cut off.
TEST_F(DesignerFlowTest, DefaultPrinterPrintsTheWholeLongLabel) {
  TMemoryStream stream{std::string("Q600,24\r\nA16,560,0,2,1,1,N,\"BOTTOM\"\r\n")};
  TPageEditor tall;
  tall.LoadFromStream(stream);
  auto one = [] { return std::optional<TPrintCounts>(TPrintCounts{1, 1}); };
  auto none = [](const std::string&) -> std::optional<std::string> { return std::nullopt; };
  ASSERT_EQ(PrintTemplate(*link_, tall.Template, nullptr, one, none), TPrintOutcome::Printed);
  ASSERT_EQ(printer_->PrintedFiles().size(), 1u);
  const TBitmap label = LoadPng(printer_->PrintedFiles()[0]);
  EXPECT_EQ(label.Height(), 600);
  bool bottom_text = false;
  for (int32_t y = 560; y < label.Height() && !bottom_text; ++y) {
    for (int32_t x = 0; x < label.Width() && !bottom_text; ++x) bottom_text = label.IsBlack(x, y);
  }
  EXPECT_TRUE(bottom_text);
}

}  // namespace
}  // namespace tessera
