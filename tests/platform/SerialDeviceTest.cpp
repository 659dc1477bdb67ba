/*
 * Tests TSerialDevice against a pseudo-terminal: the fixture opens the master side, the device
 * under test opens the slave's path, and the test plays the far end through master_. The checks
 * cover open failures and their messages, raw line settings read back through tcgetattr on the
 * master, exclusive opening, timed reads with read-ahead, purging, hang-ups and closed-device
 * status. A second fixture points TESSERA_CONFIG_DIR at a fresh folder to test how port numbers
 * map to device paths and how user overrides replace them.
 */
#include "platform/SerialDevice.h"

#include <gtest/gtest.h>
#include <cstring>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "platform/Errors.h"

namespace tessera {
namespace {

// A pseudo-terminal whose master side the test works directly.
class SerialDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // O_NOCTTY keeps the pseudo-terminal from becoming the test's controlling terminal, and
    // O_CLOEXEC keeps the descriptor from passing into programs the process executes.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master_, 0);
    // grantpt and unlockpt must come before the slave can be opened; ptsname_r then gives its
    // path.
    ASSERT_EQ(::grantpt(master_), 0);
    ASSERT_EQ(::unlockpt(master_), 0);
    char name[128];
    ASSERT_EQ(::ptsname_r(master_, name, sizeof name), 0);
    path_ = name;
  }
  void TearDown() override {
    if (master_ >= 0) ::close(master_);
  }

  void PeerWrite(const std::string& bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // A read on the master may return fewer bytes than asked, hence the loop; it stops early on end
  // or error, so the result can be shorter than count.
  std::string PeerRead(size_t count) {
    std::string out(count, '\0');
    size_t done = 0;
    while (done < count) {
      const ssize_t n = ::read(master_, out.data() + done, count - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    out.resize(done);
    return out;
  }

  int master_ = -1;
  std::string path_;
};

TEST_F(SerialDeviceTest, MissingOrUnnamedDevicesCannotBeOpened) {
  TSerialDevice device;
  EXPECT_EQ(device.Open("/dev/tessera-no-such-device", {}), TSerialOpenResult::CannotOpen);
  EXPECT_FALSE(device.IsOpen());
  // The reason only: the port names the device once in its own message.
  EXPECT_EQ(device.LastError(), std::strerror(ENOENT));
  EXPECT_EQ(device.Open("", {}), TSerialOpenResult::CannotOpen);
}

TEST_F(SerialDeviceTest, ARefusedDeviceNamesTheGroupToJoin) {
  // The pseudo-terminal made unreadable for others, opened as an ordinary user: as root the
  // test drops to "nobody" in a child, since nothing is refused to root.
  ASSERT_EQ(::chmod(path_.c_str(), 0600), 0);
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipe_fds[0]);
    // The group is changed first because a process that has already dropped root can no longer
    // change it; exit code 2 marks a failed drop.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    TSerialDevice device;
    const bool refused = device.Open(path_, {}) == TSerialOpenResult::CannotOpen;
    const std::string error = device.LastError();
    // The child cannot report to gtest, so the message travels back through the pipe and the
    // verdict through the exit code; _exit skips the cleanup inherited from the parent.
    if (::write(pipe_fds[1], error.data(), error.size()) < 0) ::_exit(3);
    ::_exit(refused ? 0 : 1);
  }
  ::close(pipe_fds[1]);
  std::string error;
  char buffer[512];
  // Reads until end of file, which comes when the child exits; this works only because the parent
  // closed its own write end above.
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) error.append(buffer, n);
  ::close(pipe_fds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << error;
  // rfind with position 0 checks that the message starts with the text for EACCES.
  EXPECT_EQ(error.rfind(std::strerror(EACCES), 0), 0u) << error;
  // The pseudo-terminal's group is "tty" (or root's, which is never the one to join).
  EXPECT_TRUE(error.find("group dialout: sudo usermod -aG dialout") != std::string::npos ||
              error.find("group tty: sudo usermod -aG tty") != std::string::npos)
      << error;
}

TEST_F(SerialDeviceTest, OpenSetsRawLineWithTheSpeedAndNoFlowControl) {
  TSerialDevice device;
  // The checks below read 19200 as the speed and 8 as the data size.
  ASSERT_EQ(device.Open(path_, {19200, 0, 0, 8}), TSerialOpenResult::Ok);
  termios tio{};
  ASSERT_EQ(::tcgetattr(master_, &tio), 0);  // a master reports its slave's settings
  EXPECT_EQ(::cfgetospeed(&tio), static_cast<speed_t>(B19200));
  EXPECT_EQ(::cfgetispeed(&tio), static_cast<speed_t>(B19200));
  EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  // Parity, two stop bits and hardware flow control must all be off.
  EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL | INLCR | ISTRIP), 0u);
  EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(tio.c_oflag & OPOST, 0u);

  // Bytes pass both ways untouched, CR and LF included.
  const std::string bytes("\r\n\x00\xFF\x11\x13 >", 8);
  size_t done = 0;
  ASSERT_EQ(device.Write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 1000, done),
            TSerialStatus::Ok);
  EXPECT_EQ(PeerRead(bytes.size()), bytes);
  PeerWrite(bytes);
  uint8_t in[8];
  ASSERT_EQ(device.Read(in, 8, 1000, done), TSerialStatus::Ok);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(in), done), bytes);
}

