// The tessera-printer executable: options, the published link, and a clean stop.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

// The path is built from the build directory, so the tests run the binary that was just built.
const std::string kProgram = std::string(TESSERA_BINARY_DIR) + "/bin/tessera-printer";

// Runs the program with its output captured; returns the pid, or -1.
pid_t Launch(const std::vector<std::string>& args, const fs::path& output) {
  // In the child, stdout is reopened onto the output file and stderr is appended to it, so both
  // streams land in one file. If the redirection or execv fails, the child exits with 127 instead
  // of going on to run test code. The parent gets the pid, or -1 if fork fails.
  pid_t pid = fork();
  if (pid == 0) {
    FILE* out = std::freopen(output.c_str(), "w", stdout);
    FILE* err = out ? std::freopen(output.c_str(), "a", stderr) : nullptr;
    if (!err) _exit(127);
    // argv[0] is the program path and the given arguments follow it. execv needs the null pointer
    // at the end, and it takes char*, hence the const_cast.
    std::vector<char*> argv{const_cast<char*>(kProgram.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(kProgram.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

// Blocks until the child ends. Returns its exit status, or -1 when it did not exit normally, for
// example when a signal killed it.
int ExitCode(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads the whole file in 512-byte chunks. A file that cannot be opened gives an empty string, so
// callers can print the log even when it was never written.
std::string Text(const fs::path& file) {
  std::string text;
  if (FILE* f = std::fopen(file.c_str(), "r")) {
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
  }
  return text;
}

class PrinterProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name includes the pid so that separate runs do not share a folder. Any leftover
    // folder is removed first.
    dir_ = fs::temp_directory_path() / ("tessera-program-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(PrinterProgramTest, PublishesItsLinkAndRemovesItOnTerminate) {
  const fs::path link = dir_ / "rk31", log = dir_ / "out.txt";
  pid_t pid = Launch(
      {"--link", link.string(), "--store", (dir_ / "store").string(), "--speed", "19200"}, log);
  ASSERT_GT(pid, 0);
  // Polls every 50 ms, up to 100 times (about 5 seconds), until the program has made its link.
  for (int i = 0; i < 100 && !fs::is_symlink(link); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(fs::is_symlink(link)) << Text(log);
  const std::string device = fs::read_symlink(link).string();
  // SIGTERM is the clean stop. Afterwards the exit code is 0, the link is gone, the log starts
  // with the device path on its own line, and the store directory exists.
  kill(pid, SIGTERM);
  EXPECT_EQ(ExitCode(pid), 0);
  EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
  EXPECT_EQ(Text(log).rfind(device + "\n", 0), 0u) << Text(log);  // the device path first
  EXPECT_TRUE(fs::is_directory(dir_ / "store"));
}

// Each case must end the program with exit code 1 and write "tessera-printer: " followed by the
// expected message.
TEST_F(PrinterProgramTest, RefusesUnusableOptionsWithAMessage) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--speed", "1234"}, "Speed 1234 is not supported"},
      {{"--speed", "fast"}, "--speed needs a whole number"},
      {{"--dip", "012"}, "DIP switches are 1 to 16 digits"},
      {{"--colour", "red"}, "unknown option --colour"},
      {{"--link"}, "--link needs a value"},
      {{"--fault", "noisy"}, "--fault is silent, echo-only, garbage or flood"},
      {{"--stall-after", "10"}, "A stall needs both a byte count and a time"},
      {{"--stall-after", "10", "--stall-for", "soon"}, "--stall-for needs a time in seconds"},
      {{"--stall-after", "-1", "--stall-for", "1"}, "--stall-after needs a byte count"},
      {{"--hang-up-after", "0"}, "--hang-up-after needs a byte count of 1 or more"},
      {{"--refuse", ""}, "--refuse needs the start of a command line"},
      {{"--print-time", "-5"}, "--print-time needs a whole number of 0 or more"},
      {{"--print-time", "90000"}, "A label prints in 0 to 60000 ms"},
      {{"--paper-out-after", "0"}, "--paper-out-after needs a whole number of 1 or more"},
      {{"--hang-up-after-print", "x"}, "--hang-up-after-print needs a whole number"},
      {{"--stock-length", "5000"}, "The stock's labels are 1 to 4000 dots long"},
      {{"--idle-timeout", "-1"}, "--idle-timeout needs a time in seconds"},
      {{"--listen", "127.0.0.1:http"}, "--listen 127.0.0.1:http: the port must be a number"},
      {{"--listen", "127.0.0.1:99999"}, "--listen 127.0.0.1:99999: the port must be a number"},
  };
  for (const Case& c : cases) {
    // Every case reuses the same log file; freopen with "w" truncates it, so each check sees only
    // that run's output.
    const fs::path log = dir_ / "out.txt";
    pid_t pid = Launch(c.args, log);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(ExitCode(pid), 1) << c.says;
    EXPECT_NE(Text(log).find(std::string("tessera-printer: ") + c.says), std::string::npos)
        << Text(log);
  }
}

TEST_F(PrinterProgramTest, VersionIsShownAndNothingIsServed) {
  const fs::path log = dir_ / "version.txt";
  const pid_t pid = Launch({"--version"}, log);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(ExitCode(pid), 0);
  // The whole output must be this one line, which shows that nothing else was started.
  EXPECT_EQ(Text(log), std::string("tessera-printer ") + TESSERA_VERSION + "\n");
}

// An empty host listens on every interface, and the program says so.
TEST_F(PrinterProgramTest, EmptyListenHostIsSaidToBeEveryInterface) {
  const fs::path log = dir_ / "out.txt";
  // ":0" gives an empty host and port 0.
  pid_t pid = Launch({"--listen", ":0", "--queue", "--idle-timeout", "30"}, log);
  ASSERT_GT(pid, 0);
  // Waits up to about 5 seconds for "listening" to appear in the log. The program is sent SIGTERM
  // whether or not it appeared.
  for (int i = 0; i < 100 && Text(log).find("listening") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid, SIGTERM);
  EXPECT_EQ(ExitCode(pid), 0);
  EXPECT_NE(Text(log).find(" of every interface\n"), std::string::npos) << Text(log);
}

TEST_F(PrinterProgramTest, HangingUpEndsTheProgram) {
  const fs::path link = dir_ / "rk31", log = dir_ / "out.txt";
  pid_t pid = Launch({"--link", link.string(), "--hang-up-on", "FI", "--trailing"}, log);
  ASSERT_GT(pid, 0);
  for (int i = 0; i < 100 && !fs::is_symlink(link); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(fs::is_symlink(link)) << Text(log);
  // Opens the link the way a host program would and sets it to raw mode at 9600 before sending
  // anything.
  int fd = ::open(link.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  termios t{};
  tcgetattr(fd, &t);
  cfmakeraw(&t);
  cfsetispeed(&t, B9600);
  cfsetospeed(&t, B9600);
  tcsetattr(fd, TCSANOW, &t);
  // "FI" matches the --hang-up-on value, so sending this line should make the program end.
  ASSERT_EQ(::write(fd, "FI\r\n", 4), 4);
  int status = 0;
  pid_t done = 0;
  // Checks without blocking, every 50 ms for up to about 5 seconds; done stays 0 while the child
  // is still running.
  for (int i = 0; i < 100 && done == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    done = waitpid(pid, &status, WNOHANG);
  }
  ::close(fd);
  // A child that is still running is killed and reaped so it does not outlive the test, and the
  // case fails with the log shown.
  if (done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "still running after the hang-up command\n" << Text(log);
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Text(log);
  EXPECT_NE(Text(log).find("hung up"), std::string::npos) << Text(log);
  // The link is removed on a hang-up just as on SIGTERM.
  EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

}  // namespace
