/*
 * Tests an in-process virtual printer through its published link, the way a host program would use
 * it. TLine opens the link as a raw serial port, writes commands ending in CR LF, and reads the
 * answers in one of several ways: up to the "\r\n>" prompt, until the line goes quiet, for a fixed
 * time, or as a single read. The fixture puts the link, the store and the label folder inside a
 * fresh test folder. Started replaces any running printer with a new one built from the current
 * options_, so each test sets its options first and then calls Started.
 */
#include "emulator/VirtualPrinter.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "emulator/EmulatorSupport.h"
#include "platform/Convert.h"
#include "platform/Errors.h"
#include "platform/PngFile.h"
#include "support/TestFiles.h"

namespace tessera {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

// The program's side of the line, as plain termios: raw 8N1 at a speed, exclusive.
class TLine {
 public:
  TLine(const std::string& path, speed_t speed) {
    // The line is opened non-blocking so that no read or write can hang the test. TIOCEXCL asks
    // for exclusive use and flock takes a non-blocking exclusive lock. Open() is true only when
    // the open and the lock both succeed, which is how a second opener is seen to fail. If the
    // open fails, fd_ stays -1 and the setup is skipped.
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) return;
    ioctl(fd_, TIOCEXCL);
    locked_ = flock(fd_, LOCK_EX | LOCK_NB) == 0;
    termios t{};
    tcgetattr(fd_, &t);
    cfmakeraw(&t);
    // CLOCAL ignores the modem control lines and CREAD turns on the receiver. Together with raw
    // mode and both speeds set, this gives 8N1 at the given speed.
    t.c_cflag |= CLOCAL | CREAD;
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    tcsetattr(fd_, TCSANOW, &t);
    // Drops anything queued before this open, so reads see only bytes that arrive afterwards.
    tcflush(fd_, TCIOFLUSH);
  }
  ~TLine() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Open() const { return fd_ >= 0 && locked_; }

  void Write(const std::string& bytes) {
    // Loops until every byte is written. On a short or refused write, which happens when the
    // non-blocking output buffer is full, it waits up to 100 ms for room and tries again.
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
      } else {
        pollfd p{fd_, POLLOUT, 0};
        poll(&p, 1, 100);
      }
    }
  }
  // Reads until the line has been quiet for `quiet`.
  std::string ReadToQuiet(milliseconds quiet = milliseconds(300)) {
    // Returns as soon as no byte arrives within `quiet`, or when a read fails. It is used where an
    // answer ends without a prompt, or where nothing at all is expected (an empty result).
    std::string out;
    char buffer[4096];
    for (;;) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(quiet.count())) <= 0) return out;
      ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n <= 0) return out;
      out.append(buffer, static_cast<size_t>(n));
    }
  }
  // What the next read brings (a few bytes, not the whole answer).
  std::string ReadSome() {
    // Waits up to one second and then makes a single read of at most 64 bytes; the result is empty
    // when nothing came.
    char buffer[64];
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 1000) <= 0) return {};
    ssize_t n = ::read(fd_, buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
  }
  // Reads up to the prompt or the time limit, whichever comes first.
  std::string ReadToPrompt(milliseconds limit = milliseconds(10000)) {
    // Stops once the text read so far ends in CR LF ">", or when the deadline passes. Polling in
    // 100 ms steps lets the deadline be checked on a silent line. On timeout it returns whatever
    // arrived.
    std::string out;
    char buffer[4096];
    const auto deadline = steady_clock::now() + limit;
    while (!out.ends_with("\r\n>") && steady_clock::now() < deadline) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<size_t>(n));
    }
    return out;
  }
  // Everything that arrives within the time (the line need not go quiet).
  std::string ReadFor(milliseconds time) {
    std::string out;
    char buffer[4096];
    const auto deadline = steady_clock::now() + time;
    // Each poll waits for the time left plus 1 ms, so the last poll does not get a zero timeout.
    // The loop ends early only when a read fails.
    for (auto now = steady_clock::now(); now < deadline; now = steady_clock::now()) {
      pollfd p{fd_, POLLIN, 0};
      const auto left = std::chrono::duration_cast<milliseconds>(deadline - now).count();
      if (poll(&p, 1, static_cast<int>(left) + 1) <= 0) continue;
      ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<size_t>(n));
    }
    return out;
  }
  // Sends a command with CR LF and reads its answer up to the prompt (or the quiet).
  std::string Exchange(const std::string& command) {
    Write(command + "\r\n");
    return ReadToPrompt();
  }
  // Whether the far end has gone (a hang-up), waiting up to the time for it.
  bool HungUp(milliseconds time) {
    // A hang-up shows up as POLLHUP or POLLERR, as end of file, or as EIO from read. Any ordinary
    // data read here is discarded. Returns false if none of these happens within the time.
    const auto deadline = steady_clock::now() + time;
    char buffer[256];
    while (steady_clock::now() < deadline) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 100) > 0) {
        if (p.revents & (POLLHUP | POLLERR)) return true;
        ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n == 0 || (n < 0 && errno == EIO)) return true;
      }
    }
    return false;
  }

 private:
  int fd_ = -1;
  bool locked_ = false;
};

class VirtualPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets a fresh folder with the link, the store and the label folder inside it.
    dir_ = testing::TestFolderPath("tessera-vp");
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    options_.link_path = (dir_ / "printer").string();
    options_.store_dir = (dir_ / "store").string();
    options_.output_dir = (dir_ / "labels").string();
  }
  void TearDown() override {
    // The printer is destroyed before the folder is removed, so it takes down its link and device
    // while the folder still exists.
    printer_.reset();
    fs::remove_all(dir_);
  }
  TVirtualPrinter& Started() {
    // Reassigning printer_ destroys any earlier printer, so calling Started again inside a loop
    // restarts with the current options.
    printer_ = std::make_unique<TVirtualPrinter>(options_);
    printer_->Start();
    return *printer_;
  }

  fs::path dir_;
  TVirtualPrinterOptions options_;
  std::unique_ptr<TVirtualPrinter> printer_;
};

TEST_F(VirtualPrinterTest, EchoesAndAnswersThroughThePublishedLink) {
  TVirtualPrinter& printer = Started();
  ASSERT_TRUE(fs::is_symlink(options_.link_path));
  // The link must point at the device path the printer reports.
  EXPECT_EQ(fs::read_symlink(options_.link_path).string(), printer.DevicePath());
  TLine line(options_.link_path, B9600);
  ASSERT_TRUE(line.Open());
  // The answer is the echoed command with CR LF, the identity line, and the prompt.
  EXPECT_EQ(line.Exchange("O"), "O\r\nNORVIK RK31 virtual printer\r\n>");
  // Nothing follows the prompt.
  EXPECT_EQ(line.ReadToQuiet(milliseconds(200)), "");
  std::string report = line.Exchange("o");
  // Switch 1 on by default: the program sends the label length it designed.
  EXPECT_NE(report.find("DIP switches: 10000000\r\n"), std::string::npos) << report;
}

TEST_F(VirtualPrinterTest, StaysSilentAtAnyOtherSpeed) {
  // The printer is set to 19200. Opening at each of the three lower speeds and sending FI gets
  // nothing back, while the same command at 19200 gets the forms listing of an empty store.
  options_.speed = 19200;
  Started();
  for (speed_t other : {B2400, B4800, B9600}) {
    TLine line(options_.link_path, other);
    ASSERT_TRUE(line.Open());
    line.Write("FI\r\n");
    EXPECT_EQ(line.ReadToQuiet(), "");
  }
  TLine line(options_.link_path, B19200);
  EXPECT_EQ(line.Exchange("FI"), "FI\r\nForms\r\nFree: 4096\r\n>");
}