TEST_F(SerialDeviceTest, LineSettingsOutsideWhatTheDeviceDoesAreRefusedButLeaveItOpen) {
  const TSerialLine refused[] = {
      {12345, 0, 0, 8}, {9600, 1, 0, 8}, {9600, 0, 3, 8}, {9600, 0, 0, 9}, {9600, 0, 0, 4}};
  for (const TSerialLine& line : refused) {
    TSerialDevice device;
    EXPECT_EQ(device.Open(path_, line), TSerialOpenResult::LineSettingsRefused);
    EXPECT_TRUE(device.IsOpen());
    device.Close();
    EXPECT_FALSE(device.IsOpen());
  }
  TSerialDevice device;
  EXPECT_EQ(device.Open(path_, {2400, 2, 2, 7}), TSerialOpenResult::Ok);
  termios tio{};
  ::tcgetattr(master_, &tio);
  // A pseudo-terminal forces 8 bits without parity; the stop bits it keeps.
  EXPECT_EQ(tio.c_cflag & CSTOPB, static_cast<tcflag_t>(CSTOPB));
}

TEST_F(SerialDeviceTest, ASecondOpenerIsRefusedUntilTheFirstCloses) {
  TSerialDevice first, second;
  ASSERT_EQ(first.Open(path_, {}), TSerialOpenResult::Ok);
  // A second opener is refused while the first holds the line, and accepted once it has closed.
  EXPECT_EQ(second.Open(path_, {}), TSerialOpenResult::CannotOpen);
  first.Close();
  EXPECT_EQ(second.Open(path_, {}), TSerialOpenResult::Ok);
}

TEST_F(SerialDeviceTest, ReadsReturnWhatArrivedWhenTimeRunsOut) {
  TSerialDevice device;
  ASSERT_EQ(device.Open(path_, {}), TSerialOpenResult::Ok);
  uint8_t in[5] = {};
  size_t got = 99;
  // got starts at 99 so the check shows that a timed-out read sets it to 0.
  EXPECT_EQ(device.Read(in, 5, 50, got), TSerialStatus::TimedOut);
  EXPECT_EQ(got, 0u);

  PeerWrite("AB");
  // Two bytes arrived where five were asked: the result is TimedOut, with got = 2 and the bytes
  // stored.
  EXPECT_EQ(device.Read(in, 5, 200, got), TSerialStatus::TimedOut);
  EXPECT_EQ(got, 2u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(in), 2), "AB");

  // Read-ahead is served in order and counted as waiting.
  PeerWrite("CDEFG");
  ASSERT_EQ(device.Read(in, 1, 1000, got), TSerialStatus::Ok);
  EXPECT_EQ(in[0], 'C');
  // After 'C' is taken, the other four bytes are already held and count as waiting.
  EXPECT_EQ(device.BytesWaiting(), 4u);
  ASSERT_EQ(device.Read(in, 4, 1000, got), TSerialStatus::Ok);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(in), 4), "DEFG");
}

