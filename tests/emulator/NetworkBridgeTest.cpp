// The virtual printer on the network, as clients see it over real TCP connections.

#include "emulator/TcpBridge.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "emulator/VirtualPrinter.h"
#include "platform/Errors.h"
#include "support/TestFiles.h"

namespace tessera {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

// One TCP client of the bridge.
class TClient {
 public:
  explicit TClient(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) Close();
  }
  ~TClient() { Close(); }
  bool Connected() const { return fd_ >= 0; }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  void SendAll(const std::string& bytes) {
    for (size_t done = 0; done < bytes.size();) {
      const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }
  void HalfClose() { ::shutdown(fd_, SHUT_WR); }
  // Reads until `end` has arrived, the connection ends or the time is up; `closed` tells
  // whether it ended.
  std::string ReadUntil(const std::string& end, milliseconds limit, bool* closed = nullptr) {
    std::string out;
    char buffer[4096];
    const auto deadline = steady_clock::now() + limit;
    if (closed) *closed = false;
    while (steady_clock::now() < deadline && (end.empty() || !out.ends_with(end))) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) {
        if (closed) *closed = true;
        break;
      }
      out.append(buffer, static_cast<size_t>(n));
    }
    return out;
  }
  std::string Exchange(const std::string& command) {
    SendAll(command + "\r\n");
    return ReadUntil("\r\n>", milliseconds(5000));
  }
  int Fd() const { return fd_; }

 private:
  int fd_ = -1;
};

class NetworkBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::TestFolderPath("tessera-bridge");
    fs::remove_all(dir_);
    options_.output_dir = (dir_ / "labels").string();
  }
  void TearDown() override {
    bridge_.reset();
    printer_.reset();
    fs::remove_all(dir_);
  }
  TTcpBridge& Started(TTcpBridgeOptions bridge_options = {}) {
    printer_ = std::make_unique<TVirtualPrinter>(options_);
    printer_->Start();
    bridge_ = std::make_unique<TTcpBridge>(printer_->DevicePath(), options_.speed, "127.0.0.1:0",
                                           bridge_options);
    bridge_->Start();
    return *bridge_;
  }

  fs::path dir_;
  TVirtualPrinterOptions options_;
  std::unique_ptr<TVirtualPrinter> printer_;
  std::unique_ptr<TTcpBridge> bridge_;
};

TEST_F(NetworkBridgeTest, ListenTakesNumericPortsOnly) {
  Started();  // a terminal to join
  const struct {
    const char* listen;
    bool accepted;
  } cases[] = {
      {"127.0.0.1:http", false}, {"127.0.0.1:99999", false}, {"127.0.0.1:65536", false},
      {"127.0.0.1:-1", false},   {"127.0.0.1:", false},      {"127.0.0.1:91a", false},
      {"no-port", false},        {"127.0.0.1:0", true},      {"[::1]:0", true},
  };
  for (const auto& c : cases) {
    TTcpBridge bridge(printer_->DevicePath(), options_.speed, c.listen);
    if (c.accepted) {
      // IPv6 may be missing on the machine: then only the reason may differ.
      try {
        bridge.Start();
        EXPECT_GT(bridge.Port(), 0) << c.listen;
        EXPECT_FALSE(bridge.EveryInterface()) << c.listen;
      } catch (const ETessera& error) {
        EXPECT_EQ(std::string(c.listen), "[::1]:0") << error.what();
      }
    } else {
      EXPECT_THROW(bridge.Start(), ETessera) << c.listen;
    }
  }
  TTcpBridge every(printer_->DevicePath(), options_.speed, ":0");
  every.Start();
  EXPECT_TRUE(every.EveryInterface());
}

// A second station on a queueing listener waits, unserved, while the first holds the
// printer, and is served once it lets go; without the queue it is turned away at once.
TEST_F(NetworkBridgeTest, SecondClientWaitsItsTurnOnlyWithTheQueue) {
  for (bool queue : {true, false}) {
    SCOPED_TRACE(queue ? "queue" : "no queue");
    TTcpBridge& bridge = Started({.queue = queue});
    TClient first(bridge.Port());
    ASSERT_TRUE(first.Connected());
    ASSERT_EQ(first.Exchange("O"), "O\r\nNORVIK RK31 virtual printer\r\n>");
    TClient second(bridge.Port());
    ASSERT_TRUE(second.Connected());
    second.SendAll("O\r\n");
    bool closed = false;
    const std::string early = second.ReadUntil("\r\n>", milliseconds(1000), &closed);
    EXPECT_EQ(early, "");
    EXPECT_EQ(closed, !queue);
    // The first is still served, undisturbed.
    EXPECT_EQ(first.Exchange("O"), "O\r\nNORVIK RK31 virtual printer\r\n>");
    first.Close();
    if (queue) {
      EXPECT_EQ(second.ReadUntil("\r\n>", milliseconds(8000)),
                "O\r\nNORVIK RK31 virtual printer\r\n>");
      EXPECT_EQ(bridge.Served(), 2);
    } else {
      EXPECT_EQ(bridge.Served(), 1);
    }
    bridge_.reset();
    printer_.reset();
  }
}

