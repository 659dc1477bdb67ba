// The terminal, the monitor and the communication setup against printers on real
// pseudo-terminals.

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "GuiTestSupport.h"
#include "app/Application.h"
#include "emulator/VirtualPrinter.h"
#include "link/CPrinter.h"
#include "link/widgets/CommSetupDialog.h"
#include "link/widgets/TerminalWindow.h"
#include "platform/Errors.h"
#include "platform/SerialDevice.h"
#include "support/PtyPeer.h"

namespace tessera {
namespace {

using testing::TBoxRecordingHost;

class LinkWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto host = std::make_unique<TBoxRecordingHost>();
    host_ = host.get();
    windows_ = std::make_unique<TProgramWindows>(std::move(host));
  }

  testing::TPrivateSettings settings_;
  TBoxRecordingHost* host_ = nullptr;
  std::unique_ptr<TProgramWindows> windows_;
};

TEST_F(LinkWindowsTest, TerminalSendsCommandsWithTwoLineEndsAndKeepsEveryOneInItsHistory) {
  // The terminal ends each command with two line ends; each command gets one answer.
  testing::TPtyPeer peer([](std::string& pending) {
    if (pending.size() < 4 || pending.compare(pending.size() - 4, 4, "\r\n\r\n") != 0)
      return std::string();
    std::string answer = pending + "OK\r\n> ";
    pending.clear();
    return answer;
  });
  TCPrinter printer(TCPrinter::TSettingsMode::Transient);
  printer.DevicePath = peer.DevicePath();
  TfTerminal terminal(printer);
  EXPECT_TRUE(host_->boxes.empty());  // the opening check found the line
  EXPECT_EQ(terminal.windowTitle(), "Label Printer Terminal");
  terminal.show();
  // Drops the opening check's own exchange, so Received below holds only what the typed commands
  // sent.
  peer.ClearReceived();

  QLineEdit* box = terminal.cbCommand->lineEdit();
  QTest::keyClick(box, Qt::Key_Return);  // an empty command
  // An empty command still sends the two line ends, and it enters the history as an empty entry.
  EXPECT_EQ(peer.Received(), "\r\n\r\n");
  for (int i = 0; i < 2; ++i) {
    QTest::keyClicks(box, "FI");
    QTest::keyClick(box, Qt::Key_Return);
    // The whole text is selected, so the next typing replaces it.
    EXPECT_EQ(box->selectedText(), "FI");
  }
  // Each command is sent once, each followed by exactly two line ends.
  EXPECT_EQ(peer.Received(), "\r\n\r\nFI\r\n\r\nFI\r\n\r\n");
  QStringList history;
  for (int i = 0; i < terminal.cbCommand->count(); ++i) history << terminal.cbCommand->itemText(i);
  EXPECT_EQ(history, QStringList({"", "FI", "FI"}));
  // The reply box began with an empty line; each answer follows on its own lines.
  const QStringList reply = terminal.mReply->toPlainText().split('\n');
  EXPECT_EQ(reply.front(), "");
  // Three OK lines, one answer per command sent, and the echoed FI once per FI typed.
  EXPECT_EQ(reply.count("OK"), 3);
  EXPECT_EQ(reply.count("FI"), 2);

  // Every exchange reached the monitor, commands and answers alike.
  const QString log = windows_->fDebug().Memo1->toPlainText();
  // Four exchanges are logged: the three typed commands plus the opening check's. Each appears as
  // one Command> entry and one Answer> entry.
  EXPECT_EQ(log.count("Command>"), 4);
  EXPECT_EQ(log.count("Answer>"), 4);
  EXPECT_TRUE(log.contains("Command>FI"));
}

TEST_F(LinkWindowsTest, TerminalOnAPortThatCannotOpenSaysPrinterNotFound) {
  TCPrinter printer(TCPrinter::TSettingsMode::Transient);
  // A path inside the private directory that is never created, so opening the port fails.
  printer.DevicePath = settings_.Dir() + "/no-such-tty";
  TfTerminal terminal(printer);
  ASSERT_EQ(host_->boxes.size(), 1u);
  EXPECT_EQ(host_->boxes[0].kind, TQtHost::TBoxKind::Error);
  EXPECT_EQ(host_->boxes[0].text,
            "Printer not found !\nCheck out printer power or communication cable !");
  // Enter on a dead port reports the port's error and keeps the command out of the history.
  QTest::keyClicks(terminal.cbCommand->lineEdit(), "FI");
  QTest::keyClick(terminal.cbCommand->lineEdit(), Qt::Key_Return);
  // The second box is the send's error. The failed command is not added, so the history stays
  // empty.
  ASSERT_EQ(host_->boxes.size(), 2u);
  EXPECT_EQ(host_->boxes[1].kind, TQtHost::TBoxKind::Error);
  EXPECT_EQ(terminal.cbCommand->count(), 0);
}

// As the cases show, the printer's name after the found line goes onto its own line, with
// surrounding whitespace and line ends trimmed. Reports without a name are left unchanged.
TEST(ProbeResultText, ThePrintersNameGoesOnItsOwnLine) {
  const struct {
    const char* report;
    const char* shown;
  } cases[] = {
      {"Device found at COM1 at 9600Label printer NORVIK RK31",
       "Device found at COM1 at 9600\nLabel printer NORVIK RK31"},
      {"Device found at COM12 at 19200 \r\nRK31 v2\r\n", "Device found at COM12 at 19200\nRK31 v2"},
      // The echo of "O" and the prompt around the name are left out.
      {"Device found at COM2 at 9600O\r\nNORVIK RK31 virtual printer\r\n>\r",
       "Device found at COM2 at 9600\nNORVIK RK31 virtual printer"},
      {"Device found at COM3 at 4800", "Device found at COM3 at 4800"},
      {"Probe COM1 at 2400", "Probe COM1 at 2400"},
  };
  for (const auto& c : cases) EXPECT_EQ(ProbeResultText(c.report), c.shown) << c.report;
}