TEST_F(SerialDeviceTest, PurgeDropsUnreadInput) {
  TSerialDevice device;
  device.Purge();  // closed: harmless
  ASSERT_EQ(device.Open(path_, {}), TSerialOpenResult::Ok);
  PeerWrite("stale");
  uint8_t byte;
  size_t got;
  // Reading one byte first makes sure "stale" has reached the device before Purge, so Purge has
  // bytes to drop.
  ASSERT_EQ(device.Read(&byte, 1, 1000, got), TSerialStatus::Ok);
  device.Purge();
  EXPECT_EQ(device.BytesWaiting(), 0u);
  EXPECT_EQ(device.Read(&byte, 1, 50, got), TSerialStatus::TimedOut);
}

TEST_F(SerialDeviceTest, AHungUpLineIsReportedNotWaitedOn) {
  TSerialDevice device;
  ASSERT_EQ(device.Open(path_, {}), TSerialOpenResult::Ok);
  ::close(master_);
  // -1 keeps TearDown from closing the master a second time.
  master_ = -1;
  uint8_t byte = 0;
  size_t done;
  // Closing the master hangs up the slave; with a 5000 ms timeout, HungUp shows the read did not
  // wait.
  EXPECT_EQ(device.Read(&byte, 1, 5000, done), TSerialStatus::HungUp);
  EXPECT_EQ(device.Write(&byte, 1, 5000, done), TSerialStatus::HungUp);
}

TEST_F(SerialDeviceTest, ClosedDevicesSayNotOpen) {
  TSerialDevice device;
  uint8_t byte = 0;
  size_t done;
  EXPECT_EQ(device.Read(&byte, 1, 10, done), TSerialStatus::NotOpen);
  EXPECT_EQ(device.Write(&byte, 1, 10, done), TSerialStatus::NotOpen);
  EXPECT_EQ(device.BytesWaiting(), 0u);
}

class SerialPortMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tessera-ports-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // The earlier value is saved for TearDown; if it is empty, TearDown unsets the variable.
    const char* old = std::getenv("TESSERA_CONFIG_DIR");
    if (old) old_ = old;
    ::setenv("TESSERA_CONFIG_DIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    if (old_.empty()) {
      ::unsetenv("TESSERA_CONFIG_DIR");
    } else {
      ::setenv("TESSERA_CONFIG_DIR", old_.c_str(), 1);
    }
    std::filesystem::remove_all(dir_);
  }
  std::string dir_, old_;
};

TEST_F(SerialPortMapTest, PortsHaveDefaultsThatTheUserCanReplace) {
  // By default port n maps to /dev/ttyS(n-1), so 12 gives ttyS11; zero and negative ports give an
  // empty path.
  EXPECT_EQ(SerialDevicePath(1), "/dev/ttyS0");
  EXPECT_EQ(SerialDevicePath(12), "/dev/ttyS11");
  EXPECT_EQ(SerialDevicePath(0), "");
  EXPECT_EQ(SerialDevicePath(-3), "");

  SetSerialDeviceOverride(2, "/dev/ttyUSB0");
  EXPECT_EQ(SerialDeviceOverride(2), "/dev/ttyUSB0");
  EXPECT_EQ(SerialDevicePath(2), "/dev/ttyUSB0");
  EXPECT_EQ(SerialDevicePath(3), "/dev/ttyS2");
  EXPECT_EQ(DefaultSerialDevicePath(2), "/dev/ttyS1");

  // Setting an empty override removes it, and the default path returns.
  SetSerialDeviceOverride(2, "");
  EXPECT_EQ(SerialDeviceOverride(2), "");
  EXPECT_EQ(SerialDevicePath(2), "/dev/ttyS1");
  // Port 0 cannot take an override, and setting one throws ETessera.
  EXPECT_THROW(SetSerialDeviceOverride(0, "/dev/null"), ETessera);
}

}  // namespace
}  // namespace tessera