// A local program holding the printer's line: a queued connection waits for it to let go,
// an unqueued one is turned away.
TEST_F(NetworkBridgeTest, LocalProgramOnTheLineKeepsTheQueueWaiting) {
  for (bool queue : {true, false}) {
    SCOPED_TRACE(queue ? "queue" : "no queue");
    TTcpBridge& bridge = Started({.queue = queue});
    int local = ::open(printer_->DevicePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(local, 0);
    ASSERT_EQ(::flock(local, LOCK_EX | LOCK_NB), 0);
    TClient client(bridge.Port());
    ASSERT_TRUE(client.Connected());
    client.SendAll("O\r\n");
    bool closed = false;
    EXPECT_EQ(client.ReadUntil("\r\n>", milliseconds(800), &closed), "");
    EXPECT_EQ(closed, !queue);
    ::close(local);
    if (queue) {
      EXPECT_EQ(client.ReadUntil("\r\n>", milliseconds(5000)),
                "O\r\nNORVIK RK31 virtual printer\r\n>");
    }
    EXPECT_EQ(bridge.Served(), queue ? 1 : 0);
    bridge_.reset();
    printer_.reset();
  }
}

// The spooler's socket backend sends the whole job, half-closes and reads what comes
// back: every byte reaches the printer and the answers still come. A client that closes
// outright gets no answers, but what it sent is still printed.
TEST_F(NetworkBridgeTest, JobsOfClientsThatStopSendingArePrinted) {
  options_.speed = 115200;  // 100 KB take about 9 s on this line
  const struct {
    size_t picture_bytes;
    bool half_close;
  } cases[] = {{100 * 1024, true}, {8 * 1024, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.half_close ? "half-close" : "close");
    fs::remove_all(options_.output_dir);
    TTcpBridge& bridge = Started();
    TClient client(bridge.Port());
    ASSERT_TRUE(client.Connected());
    const std::string picture(c.picture_bytes, '\x55');
    client.SendAll("GM\"BIG\"," + std::to_string(picture.size()) + "\r\n" + picture +
                   "N\r\nA8,16,0,2,1,1,N,\"Hi\"\r\nP\r\n");
    if (c.half_close) {
      client.HalfClose();
      bool closed = false;
      const std::string answers = client.ReadUntil("", milliseconds(30000), &closed);
      EXPECT_TRUE(closed);  // the bridge ends the connection once the printer is quiet
      EXPECT_TRUE(answers.ends_with("P\r\n\r\n>")) << answers;
    } else {
      client.Close();
    }
    for (int i = 0; i < 300 && printer_->PrintedFiles().empty(); ++i) {
      std::this_thread::sleep_for(milliseconds(50));
    }
    EXPECT_EQ(printer_->PrintedFiles().size(), 1u);
    bridge_.reset();
    printer_.reset();
  }
}

// A client that sends as fast as it can is slowed to the line's pace: what the bridge and
// the kernel take from it stays bounded.
TEST_F(NetworkBridgeTest, FloodingClientIsHeldBack) {
  TTcpBridge& bridge = Started();
  TClient client(bridge.Port());
  ASSERT_TRUE(client.Connected());
  const std::string block(64 * 1024, 'x');
  size_t taken = 0;
  const auto until = steady_clock::now() + milliseconds(1500);
  while (steady_clock::now() < until) {
    const ssize_t n = ::send(client.Fd(), block.data(), block.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      taken += static_cast<size_t>(n);
    } else {
      pollfd p{client.Fd(), POLLOUT, 0};
      ::poll(&p, 1, 20);
    }
  }
  // Socket buffers on both ends plus the bridge's ring: a few megabytes, never hundreds.
  EXPECT_LT(taken, 24u * 1024 * 1024);
  EXPECT_GT(taken, TTcpBridge::kBufferBytes);
}

// A client that holds the printer without a word is let go after the idle time-out, and
// the next one is served.
TEST_F(NetworkBridgeTest, IdleClientIsClosedAndTheNextServed) {
  TTcpBridge& bridge = Started({.queue = true, .idle_seconds = 1});
  TClient idle(bridge.Port());
  // Busy longer than the time-out in all, never idle that long: it stays.
  for (int i = 0; i < 4; ++i) {
    if (i > 0) std::this_thread::sleep_for(milliseconds(600));
    ASSERT_EQ(idle.Exchange("O"), "O\r\nNORVIK RK31 virtual printer\r\n>") << i;
  }
  TClient next(bridge.Port());
  next.SendAll("O\r\n");
  const auto start = steady_clock::now();
  bool closed = false;
  idle.ReadUntil("", milliseconds(5000), &closed);
  EXPECT_TRUE(closed);
  EXPECT_GE(steady_clock::now() - start, milliseconds(700));
  EXPECT_EQ(next.ReadUntil("\r\n>", milliseconds(5000)), "O\r\nNORVIK RK31 virtual printer\r\n>");
}

}  // namespace
}  // namespace tessera