TEST_F(LinkWindowsTest, AutoProbeFindsTheVirtualPrinterOnCom2At9600) {
  TVirtualPrinterOptions options;
  options.speed = 9600;
  TVirtualPrinter virtual_printer(options);
  virtual_printer.Start();
  // Ports 1, 3 and 4 point at paths that do not exist, so only COM2 can answer. The probe must
  // first walk past COM1's four speeds.
  SetSerialDeviceOverride(1, settings_.Dir() + "/absent1");
  SetSerialDeviceOverride(2, virtual_printer.DevicePath());
  SetSerialDeviceOverride(3, settings_.Dir() + "/absent3");
  SetSerialDeviceOverride(4, settings_.Dir() + "/absent4");

  TfCommSetup dialog;
  // eDevice is indexed from 0, so eDevice[1] is the path field of COM2.
  EXPECT_EQ(dialog.eDevice[1]->text().toStdString(), virtual_printer.DevicePath());
  // The user's choice before the probe, COM1 at 2400, which is checked again at the end.
  dialog.SelectSettings(1, 2400);
  QStringList shown;
  // Records each text the results box takes, so the sequence of probe lines can be checked once
  // the click returns.
  QObject::connect(dialog.AutoProbeResults, &QPlainTextEdit::textChanged,
                   [&] { shown << dialog.AutoProbeResults->toPlainText(); });
  EXPECT_EQ(dialog.AutoProbeResults->toPlainText(), "Auto probe results");
  dialog.show();
  QTest::mouseClick(dialog.btnAuto, Qt::LeftButton);

  const QStringList probes = {"Probe COM1 at 2400",  "Probe COM1 at 4800", "Probe COM1 at 9600",
                              "Probe COM1 at 19200", "Probe COM2 at 2400", "Probe COM2 at 4800",
                              "Probe COM2 at 9600"};
  // Seven probe lines (COM1 at 2400, 4800, 9600 and 19200, then COM2 from 2400 up to 9600) plus
  // the final found line. The probe stops at the first answer, so COM2 at 19200 never appears.
  ASSERT_EQ(shown.size(), probes.size() + 1) << shown.join('|').toStdString();
  EXPECT_EQ(shown.mid(0, probes.size()), probes);
  EXPECT_TRUE(shown.back().startsWith("Device found at COM2 at 9600\n"))
      << shown.back().toStdString();
  EXPECT_TRUE(shown.back().contains("NORVIK RK31 virtual printer")) << shown.back().toStdString();
  // The probe reports; the choices stay the user's.
  EXPECT_EQ(dialog.ComboBox1->currentText(), "COM1");
  EXPECT_EQ(dialog.ComboBox2->currentText(), "2400");
}

TEST_F(LinkWindowsTest, SetupTakesThePortFirstAndTheSpeedOnlyWhenListed) {
  struct Case {
    int32_t port, speed;
    int port_index;
    const char* speed_text;
    int32_t port_after;
    bool speed_fails;
  };
  // Each row gives the stored port and speed, the combo index and speed text they select, and what
  // ApplyTo writes back. The index is port − 1, or -1 for a port that is not listed.
  const Case cases[] = {
      {2, 9600, 1, "9600", 2, false},
      {4, 19200, 3, "19200", 4, false},
      {5, 2400, -1, "2400", 0, false},  // an unlisted port is stored as 0
      {1, 1200, 0, "", 1, true},        // an unlisted speed fails to convert
  };
  for (const auto& c : cases) {
    TfCommSetup dialog;
    dialog.SelectSettings(c.port, c.speed);
    EXPECT_EQ(dialog.ComboBox1->currentIndex(), c.port_index);
    EXPECT_EQ(dialog.ComboBox2->currentText(), c.speed_text);
    // -7 marks "not written". A failed speed conversion leaves speed untouched, while the port,
    // taken first, is still written.
    int32_t port = -7, speed = -7;
    if (c.speed_fails) {
      EXPECT_THROW(dialog.ApplyTo(port, speed), EConvertError);
      EXPECT_EQ(speed, -7);
    } else {
      dialog.ApplyTo(port, speed);
      EXPECT_EQ(speed, c.speed);
    }
    EXPECT_EQ(port, c.port_after);
  }
}

TEST_F(LinkWindowsTest, DevicePathsOfThePortsCanBeChanged) {
  TfCommSetup dialog;
  // An empty field shows the default device path as its placeholder.
  EXPECT_EQ(dialog.eDevice[0]->placeholderText().toStdString(), DefaultSerialDevicePath(1));
  dialog.eDevice[0]->setText("/dev/ttyUSB0");
  dialog.StoreDevicePaths();
  EXPECT_EQ(SerialDevicePath(1), "/dev/ttyUSB0");
  EXPECT_EQ(SerialDevicePath(2), DefaultSerialDevicePath(2));
  // A new dialog reads the stored path back into its field.
  TfCommSetup again;
  EXPECT_EQ(again.eDevice[0]->text(), "/dev/ttyUSB0");
  again.eDevice[0]->clear();  // back to the default
  // Storing an empty field removes the override for port 1, while port 2 kept its default
  // throughout.
  again.StoreDevicePaths();
  EXPECT_EQ(SerialDevicePath(1), DefaultSerialDevicePath(1));
}

}  // namespace
}  // namespace tessera
