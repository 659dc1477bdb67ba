/*
 * Drives TCommPort against a pseudo-terminal peer that can echo, stay silent or hang up. The tests
 * cover opening failures, line settings the device refuses, and reads and writes on a closed port.
 * They also cover byte exchange, read time-outs, reads that span several time-outs, a dropped
 * line, and how port numbers map to device paths. Failures are compared through the short texts
 * the port raises, such as "I", "A", "D" and "F", with details kept apart in Detail().
 */
#include "link/CommPort.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "link/LinkFixture.h"
#include "support/PtyPeer.h"

namespace tessera {
namespace {

using testing::TPtyPeer;

class CommPortTest : public testing::LinkTest {};

// Returns the text of an ECommError, or "(no error)" when the action succeeds; any other exception
// passes through.
std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ECommError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST_F(CommPortTest, OpeningFailsWithErrorOpeningForMissingAndBusyDevices) {
  TPtyPeer peer;
  // Port 3 maps to a path that does not exist, and port 4 to the live pty.
  SetSerialDeviceOverride(3, Dir() + "/no-such-device");
  SetSerialDeviceOverride(4, peer.DevicePath());

  TCommPort missing(3, 9600);
  EXPECT_EQ(MessageOf([&] { missing.Open(); }), "Error opening");
  EXPECT_FALSE(missing.IsOpen());
  // Port 0 has no device, so it fails the same way as a missing one.
  TCommPort unmapped(0, 9600);
  EXPECT_EQ(MessageOf([&] { unmapped.Open(); }), "Error opening");

  TCommPort holder(4, 9600);
  holder.Open();
  EXPECT_TRUE(holder.IsOpen());
  holder.Open();  // already open: nothing happens
  EXPECT_TRUE(holder.IsOpen());
  // While holder has the pty open, opening the same path again fails; after holder closes it, the
  // open succeeds.
  TCommPort second(peer.DevicePath(), 9600);
  EXPECT_EQ(MessageOf([&] { second.Open(); }), "Error opening");
  holder.Close();
  second.Open();
  EXPECT_TRUE(second.IsOpen());

  // what() stays the bare "Error opening", while Detail() names the device that failed.
  try {
    missing.Open();
  } catch (const ECommError& e) {
    EXPECT_NE(e.Detail().find("no-such-device"), std::string::npos) << e.Detail();
  }
}

TEST_F(CommPortTest, RefusedLineSettingsLeaveThePortOpenForTheCallerToClose) {
  TPtyPeer peer;
  // 12345 is no standard line speed, so the settings step fails after the device is already open.
  TCommPort port(peer.DevicePath(), 12345);
  EXPECT_EQ(MessageOf([&] { port.Open(); }), "Error seting DCB");
  EXPECT_TRUE(port.IsOpen());
  port.Close();
  EXPECT_FALSE(port.IsOpen());
}

TEST_F(CommPortTest, ClosedPortsRaiseTheirOwnTexts) {
  TCommPort port(1, 9600);
  uint8_t byte = 0;
  // A read on a closed port fails with "I" and a write with its own text; Close and Purge on a
  // closed port raise nothing.
  EXPECT_EQ(MessageOf([&] { port.Read(&byte, 1); }), "I");
  EXPECT_EQ(MessageOf([&] { port.Write(&byte, 1); }), "Error writing buffer");
  port.Close();
  port.Purge();
  EXPECT_FALSE(port.IsOpen());
}

TEST_F(CommPortTest, BytesTravelBothWaysAndEmptyWritesAreHarmless) {
  // The peer answers each write by wrapping everything pending in angle brackets.
  TPtyPeer peer([](std::string& pending) {
    std::string out = "<" + pending + ">";
    pending.clear();
    return out;
  });
  TCommPort port(peer.DevicePath(), 9600);
  port.Open();
  port.WriteString("");
  port.WriteByte('x');
  EXPECT_EQ(port.ReadChar(), '<');
  EXPECT_EQ(port.ReadChar(), 'x');
  EXPECT_EQ(port.ReadByte(), '>');
  EXPECT_EQ(peer.Received(), "x");

  // A count of 0 reads whatever is waiting, and "A" when nothing is.
  uint8_t buffer[16] = {};
  EXPECT_EQ(MessageOf([&] { port.Read(buffer, 0); }), "A");
  port.WriteString("yz");
  ASSERT_TRUE(peer.WaitReceived(3));
  // Waits for the "<yz>" reply to arrive; the zero-filled buffer ends the string after it.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  port.Read(buffer, 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer)), "<yz>");
}

TEST_F(CommPortTest, AQuietLineGivesDAndKeepsWhatArrivedAtTheFront) {
  TPtyPeer peer;
  TCommPort port(peer.DevicePath(), 9600);
  port.Open();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(MessageOf([&] { port.ReadByte(); }), "D");
  // The read time-out, not an immediate failure.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));

  peer.Send("AB");
  uint8_t buffer[5] = {9, 9, 9, 9, 9};
  // Two of five bytes arrive: the read fails with "D", and the unfilled tail is zeroed rather than
  // left as 9s.
  EXPECT_EQ(MessageOf([&] { port.Read(buffer, 5); }), "D");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), std::string("AB\0\0\0", 5));
}

TEST_F(CommPortTest, AReadThatOutlastsOneTimeOutIsReissuedForTheRest) {
  TPtyPeer peer;
  TCommPort port(peer.DevicePath(), 9600);
  port.Open();
  peer.Send("AB");
  // CDE arrives after 1300 ms, which is longer than one read time-out, so the read must be issued
  // again to collect all five bytes.
  std::thread late([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    peer.Send("CDE");
  });
  uint8_t buffer[5] = {};
  port.Read(buffer, 5);
  late.join();
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), "ABCDE");
}

TEST_F(CommPortTest, APulledPlugFailsReadsAndWritesAtOnce) {
  TPtyPeer peer;
  TCommPort port(peer.DevicePath(), 9600);
  port.Open();
  peer.HangUp();
  EXPECT_EQ(MessageOf([&] { port.ReadByte(); }), "F");
  EXPECT_EQ(MessageOf([&] { port.WriteByte('x'); }), "Connection has been broken during write.");
}

TEST_F(CommPortTest, PortNumbersAboveNineMapToTheirOwnDevices) {
  // With no override, port 12 maps to ttyS11, one below its number; an override replaces that, and
  // a named path is used as given.
  EXPECT_EQ(TCommPort(12, 9600).DevicePath(), "/dev/ttyS11");
  SetSerialDeviceOverride(12, "/dev/ttyUSB3");
  EXPECT_EQ(TCommPort(12, 9600).DevicePath(), "/dev/ttyUSB3");
  EXPECT_EQ(TCommPort(std::string("/dev/named"), 9600).DevicePath(), "/dev/named");
}

}  // namespace
}  // namespace tessera
