/*
 * Tests the printer link's bulk transfers against a scripted pseudo-terminal peer: line-by-line
 * form uploads, raw data blocks, storing and importing graphics, and hang-ups mid-transfer. Each
 * test gives a TPtyPeer a responder that receives the pending bytes, may clear them, and returns
 * what to send back. The test then points the fixture's single transient printer at the peer's
 * device. The checks cover the bytes the peer received and what the fixture's recording host
 * captured: status texts, log lines, process-events calls and shown errors. Failing imports must
 * leave the target file and folder as they were.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../image/PcxFixture.h"
#include "link/CPrinter.h"
#include "link/GraphicTransfer.h"
#include "link/LinkFixture.h"
#include "support/PtyPeer.h"
#include "support/TestFiles.h"

namespace tessera {
namespace {

namespace fs = std::filesystem;
using testing::LineResponder;
using testing::ReadFile;
using testing::TPtyPeer;

// Deterministic bytes with every value present. The i/256 term shifts each 256-byte run so runs
// differ: at i = 256 the byte is (1792 + 1) & 0xFF = 1, not 0.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  return bytes;
}

class TransfersTest : public testing::LinkTest {
 protected:
  // Every call returns the same fixture printer with only its device path changed, so settings
  // made earlier in a test stay in effect.
  TCPrinter& PrinterOn(TPtyPeer& peer) {
    printer_.DevicePath = peer.DevicePath();
    return printer_;
  }
  // Names in the test folder other than "config", so checks see only what a transfer wrote or left
  // behind.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Dir())) {
      if (e.path().filename() != "config") names.push_back(e.path().filename().string());
    }
    return names;
  }
  TCPrinter printer_{TCPrinter::TSettingsMode::Transient};
};

TEST_F(TransfersTest, UploadFormSendsEachLineAndReportsPercentages) {
  TPtyPeer peer(LineResponder([](const std::string& line) {
    // Each line is answered "ok", except "BAD", which is answered "ERROR".
    return line == "BAD" ? std::string("ERROR") : std::string("ok");
  }));
  TCPrinter& printer = PrinterOn(peer);
  // The non-ASCII byte in the text line is translated on the way out and back again in the
  // answers.
  printer.UploadForm({"N", "A10,10,0,1,1,1,N,\"\xC0\"", "BAD", "P1"}, 1, 1);
  EXPECT_EQ(peer.Received(), "N\r\nA10,10,0,1,1,1,N,\"\x80\"\r\nBAD\r\nP1\r\n");
  // A percentage is shown before each line as i*100/4 to two decimals, so the texts read 0, 25, 50
  // and 75, never 100.
  EXPECT_EQ(host_.status,
            (std::vector<std::string>{"1:Please wait, while uploading form 0.00 % ...",
                                      "1:Please wait, while uploading form 25.00 % ...",
                                      "1:Please wait, while uploading form 50.00 % ...",
                                      "1:Please wait, while uploading form 75.00 % ..."}));
  // One process-events call per line.
  EXPECT_EQ(host_.process_events, 4);
  // Each line logs a "Commands>" entry and an "Answer>" entry: eight entries for four lines.
  ASSERT_EQ(host_.log.size(), 8u);
  EXPECT_EQ(host_.log[0], "Commands>N");
  // Between lines the character after the prompt is not waited for: it opens the next
  // line's answer.
  EXPECT_EQ(host_.log[1], "Answer>N\r\nok\r\n>");
  EXPECT_EQ(host_.log[2], "Commands>A10,10,0,1,1,1,N,\"\xC0\"");
  EXPECT_EQ(host_.log[3], "Answer>\rA10,10,0,1,1,1,N,\"\x80\"\r\nok\r\n>");
  // The last line's answer does read the character after the prompt, since no next line would take
  // it.
  EXPECT_EQ(host_.log[7], "Answer>\rP1\r\nok\r\n>\r");
  // All answers together, translated back, and the error shown once for the whole.
  EXPECT_NE(printer.Answer.find("A10,10,0,1,1,1,N,\"\xC0\"\r\nok"), std::string::npos);
  EXPECT_NE(printer.Answer.find("BAD\r\nERROR\r\n>\r"), std::string::npos);
  // Only the combined answer is shown as an error, once.
  EXPECT_EQ(host_.errors, std::vector<std::string>{printer.Answer});
  // LineAnswers keeps each line's answer apart; index 2 belongs to "BAD".
  ASSERT_EQ(printer.LineAnswers.size(), 4u);
  EXPECT_NE(printer.LineAnswers[2].find("BAD\r\nERROR"), std::string::npos);
}

// An empty form clears the previous answer and sends, shows and logs nothing.
TEST_F(TransfersTest, UploadFormWithNoLinesSendsNothing) {
  TPtyPeer peer(LineResponder([](const std::string&) { return std::string(); }));
  TCPrinter& printer = PrinterOn(peer);
  printer.Answer = "old";
  printer.UploadForm({}, 0, kNoPanel);
  EXPECT_EQ(printer.Answer, "");
  EXPECT_EQ(peer.Received(), "");
  EXPECT_TRUE(host_.status.empty());
  EXPECT_TRUE(host_.log.empty());
}

TEST_F(TransfersTest, WriteDataBlockSendsEveryByteAndReportsEachKilobyte) {
  // The 15-byte store header plus 2,485 pattern bytes make the 2,500-byte block.
  const std::string data = "GM\"LOGO\",2494\r\n" + Pattern(2494 - 9);
  ASSERT_EQ(data.size(), 2500u);
  // Stays silent until all 2,500 bytes have arrived, then answers once.
  TPtyPeer peer([&](std::string& pending) {
    if (pending.size() < data.size()) return std::string();
    pending.clear();
    // The command line is echoed, the data is not.
    return std::string("GM\"LOGO\",2494\r\n\r\n>");
  });
  TCPrinter& printer = PrinterOn(peer);
  printer.WriteDataBlock(data, false, 1);
  EXPECT_EQ(peer.Received(), data);
  // Progress is shown at each whole kilobyte starting from 0: 0, 1024 and 2048. The next step,
  // 3072, is past 2,500 bytes.
  EXPECT_EQ(host_.status, (std::vector<std::string>{"1:Uploaded 0 bytes", "1:Uploaded 1024 bytes",
                                                    "1:Uploaded 2048 bytes"}));
  // Only the block's size is logged, not its bytes.
  EXPECT_EQ(host_.log, (std::vector<std::string>{"Writing data block (2500 bytes) ...",
                                                 "Answer>GM\"LOGO\",2494\r\n\r\n>"}));
  EXPECT_EQ(printer.Answer, "GM\"LOGO\",2494\r\n\r\n>");
  EXPECT_TRUE(host_.errors.empty());
}

// With reading to silence on, everything the peer sent, prompt included, becomes the answer
// without translation, and it reaches the host's errors unchanged. kNoPanel means no status text.
TEST_F(TransfersTest, WriteDataBlockCanReadOnToSilenceAndKeepsTheAnswerRaw) {
  TPtyPeer peer([](std::string& pending) {
    pending.clear();
    return std::string("\x80\r\n>more ERROR");
  });
  TCPrinter& printer = PrinterOn(peer);
  printer.WriteDataBlock("x", true, kNoPanel);
  EXPECT_EQ(printer.Answer, "\x80\r\n>more ERROR");
  EXPECT_EQ(host_.errors, std::vector<std::string>{"\x80\r\n>more ERROR"});
  EXPECT_TRUE(host_.status.empty());
}

TEST_F(TransfersTest, UploadGraphicDeletesQuietlyThenStoresTheFile) {
  const std::string picture("\x0A\x05\x01\x01\x00", 5);
  const std::string store = "GM\"LOGO\",5\r\n" + picture;
  // "GI" gets a free-memory answer. "GK" gets an error answer with one character after the prompt,
  // once its line is complete. The store gets its echo and prompt.
  TPtyPeer peer([&](std::string& pending) {
    if (pending.rfind("GI\r\n", 0) == 0) {
      pending.clear();
      return std::string("GI\r\nGraphics\r\nFree: 40\r\n>");
    }
    if (pending.rfind("GK", 0) == 0 && pending.find('\n') != std::string::npos) {
      pending.clear();
      return std::string("GK\"LOGO\"\r\nERROR no such graphic\r\n>.");
    }
    if (pending.find(store) != std::string::npos) {
      pending.clear();
      return std::string("GM\"LOGO\",5\r\n\r\n>");
    }
    return std::string();
  });
  TCPrinter& printer = PrinterOn(peer);
  // GraphicNameFromFile turns "/pics/LOGO.1.PCX" into "LOGO", as the GK and GM lines show.
  UploadGraphic(printer, GraphicNameFromFile("/pics/LOGO.1.PCX"), picture, kNoPanel);
  // The free memory first, so the old copy is deleted only when the new one fits.
  EXPECT_EQ(peer.Received(), "GI\r\n\r\nGK\"LOGO\"\r\n\r\n" + store);
  // The deletion ran with error display off, so its error answer is not shown, and ShowErrors is
  // on again afterwards.
  EXPECT_TRUE(host_.errors.empty()) << "the deletion's error answer is expected";
  EXPECT_TRUE(printer.ShowErrors);
  EXPECT_EQ(printer.Answer, "GM\"LOGO\",5\r\n\r\n>");
}

TEST_F(TransfersTest, ImportFileSavesExactlyTheBytesAfterTheEcho) {
  const std::string picture = testing::OneBitPcx(testing::NoisePicture(160, 100, 3));
  // Two progress texts: past 1024 and 2048 bytes, short of 3072.
  ASSERT_GE(picture.size(), 2048u);
  ASSERT_LT(picture.size(), 3072u);
  TPtyPeer peer([&](std::string& pending) {
    if (pending.find('\n') == std::string::npos) return std::string();
    // Echoes the command line, then one "\r", then the file bytes. ImportFile must save only what
    // follows that "\r".
    std::string out = pending + "\r" + picture;
    pending.clear();
    return out;
  });
  TCPrinter& printer = PrinterOn(peer);
  const std::string target = Dir() + "/LOGO.PCX";
  // The old contents must be replaced entirely, not appended to.
  std::ofstream(target) << "old contents";
  SaveGraphic(printer, "LOGO", target, 1);
  EXPECT_EQ(peer.Received(), "GI\"LOGO\"\r\n");
  EXPECT_EQ(ReadFile(target), picture);
  // Blocks count 256 bytes each: 1024 bytes is 4 blocks, 2048 is 8.
  EXPECT_EQ(host_.status, (std::vector<std::string>{
                              "1:Initalizing Import ...", "1:Received 1024 bytes (4 blocks)",
                              "1:Received 2048 bytes (8 blocks)", "1:Import complete."}));
  EXPECT_TRUE(host_.log.empty()) << "imports are not logged";
  // Only the target is left, so no partial or temporary file survives.
  EXPECT_EQ(Files(), std::vector<std::string>{"LOGO.PCX"});
}

TEST_F(TransfersTest, ImportFileWithoutEchoFailsAndKeepsTheOldFile) {
  TPtyPeer peer([](std::string& pending) {
    if (pending.find('\n') == std::string::npos) return std::string();
    pending.clear();
    // An answer with no echo line in front.
    return std::string("\r\nERROR\r\n>");
  });
  TCPrinter& printer = PrinterOn(peer);
  const std::string target = Dir() + "/LOGO.PCX";
  std::ofstream(target) << "old contents";
  try {
    printer.ImportFile("GI\"LOGO\"\r\n", target, 1);
    FAIL() << "an import without the echo must fail";
  } catch (const ETessera& e) {
    EXPECT_STREQ(e.what(), "Import failed: the printer answered \"ERROR\". Nothing was saved.");
  }
  EXPECT_EQ(ReadFile(target), "old contents");
  EXPECT_EQ(Files(), std::vector<std::string>{"LOGO.PCX"});
  // No progress or completion text follows the first status.
  EXPECT_EQ(host_.status.back(), "1:Initalizing Import ...");
}

// With kNoPanel the import returns without sending or creating a file.
TEST_F(TransfersTest, ImportFileWithoutAPanelDoesNothing) {
  TPtyPeer peer;
  TCPrinter& printer = PrinterOn(peer);
  printer.ImportFile("GI\"LOGO\"\r\n", Dir() + "/LOGO.PCX", kNoPanel);
  EXPECT_EQ(peer.Received(), "");
  EXPECT_TRUE(Files().empty());
}

TEST_F(TransfersTest, APulledPlugDuringAnUploadFailsWithoutWaiting) {
  TPtyPeer peer;
  peer.HangUpAfter(500);
  TCPrinter& printer = PrinterOn(peer);
  const auto start = std::chrono::steady_clock::now();
  try {
    // More than a pseudo-terminal buffers, so the upload cannot end before the plug is pulled.
    printer.WriteDataBlock(Pattern(1 << 20), false, 1);
    FAIL() << "the upload must fail";
  } catch (const ECommError& e) {
    EXPECT_STREQ(e.what(), "Connection has been broken during write.");
  }
  // The hang-up must be noticed rather than waited out, and the link's port is dropped afterwards.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(printer.Comm, nullptr);
}

TEST_F(TransfersTest, APulledPlugDuringAnImportFailsAndKeepsTheOldFile) {
  TPtyPeer peer([&](std::string& pending) {
    if (pending.find('\n') == std::string::npos) return std::string();
    std::string out = pending + "\r" + Pattern(1500);
    pending.clear();
    return out;
  });
  TCPrinter& printer = PrinterOn(peer);
  const std::string target = Dir() + "/LOGO.PCX";
  std::ofstream(target) << "old contents";
  // The command line GI"LOGO" with its line end is exactly 10 bytes. Once it has arrived, the
  // thread waits briefly so that the 1,500-byte answer is being read, then hangs up.
  std::thread pull([&] {
    peer.WaitReceived(10);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    peer.HangUp();
  });
  EXPECT_THROW(printer.ImportFile("GI\"LOGO\"\r\n", target, 1), ECommError);
  pull.join();
  EXPECT_EQ(ReadFile(target), "old contents");
  EXPECT_EQ(Files(), std::vector<std::string>{"LOGO.PCX"});
  // The failed import leaves the old file, leaves nothing else behind, and never reports
  // completion.
  EXPECT_NE(host_.status.back(), "1:Import complete.");
}

}  // namespace
}  // namespace tessera
