// Printers on the network: tcp://HOST:PORT names, refused and reset connections, one
// exchange at a time per printer, and the virtual printer served over TCP.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "emulator/TcpBridge.h"
#include "emulator/VirtualPrinter.h"
#include "link/CPrinter.h"
#include "link/CommPort.h"
#include "platform/SerialDevice.h"
#include "platform/TcpLine.h"
#include "support/PrivateSettingsTest.h"

namespace tessera {
namespace {

// One parsing case: the name, whether ParseTcpPath must accept it, and the host and port it must
// hand back; host and port are checked only for accepted cases.
struct TPathCase {
  std::string path;
  bool ok;
  std::string host, port;
};

// Accepted names may spell the scheme in any letter case, and a bracketed IPv6 host comes back
// without its brackets. Refused names have a single slash after the scheme, a missing or empty
// host or port, port 0 or one above 65535, a port with a non-digit, an unbracketed IPv6 address,
// or no scheme at all.
TEST(TcpPathTest, NamesParseOrAreRefused) {
  const TPathCase cases[] = {
      {"tcp://printer.local:9100", true, "printer.local", "9100"},
      {"tcp://10.0.0.7:4001", true, "10.0.0.7", "4001"},
      {"tcp://[::1]:9100", true, "::1", "9100"},
      {"TCP://printer:9100", true, "printer", "9100"},
      {"Tcp://[::1]:9100", true, "::1", "9100"},
      {"tcp:/printer:9100", false, "", ""},
      {"tcp://host", false, "", ""},
      {"tcp://:9100", false, "", ""},
      {"tcp://host:0", false, "", ""},
      {"tcp://host:65536", false, "", ""},
      {"tcp://host:91a0", false, "", ""},
      {"tcp://::1:9100", false, "", ""},
      {"/dev/ttyS0", false, "", ""},
  };
  for (const TPathCase& c : cases) {
    std::string host, port;
    // Streaming the path names the failing case in the message.
    EXPECT_EQ(ParseTcpPath(c.path, host, port), c.ok) << c.path;
    if (c.ok) {
      EXPECT_EQ(host, c.host);
      EXPECT_EQ(port, c.port);
    }
  }
}

// An unbracketed IPv6 name fails before any lock is taken, so lock_fd stays -1, and the error
// shows the bracketed form. Another malformed name must not get that hint.
TEST(TcpPathTest, AnUnbracketedIpv6AddressIsShownWithBrackets) {
  int lock_fd = -1;
  std::string error;
  EXPECT_EQ(ConnectTcpLine("tcp://::1:9100", 100, lock_fd, error), -1);
  EXPECT_EQ(lock_fd, -1);
  EXPECT_NE(error.find("brackets: tcp://[::1]:9100"), std::string::npos) << error;
  EXPECT_EQ(ConnectTcpLine("tcp://host", 100, lock_fd, error), -1);
  EXPECT_EQ(error.find("brackets"), std::string::npos) << error;
}

// A listening socket on the loopback whose connections a test script answers.
class TPeer {
 public:
  // Binding to port 0 lets the kernel pick a free port, which getsockname then reads back. A
  // failed bind or listen marks the test failed but construction goes on. The thread accepts a
  // single connection, runs the script on it and closes it, so the script sees exactly one client.
  explicit TPeer(std::function<void(int)> script) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd_, 4) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      ADD_FAILURE() << "cannot listen";
    }
    // sin_port is in network byte order, so ntohs turns it into the number used in Path().
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this, script] {
      const int client = ::accept(fd_, nullptr, nullptr);
      // accept returns an error once the destructor shuts the listening socket down, so a peer
      // that nobody connects to still lets its thread end.
      if (client < 0) return;
      script(client);
      ::close(client);
    });
  }
  // The shutdown comes before join so that a thread still blocked in accept returns. Closing the
  // descriptor only after join keeps it valid for as long as the thread uses it.
  ~TPeer() {
    ::shutdown(fd_, SHUT_RDWR);
    thread_.join();
    ::close(fd_);
  }
  std::string Path() const { return "tcp://127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

// Reads a byte at a time so nothing past the newline is consumed. It returns the line including
// its '\n'; if the peer closes or recv fails it returns whatever came before that, which is empty
// on an immediate close.
std::string ReadLine(int fd) {
  std::string line;
  char c;
  while (::recv(fd, &c, 1, 0) == 1) {
    line += c;
    if (c == '\n') break;
  }
  return line;
}

void SendText(int fd, const std::string& text) {
  // MSG_NOSIGNAL turns a send to a closed peer into an error return rather than a SIGPIPE that
  // would end the test process. The ASSERT only leaves this helper, not the script.
  ASSERT_EQ(::send(fd, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
}

class TcpLinkTest : public testing::PrivateSettingsTest {
 protected:
  TcpLinkTest() : PrivateSettingsTest("tessera-tcp") {}
  void SetUp() override {
    PrivateSettingsTest::SetUp();
    // Lock files go to this test's own folder.
    setenv("XDG_RUNTIME_DIR", Dir().c_str(), 1);
  }

  // What the exchange raised, reason included.
  std::string FailureOf(const std::string& path, const std::string& command = "O") {
    TCPrinter printer(TCPrinter::TSettingsMode::Transient);
    printer.DevicePath = path;
    printer.SetShowErrors(false);
    try {
      printer.SendCommand(command);
    } catch (const ECommError& e) {
      return std::string(e.what()) + " | " + e.Detail();
    } catch (const ETessera& e) {
      return e.what();
    }
    return "(answered: " + printer.Answer + ")";
  }
};

TEST_F(TcpLinkTest, ARefusedConnectionSaysWhatToCheck) {
  std::string path;
  {
    // An empty script: the peer accepts once and closes at once.
    TPeer gone([](int) {});
    path = gone.Path();
    // Connect once so the peer's thread ends; afterwards nothing listens on the port.
    TSerialDevice device;
    // This connection lets the peer thread's accept return. Leaving the block destroys the device
    // and then the peer, closing the listener, so the port refuses from then on.
    ASSERT_EQ(device.Open(path, {}), TSerialOpenResult::Ok);
  }
  const std::string failure = FailureOf(path);
  // The expected text joins what() ("Error opening") and the detail, which names the path and what
  // to check.
  EXPECT_NE(failure.find("Error opening | " + path +
                         ": connection refused; check that the printer or device server is on"),
            std::string::npos)
      << failure;
}

TEST_F(TcpLinkTest, APeerThatResetsMidAnswerFailsTheExchange) {
  // The script reads the command, sends the echo and a cut-off answer with no prompt, then sets a
  // zero linger. The close after the script returns then resets the connection.
  TPeer peer([](int client) {
    ReadLine(client);
    SendText(client, "O\r\nNORV");
    // Closing with a zero linger sends a reset instead of an orderly end.
    const linger abort{1, 0};
    ::setsockopt(client, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  });
  const std::string failure = FailureOf(peer.Path());
  EXPECT_NE(failure.find("did not answer"), std::string::npos) << failure;
  // The OS reason reaches the failure text alongside the program's own wording.
  EXPECT_NE(failure.find("Connection reset by peer"), std::string::npos) << failure;
}

TEST_F(TcpLinkTest, APeerThatClosesMidAnswerSaysSo) {
  TPeer peer([](int client) {
    ReadLine(client);
    // With no linger change, the close after the script is an orderly end, reported differently
    // from a reset.
    SendText(client, "O\r\nNORV");
  });
  const std::string failure = FailureOf(peer.Path());
  EXPECT_NE(failure.find("the printer closed the connection"), std::string::npos) << failure;
}

TEST_F(TcpLinkTest, APeerThatNeverAnswersTimesOut) {
  TPeer peer([](int client) {
    ReadLine(client);
    // Keeps the connection open and silent until the client gives up and closes, which makes this
    // ReadLine return.
    ReadLine(client);  // until the program closes its end
  });
  const std::string failure = FailureOf(peer.Path());
  EXPECT_NE(failure.find("The printer did not answer \"O\": nothing came back"), std::string::npos)
      << failure;
}

// While the first device is open it holds this printer's lock, so a second Open to the same path
// gets CannotOpen. Once the first closes, the second connects, which completes in the listen
// backlog even though the peer accepts only once.
TEST_F(TcpLinkTest, OneExchangeAtATimePerPrinter) {
  TPeer peer([](int client) { ReadLine(client); });
  TSerialDevice first, second;
  ASSERT_EQ(first.Open(peer.Path(), {}), TSerialOpenResult::Ok);
  EXPECT_EQ(second.Open(peer.Path(), {}), TSerialOpenResult::CannotOpen);
  EXPECT_NE(second.LastError().find("in use: another exchange with this printer"),
            std::string::npos)
      << second.LastError();
  first.Close();
  EXPECT_EQ(second.Open(peer.Path(), {}), TSerialOpenResult::Ok);
}

TEST_F(TcpLinkTest, TheVirtualPrinterServesOverTcpAsOnItsLine) {
  // The virtual printer writes printed labels under output_dir. The bridge forwards a loopback TCP
  // port, chosen by the kernel through ":0", to the virtual printer's device line.
  TVirtualPrinterOptions options;
  options.output_dir = Dir() + "/labels";
  options.speed = 115200;
  TVirtualPrinter virtual_printer(options);
  virtual_printer.Start();
  TTcpBridge bridge(virtual_printer.DevicePath(), options.speed, "127.0.0.1:0");
  bridge.Start();

  TCPrinter printer(TCPrinter::TSettingsMode::Transient);
  printer.DevicePath = "tcp://127.0.0.1:" + std::to_string(bridge.Port());
  printer.Speed = 115200;
  printer.SendCommand("O");
  // The answer to "O" carries the virtual printer's identity text followed by the prompt.
  EXPECT_NE(printer.Answer.find("NORVIK RK31 virtual printer\r\n>"), std::string::npos)
      << printer.Answer;
  printer.UploadForm({"N", "Q80,24", "A8,8,0,2,1,1,N,\"NET\""}, 0, kNoPanel);
  printer.SendCommand("P1,2");
  // The print command is answered with its echo, an empty line and the prompt, and two label files
  // appear.
  EXPECT_EQ(printer.Answer, "P1,2\r\n\r\n>");
  EXPECT_EQ(virtual_printer.PrintedFiles().size(), 2u);
  // Every exchange was its own connection, each drained before the next.
  EXPECT_EQ(bridge.Served(), 3);
  // The bridge stops before the printer it forwards to.
  bridge.Stop();
  virtual_printer.Stop();
}

}  // namespace
}  // namespace tessera
