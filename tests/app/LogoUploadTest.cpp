// A PNG logo through the designer's upload: converted at the width chosen, stored in the
// virtual printer, shown in the tree without F5 and saved back as the same PCX bytes; the
// upload's own Cancel stops a transfer without closing the dialog.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "GuiTestSupport.h"
#include "app/Application.h"
#include "dialogs/PropertyDialog.h"
#include "dialogs/pages/ImagePage.h"
#include "emulator/VirtualPrinter.h"
#include "platform/PngFile.h"
#include "support/AttachedPrinter.h"

namespace tessera {
namespace {

// Reads the whole file in binary mode; a file that cannot be opened yields an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A PNG whose header declares 20000 x 20000 pixels, with a token of data behind it.
std::string HugePngHeader() {
  // Big-endian 32-bit encoding, the byte order PNG uses for chunk lengths, image sizes and CRCs.
  auto be32 = [](uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  // Bitwise CRC-32 with the reflected polynomial, as PNG computes it over a chunk's type and data.
  // The mask 0u - (c & 1u) is all ones only when the low bit is set, so the polynomial is applied
  // only then.
  auto crc = [](const std::string& bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
      c ^= b;
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
  };
  auto chunk = [&](const std::string& type_and_data) {
    // The length field counts only the data, hence size - 4 to leave out the type. For example,
    // "IEND" alone gets length 0.
    return be32(static_cast<uint32_t>(type_and_data.size() - 4)) + type_and_data +
           be32(crc(type_and_data));
  };
  // Every chunk has a correct length and CRC, so the loader's refusal in the test below comes from
  // the declared width and height, not from a broken chunk.
  return std::string("\x89PNG\r\n\x1a\n", 8) +
         chunk("IHDR" + be32(20000) + be32(20000) + std::string("\x08\x00\x00\x00\x00", 5)) +
         chunk("IDAT" + std::string("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9)) + chunk("IEND");
}

class LogoUploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TVirtualPrinterOptions options;
    options.store_dir = settings_.Dir() + "/store";
    attached_.emplace(options);
    auto host = std::make_unique<testing::TBoxRecordingHost>();
    host_ = host.get();
    windows_ = std::make_unique<TProgramWindows>(std::move(host));
    main().show();
    // SetUp fails at once if the main window never becomes active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
  }
  void TearDown() override {
    windows_.reset();
    attached_.reset();
  }
  TfMain& main() { return windows_->fMain(); }
  // Runs `answer` on the property dialog as soon as it shows.
  void AnswerDialog(std::function<void(TfProp&)> answer) {
    // The poll holds a shared pointer to itself so each retry can schedule the same function
    // again. It retries every 10 ms until a TfProp is the active modal widget, then runs answer
    // once and stops.
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [answer, poll] {
      if (auto* dialog = qobject_cast<TfProp*>(QApplication::activeModalWidget()))
        return answer(*dialog);
      QTimer::singleShot(10, *poll);
    };
    // Queued with a zero delay, so the first poll runs from the event loop that the following
    // trigger() starts, once the dialog is up.
    QTimer::singleShot(0, *poll);
  }

  testing::TPrivateSettings settings_;
  std::optional<testing::TAttachedPrinter> attached_;
  testing::TBoxRecordingHost* host_ = nullptr;
  std::unique_ptr<TProgramWindows> windows_;
};

TEST_F(LogoUploadTest, APngLogoIsStoredAtItsWidthAndReadsBackAsTheSamePcx) {
  // A 500 x 250 white picture with a 10-pixel black frame.
  TBitmap logo(500, 250, clWhite);
  for (int y = 0; y < 250; ++y)
    for (int x = 0; x < 500; ++x)
      if (x < 10 || y < 10 || x >= 490 || y >= 240) logo.SetPixel(x, y, clBlack);
  const std::string png = settings_.Dir() + "/LOGO.png";
  SavePng(logo, png);

  std::string stored;
  AnswerDialog([&](TfProp& dialog) {
    auto& page = dialog.PageOf<TImagePage>();
    page.LoadPicture(QString::fromStdString(png));
    // A picture wider than the printer prints starts at the printable width.
    EXPECT_TRUE(page.seLogoWidth->isEnabled());
    // 500 pixels is wider than the printable width, so the spin box starts at 384.
    EXPECT_EQ(page.seLogoWidth->value(), 384);
    page.seLogoWidth->setValue(100);
    EXPECT_EQ(page.ImageWidth(), 100);
    // The height keeps the aspect ratio: 250 · 100 / 500 = 50.
    EXPECT_EQ(page.ImageHeight(), 50);
    EXPECT_EQ(page.lGraphicName->text(), "Graphic: LOGO");
    // The PCX the page makes now, compared later with what the printer returns.
    stored = page.PcxBytes();
    QTest::mouseClick(page.bUpload, Qt::LeftButton);
    // The upload runs from the page itself; closing the dialog with Cancel afterwards leaves the
    // stored graphic in place.
    dialog.bCancel->click();
  });
  main().aUploadGraphic->trigger();
  ASSERT_EQ(host_->boxes.size(), 1u);
  EXPECT_EQ(host_->boxes.front().text, "Picture LOGO uploaded");

  // The tree shows the graphic without F5; saved from there it is the PCX the page made.
  QTest::qWait(0);
  ASSERT_EQ(main().GraphicsNode->childCount(), 1);
  QTreeWidgetItem* node = main().GraphicsNode->child(0);
  EXPECT_EQ(node->text(0), "LOGO");
  const std::string copy = settings_.Dir() + "/copy.pcx";
  main().SavePcxFromPrinter(node, QString::fromStdString(copy));
  EXPECT_EQ(ReadAll(copy), stored);
}

TEST_F(LogoUploadTest, TheUploadsCancelStopsTheTransferAndKeepsTheDialogOpen) {
  const std::string png = settings_.Dir() + "/LOGO.png";
  SavePng(TBitmap(300, 300, clBlack), png);
  bool cancel_enabled = false, still_open = false;
  QString status;
  AnswerDialog([&](TfProp& dialog) {
    auto& page = dialog.PageOf<TImagePage>();
    page.LoadPicture(QString::fromStdString(png));
    // Pressed at the transfer's first progress point.
    QTimer::singleShot(0, &dialog, [&] {
      cancel_enabled = dialog.bCancel->isEnabled();
      QTest::mouseClick(dialog.bCancel, Qt::LeftButton);
    });
    QTest::mouseClick(page.bUpload, Qt::LeftButton);
    // Read right after the upload click returns: the dialog is still open and the page's status
    // bar reports the cancel.
    still_open = dialog.isVisible();
    status = page.StatusBar1->text();
    // This second Cancel, with no transfer running, closes the dialog.
    dialog.bCancel->click();
  });
  main().aUploadGraphic->trigger();
  EXPECT_TRUE(cancel_enabled);
  EXPECT_TRUE(still_open);
  EXPECT_EQ(status, "Uploading the picture cancelled.");
  // No box appears: a cancelled upload is reported only in the page's status bar.
  EXPECT_TRUE(host_->boxes.empty()) << host_->boxes.front().text.toStdString();
}

TEST_F(LogoUploadTest, AnUnreadableOrHugePictureIsRefusedAndTheOldOneStays) {
  const std::string junk = settings_.Dir() + "/junk.png";
  // Starts with the PNG signature but no chunks follow, so the file is refused as unreadable.
  std::ofstream(junk, std::ios::binary) << "\x89PNG\r\n\x1a\nnot really";
  const std::string huge = settings_.Dir() + "/huge.png";
  std::ofstream(huge, std::ios::binary) << HugePngHeader();
  QStringList errors;
  std::string kept;
  AnswerDialog([&](TfProp& dialog) {
    auto& page = dialog.PageOf<TImagePage>();
    // Both files are tried on the same page. Each failure throws and is collected, and the page
    // keeps what it had before.
    for (const std::string& file : {junk, huge}) {
      try {
        page.LoadPicture(QString::fromStdString(file));
      } catch (const std::exception& e) {
        errors << QString::fromLocal8Bit(e.what());
      }
    }
    kept = page.PcxBytes();
    dialog.bCancel->click();
  });
  main().aUploadGraphic->trigger();
  ASSERT_EQ(errors.size(), 2);
  EXPECT_TRUE(errors[0].startsWith("junk.png is not a readable PNG picture"))
      << errors[0].toStdString();
  EXPECT_TRUE(errors[1].startsWith("huge.png is 20000 x 20000 pixels, too large"))
      << errors[1].toStdString();
  // No picture was loaded before, so the kept PCX bytes are still empty.
  EXPECT_TRUE(kept.empty());
}

}  // namespace
}  // namespace tessera