TEST_F(VirtualPrinterTest, SurvivesTheProgramOpeningAndClosingForEveryExchange) {
  Started();
  // Five opens and closes in a row each get a full answer to an empty line: the echoed CR LF, an
  // empty answer line, and the prompt.
  for (int i = 0; i < 5; ++i) {
    TLine line(options_.link_path, B9600);
    ASSERT_TRUE(line.Open()) << "exchange " << i;
    ASSERT_EQ(line.Exchange(""), "\r\n\r\n>") << "exchange " << i;
  }
  // While the program holds the port, a second opener cannot take it.
  TLine first(options_.link_path, B9600);
  ASSERT_TRUE(first.Open());
  // The second open fails while the first holder keeps its exclusive use and lock.
  TLine second(options_.link_path, B9600);
  EXPECT_FALSE(second.Open());
}

TEST_F(VirtualPrinterTest, ExclusiveOpenDoesNotOutliveTheCloseForOrdinaryUsers) {
  // The test needs root, because it has to switch to an unprivileged user.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to switch to an ordinary user";
  TVirtualPrinter& printer = Started();
  // The device is opened to everyone so the unprivileged child can open it.
  chmod(printer.DevicePath().c_str(), 0666);
  pid_t child = fork();
  if (child == 0) {
    // The exit code tells what happened: 2 if dropping privileges failed, 1 if an open failed, 0
    // if all three opens worked. Each open after the first must succeed even though the previous
    // holder asked for exclusive use before closing.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    for (int i = 0; i < 3; ++i) {
      int fd = ::open(printer.DevicePath().c_str(), O_RDWR | O_NOCTTY);
      if (fd < 0) _exit(1);
      ioctl(fd, TIOCEXCL);
      ::close(fd);
      usleep(50 * 1000);  // the printer notices the close
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "an open after an exclusive close failed";
}

TEST_F(VirtualPrinterTest, FormRoundTripListingAndPrintedLabel) {
  {
    // The form is sent one command per fresh connection, and each command gets its echo, an empty
    // answer line, and the prompt. Started below replaces this printer, so the form must come back
    // from the store folder.
    Started();
    const std::vector<std::string> form = {"FS\"SHIP\"",     "V00,06,R0,\"Order\"",
                                           "Q240,24",        "A8,16,0,2,1,1,N,\"Order \"V00\"\"",
                                           "X4,4,2,300,200", "FE"};
    for (const std::string& command : form) {
      TLine line(options_.link_path, B9600);
      ASSERT_EQ(line.Exchange(command), command + "\r\n\r\n>");
    }
  }
  // Stored forms outlive the printer.
  Started();
  TLine line(options_.link_path, B9600);
  std::vector<testing::TListed> entries;
  std::string end;
  // ReadListing splits the FI answer into entries and its closing line. The free count, 4096 for
  // an empty store in the speed test, is one lower after storing one form.
  ASSERT_TRUE(testing::ReadListing(line.Exchange("FI"), entries, end));
  EXPECT_EQ(entries, (std::vector<testing::TListed>{{"SHIP", 1}}));
  EXPECT_EQ(end, "Free: 4095");
  std::string form = line.Exchange("FI\"SHIP\"");
  EXPECT_NE(form.find("\r\nA8,16,0,2,1,1,N,\"Order \"V00\"\"\r\n"), std::string::npos) << form;

  // FR recalls the form. The "?" that follows makes the printer prompt with the variable's name
  // and a question mark, with no ">", so ReadToQuiet is used.
  EXPECT_EQ(line.Exchange("FR\"SHIP\""), "FR\"SHIP\"\r\n\r\n>");
  line.Write("?\r\n");
  EXPECT_EQ(line.ReadToQuiet(), "?\r\nOrder?");
  EXPECT_EQ(line.Exchange("77"), "77\r\n\r\n>");
  // "P2,1" gives two files, numbered from label-000001.png.
  EXPECT_EQ(line.Exchange("P2,1"), "P2,1\r\n\r\n>");
  std::vector<std::string> files = printer_->PrintedFiles();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(fs::path(files[0]).filename(), "label-000001.png");
  TBitmap label = LoadPng(files[1]);
  EXPECT_EQ(label.Width(), 384);
  // The height comes from the form's Q240. The X4,4,2,300,200 box puts (4,100) on its left border
  // and leaves (200,100) inside it white.
  EXPECT_EQ(label.Height(), 240);
  EXPECT_TRUE(label.IsBlack(4, 100));     // the box border
  EXPECT_FALSE(label.IsBlack(200, 100));  // its inside
}

TEST_F(VirtualPrinterTest, UploadedGraphicComesBackByteForByte) {
  Started();
  // Builds 3000 bytes that include zero bytes. The GM line gives the length, so the printer takes
  // exactly that many raw bytes after the command line as picture data.
  std::string picture(3000, '\0');
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<char>((i * 131) ^ (i >> 3));
  {
    TLine line(options_.link_path, B9600);
    line.Write("GM\"LOGO\",3000\r\n" + picture);
    EXPECT_EQ(line.ReadToPrompt(), "GM\"LOGO\",3000\r\n\r\n>");
  }
  TLine line(options_.link_path, B9600);
  line.Write("GI\"LOGO\"\r\n");
  // The picture comes back right after the echo with no prompt after it, so the answer is read
  // until the line goes quiet.
  EXPECT_EQ(line.ReadToQuiet(), "GI\"LOGO\"\r\n\r" + picture);
}

// An identity of this length makes "O" a long answer.
std::string LongIdentity() {
  std::string identity;
  for (int i = 0; i < 100; ++i) identity += Format("LINE %04d ", i);
  return identity;
}

TEST_F(VirtualPrinterTest, BytesTakeTheirTimeOnTheLineBothWays) {
  options_.identity = LongIdentity();  // the answer to "O" is 1008 bytes
  const struct {
    int32_t speed;
    speed_t code;
  } speeds[] = {{9600, B9600}, {38400, B38400}};
  for (const auto& s : speeds) {
    options_.speed = s.speed;
    Started();
    TLine line(options_.link_path, s.code);
    ASSERT_TRUE(line.Open());
    // Ten bit times a byte.
    const double seconds_per_byte = 10.0 / s.speed;
    auto start = steady_clock::now();
    const std::string answer = line.Exchange("O");
    std::chrono::duration<double> took = steady_clock::now() - start;
    ASSERT_EQ(answer, "O\r\n" + options_.identity + "\r\n>");
    EXPECT_GE(took.count(), 0.97 * seconds_per_byte * answer.size()) << s.speed;

    // Received bytes too: the upload's prompt cannot come before its 1000 bytes are in.
    const std::string upload = "GM\"DATA\",1000\r\n" + std::string(1000, 'x');
    // The upload is 15 bytes of command line plus 1000 bytes of data, so at 9600 the prompt cannot
    // arrive before about 1.02 s.
    start = steady_clock::now();
    line.Write(upload);
    EXPECT_EQ(line.ReadToPrompt(), "GM\"DATA\",1000\r\n\r\n>");
    took = steady_clock::now() - start;
    EXPECT_GE(took.count(), 0.97 * seconds_per_byte * upload.size()) << s.speed;
    // Stops this printer, and with it its link, before the next speed starts a new printer on the
    // same path.
    printer_.reset();
  }
}

TEST_F(VirtualPrinterTest, AnswerStillOnTheWireArrivesAfterAReopen) {
  options_.identity = LongIdentity();
  Started();
  const std::string full = "O\r\n" + options_.identity + "\r\n>";
  std::string first;
  {
    // The first connection reads one chunk of the answer and then closes while most of the answer
    // is still being sent.
    TLine line(options_.link_path, B9600);
    line.Write("O\r\n");
    first = line.ReadSome();
    ASSERT_FALSE(first.empty());
  }
  TLine again(options_.link_path, B9600);
  ASSERT_TRUE(again.Open());
  const std::string rest = again.ReadToPrompt();
  // Most of the answer was still to be sent: it comes, and ends in the prompt.
  EXPECT_GT(rest.size(), 500u);
  EXPECT_TRUE(full.ends_with(rest)) << rest;
  // Nothing is sent twice: the first chunk and the rest together are no longer than the full
  // answer.
  EXPECT_LE(first.size() + rest.size(), full.size());
  // A new exchange afterwards gets only its own answer.
  EXPECT_EQ(again.Exchange(""), "\r\n\r\n>");
}

TEST_F(VirtualPrinterTest, WhatIsSentWhileTheLineIsClosedIsLost) {
  options_.identity = LongIdentity();
  Started();
  const std::string full = "O\r\n" + options_.identity + "\r\n>";
  std::string first;
  {
    TLine line(options_.link_path, B9600);
    line.Write("O\r\n");
    first = line.ReadSome();
  }
  std::this_thread::sleep_for(milliseconds(500));  // about 480 bytes go by unheard
  TLine again(options_.link_path, B9600);
  const std::string rest = again.ReadToPrompt();
  EXPECT_TRUE(rest.ends_with("\r\n>")) << rest;
  EXPECT_TRUE(full.ends_with(rest)) << rest;
  // About 480 bytes go by at 9600 during the pause, and at least 300 of them must be missing from
  // what the two reads saw.
  EXPECT_LE(first.size() + rest.size(), full.size() - 300);
  // Nothing was waiting to mix into the next exchange.
  EXPECT_EQ(again.Exchange("O"), full);
}

TEST_F(VirtualPrinterTest, TrailingSpaceFollowsEveryPromptWhenAskedFor) {
  // With trailing on, every prompt is followed by a space. Two commands in one write ("O" and an
  // empty line) give two answers, each ending in "> ".
  options_.trailing = true;
  Started();
  TLine line(options_.link_path, B9600);
  line.Write("O\r\n\r\n");
  EXPECT_EQ(line.ReadToQuiet(), "O\r\nNORVIK RK31 virtual printer\r\n> \r\n\r\n> ");
}

TEST_F(VirtualPrinterTest, FaultsDoWhatTheySay) {
  using TCheck = std::function<void(TLine&, TVirtualPrinter&)>;
  const std::string sound = "O\r\nNORVIK RK31 virtual printer\r\n>";
  struct Case {
    const char* name;
    std::function<void(TVirtualPrinterOptions&)> set;
    TCheck check;
  } cases[] = {
      {"silent", [](auto& o) { o.fault = TFaultMode::Silent; },
       [](TLine& line, TVirtualPrinter&) {
         // With the silent fault, nothing comes back, not even the echo.
         line.Write("O\r\n");
         EXPECT_EQ(line.ReadToQuiet(milliseconds(500)), "");
       }},
      {"echo only", [](auto& o) { o.fault = TFaultMode::EchoOnly; },
       [](TLine& line, TVirtualPrinter&) {
         line.Write("O\r\nFI\r\n");
         // With echo only, both lines are echoed, with no answers and no prompts.
         EXPECT_EQ(line.ReadToQuiet(milliseconds(500)), "O\r\nFI\r\n");
       }},
      {"garbage", [](auto& o) { o.fault = TFaultMode::Garbage; },
       [](TLine& line, TVirtualPrinter&) {
         line.Write("O\r\n");
         // With garbage, something does arrive, but it has no prompt and does not start with the
         // echo.
         const std::string answer = line.ReadToQuiet(milliseconds(500));
         EXPECT_FALSE(answer.empty());
         EXPECT_EQ(answer.find('>'), std::string::npos) << answer;
         EXPECT_NE(answer.rfind("O\r\n", 0), 0u) << answer;
       }},
      {"refuse", [](auto& o) { o.refuse = "FK"; },
       [&](TLine& line, TVirtualPrinter&) {
         // A command starting with the refused prefix gets an error line and the prompt, and other
         // commands still get ordinary answers.
         EXPECT_EQ(line.Exchange("FK\"LOGO\""), "FK\"LOGO\"\r\nERROR: refused\r\n>");
         EXPECT_EQ(line.Exchange("O"), sound);
       }},
      {"flood", [](auto& o) { o.fault = TFaultMode::Flood; },
       [](TLine& line, TVirtualPrinter&) {
         line.Write("O\r\n");
         // At 9600 a byte takes about 1.04 ms, so 1.5 s carries about 1440 bytes. The upper bound
         // of 1600 shows the flood keeps to line speed, and the second read shows it keeps going.
         const std::string bytes = line.ReadFor(milliseconds(1500));
         EXPECT_GT(bytes.size(), 1000u);  // about 1440 at 9600
         EXPECT_LT(bytes.size(), 1600u);  // at line speed, no faster
         EXPECT_EQ(bytes.find('>'), std::string::npos);
         EXPECT_GT(line.ReadFor(milliseconds(500)).size(), 300u);  // and on it goes
       }},
      {"stall", [](auto& o) { o.stall_after = 10, o.stall_seconds = 1.0; },
       [&](TLine& line, TVirtualPrinter&) {
         line.Write("O\r\n");
         // With a stall after 10 bytes for 1 s, the first 10 bytes arrive and then nothing for the
         // rest of 700 ms. After the stall the remainder arrives up to the prompt, and the next
         // answer also stalls but comes through whole.
         EXPECT_EQ(line.ReadFor(milliseconds(700)), sound.substr(0, 10));
         const std::string rest = line.ReadToPrompt();
         EXPECT_EQ(rest, sound.substr(10));
         EXPECT_EQ(line.Exchange("O").size(), sound.size());  // every answer stalls
       }},
      {"hang up after bytes", [](auto& o) { o.hang_up_after = 6; },
       [&](TLine& line, TVirtualPrinter& printer) {
         // With a hang-up after 6 bytes, the first exchange is still whole. After further traffic
         // the line and the printer both report the hang-up.
         EXPECT_EQ(line.Exchange("O"), sound);
         line.Write("O\r\nO\r\n");
         EXPECT_TRUE(line.HungUp(milliseconds(2000)));
         EXPECT_TRUE(printer.HungUp());
       }},
      {"hang up on a command", [](auto& o) { o.hang_up_on = "FI"; },
       [&](TLine& line, TVirtualPrinter& printer) {
         // The hang-up command gets no answer. The line goes down and the printer reports it has
         // hung up.
         EXPECT_EQ(line.Exchange("O"), sound);
         line.Write("FI\r\n");
         EXPECT_TRUE(line.HungUp(milliseconds(2000)));
         EXPECT_TRUE(printer.HungUp());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    options_ = TVirtualPrinterOptions{};
    options_.link_path = (dir_ / "printer").string();
    c.set(options_);
    TVirtualPrinter& printer = Started();
    const std::string device = printer.DevicePath();
    {
      TLine line(options_.link_path, B9600);
      ASSERT_TRUE(line.Open());
      c.check(line, printer);
    }
    if (printer.HungUp()) {
      // Gone like a printer switched off: no device and no link to open.
      EXPECT_FALSE(fs::exists(fs::symlink_status(options_.link_path)));
      EXPECT_FALSE(TLine(device, B9600).Open());
    }
    // The printer is stopped before the next case starts a new one on the same link path.
    printer_.reset();
  }
}

TEST_F(VirtualPrinterTest, FailedPrintAnswersErrorAndServingGoesOn) {
  Started();
  // Keeps the old TMPDIR, telling "unset" apart from "empty", so the exact previous state can be
  // put back after the failing print.
  const char* old = std::getenv("TMPDIR");
  const std::string kept = old ? old : "";
  TBitmap dot(8, 8);
  dot.SetPixel(2, 2, clBlack);
  const std::string picture = testing::MakePcx(dot);
  TLine line(options_.link_path, B9600);
  // Stores a small PCX as "DOT", starts a new label, and places the graphic on it before the
  // print.
  line.Write("GM\"DOT\"," + std::to_string(picture.size()) + "\r\n" + picture);
  ASSERT_TRUE(line.ReadToPrompt().ends_with("\r\n>"));
  ASSERT_EQ(line.Exchange("N"), "N\r\n\r\n>");
  ASSERT_EQ(line.Exchange("GG0,0,\"DOT\""), "GG0,0,\"DOT\"\r\n\r\n>");

  ::setenv("TMPDIR", (dir_ / "nowhere").c_str(), 1);
  const std::string answer = line.Exchange("P");
  if (old) {
    ::setenv("TMPDIR", kept.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
  EXPECT_EQ(answer.rfind("P\r\nERROR: ", 0), 0u) << answer;
  EXPECT_NE(answer.find("TMPDIR"), std::string::npos) << answer;
  EXPECT_TRUE(printer_->PrintedFiles().empty());
  // Still serving, and with a temporary folder the same label prints.
  EXPECT_EQ(line.Exchange("P"), "P\r\n\r\n>");
  EXPECT_EQ(printer_->PrintedFiles().size(), 1u);
}

// The print modes as the program sees them on the line: how long the answer to P takes,
// what it says, and which labels came out.
TEST_F(VirtualPrinterTest, PrintModesAnswerAsTheLabelsComeOut) {
  // Four cases: with 300 ms per label, "P2,2" prints 4 labels and answers no sooner than 1.2 s.
  // With paper out after 3, "P5" stops at 3 of 5. At 200 ms per label, "P1,5" also stops at 3,
  // after 0.6 s. With a hang-up after one print, "P2" leaves 2 files and no answer. Every answer
  // must come within 1.5 s after its minimum time.
  const struct {
    const char* name;
    int64_t print_ms, paper_out_after, hang_up_after_prints;
    const char* print;
    const char* answer;  // after the echo; empty: no answer at all
    double min_seconds;  // the answer comes no earlier
    size_t labels;
  } cases[] = {
      {"print time", 300, 0, 0, "P2,2", "\r\n>", 1.2, 4},
      {"paper out", 0, 3, 0, "P5",
       "ERROR: paper out: 3 of 5 labels printed; load paper and restart the printer\r\n>", 0, 3},
      {"paper out, slow", 200, 3, 0, "P1,5",
       "ERROR: paper out: 3 of 5 labels printed; load paper and restart the printer\r\n>", 0.6, 3},
      {"hang-up as P arrives", 0, 0, 1, "P2", "", 0, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with an empty label folder, so the count of files is for that case only.
    fs::remove_all(options_.output_dir);
    options_.print_ms = c.print_ms;
    options_.paper_out_after = c.paper_out_after;
    options_.hang_up_after_prints = c.hang_up_after_prints;
    TVirtualPrinter& printer = Started();
    TLine line(options_.link_path, B9600);
    ASSERT_TRUE(line.Open());
    ASSERT_EQ(line.Exchange("N"), "N\r\n\r\n>");
    ASSERT_EQ(line.Exchange("A8,16,0,2,1,1,N,\"Hi\""), "A8,16,0,2,1,1,N,\"Hi\"\r\n\r\n>");
    const auto start = steady_clock::now();
    line.Write(std::string(c.print) + "\r\n");
    // An empty expected answer means the case expects a hang-up instead of a reply.
    if (*c.answer == '\0') {
      EXPECT_TRUE(line.HungUp(milliseconds(3000)));
      EXPECT_TRUE(printer.HungUp());
    } else {
      EXPECT_EQ(line.ReadToPrompt(), std::string(c.print) + "\r\n" + c.answer);
      const double seconds = std::chrono::duration<double>(steady_clock::now() - start).count();
      EXPECT_GE(seconds, c.min_seconds);
      EXPECT_LT(seconds, c.min_seconds + 1.5);
    }
    std::vector<std::string> files = printer.PrintedFiles();
    EXPECT_EQ(files.size(), c.labels);
    for (const std::string& file : files) EXPECT_TRUE(fs::exists(file)) << file;
    printer_.reset();
  }
}

// Started with its defaults, the printer prints a label as long as its Q line says; a label
// that leaves the length to the printer gets the stock's length, or the sensed one.
TEST_F(VirtualPrinterTest, LabelLengthFollowsTheQLineOrTheStock) {
  // A Q600 label is 600 dots high whatever the stock. A Q0 label takes the stock's 400 or 640.
  // With sensing on, the height only has to fall between 17 and 99, because the text starts at y =
  // 16.
  const struct {
    const char* q;
    int32_t stock_length;
    bool sense;
    int32_t height;
  } cases[] = {
      {"Q600,24", 400, false, 600},
      {"Q0,24", 400, false, 400},
      {"Q0,24", 640, false, 640},
      {"Q0,24", 640, true, 0},  // sensed: just below the text, whatever the stock
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Format("%s stock %d", c.q, c.stock_length));
    fs::remove_all(options_.output_dir);
    options_.stock_length = c.stock_length;
    options_.sense_length = c.sense;
    TVirtualPrinter& printer = Started();
    TLine line(options_.link_path, B9600);
    ASSERT_TRUE(line.Open());
    ASSERT_EQ(line.Exchange("N"), "N\r\n\r\n>");
    ASSERT_EQ(line.Exchange(c.q), std::string(c.q) + "\r\n\r\n>");
    ASSERT_EQ(line.Exchange("A8,16,0,2,1,1,N,\"Hi\""), "A8,16,0,2,1,1,N,\"Hi\"\r\n\r\n>");
    ASSERT_EQ(line.Exchange("P"), "P\r\n\r\n>");
    ASSERT_EQ(printer.PrintedFiles().size(), 1u);
    const int32_t height = LoadPng(printer.PrintedFiles()[0]).Height();
    if (c.height > 0) {
      EXPECT_EQ(height, c.height);
    } else {
      EXPECT_GT(height, 16);
      EXPECT_LT(height, 100);
    }
    printer_.reset();
  }
}

TEST_F(VirtualPrinterTest, LinkAndOptionsAreChecked) {
  // A regular file at the link path is left alone: Start throws ETessera, the printer is not
  // running, there is no device, and the file keeps its contents.
  std::ofstream(options_.link_path) << "keep me";
  TVirtualPrinter printer(options_);
  EXPECT_THROW(printer.Start(), ETessera);
  EXPECT_FALSE(printer.Running());
  EXPECT_EQ(printer.DevicePath(), "");
  std::ifstream kept(options_.link_path);
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "keep me");

  // Each spoiled option is checked in the constructor: speed 1234, a DIP string containing a 2,
  // print_ms -1 and 60001 (just outside 0 to 60000), a negative paper-out count, and stock lengths
  // 0 and 4001 (just outside 1 to 4000).
  TVirtualPrinterOptions bad = options_;
  bad.speed = 1234;
  EXPECT_THROW(TVirtualPrinter{bad}, ETessera);
  bad = options_;
  bad.dip = "0120";
  EXPECT_THROW(TVirtualPrinter{bad}, ETessera);
  for (auto spoil : std::vector<std::function<void(TVirtualPrinterOptions&)>>{
           [](auto& o) { o.print_ms = -1; }, [](auto& o) { o.print_ms = 60'001; },
           [](auto& o) { o.paper_out_after = -3; }, [](auto& o) { o.stock_length = 0; },
           [](auto& o) { o.stock_length = 4001; }}) {
    bad = options_;
    spoil(bad);
    EXPECT_THROW(TVirtualPrinter{bad}, ETessera);
  }
}

TEST_F(VirtualPrinterTest, StopRemovesTheLinkAndTheDevice) {
  fs::create_symlink("/nonexistent", options_.link_path);  // a stale link is replaced
  TVirtualPrinter& printer = Started();
  std::string device = printer.DevicePath();
  ASSERT_EQ(fs::read_symlink(options_.link_path).string(), device);
  // Stop removes both the link and the device, and a second Stop must not throw.
  printer.Stop();
  EXPECT_FALSE(fs::exists(fs::symlink_status(options_.link_path)));
  EXPECT_FALSE(TLine(device, B9600).Open());
  printer.Stop();  // twice is harmless
}

}  // namespace
}  // namespace tessera
