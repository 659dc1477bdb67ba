#include "emulator/VirtualPrinter.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "emulator/LabelRenderer.h"
#include "emulator/PrinterClock.h"
#include "emulator/PrinterInterpreter.h"
#include "emulator/PrinterStore.h"
#include "platform/Convert.h"
#include "platform/Errors.h"
#include "platform/PngFile.h"

namespace tessera {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

namespace {

// A data block that stops arriving for this long has lost its sender.
constexpr auto kDataQuiet = std::chrono::seconds(3);
// Answers nobody reads for this long are dropped (the program has closed the port).
constexpr auto kOutputStall = std::chrono::seconds(2);

struct TSpeed {
  int32_t baud;
  speed_t code;
};
constexpr TSpeed kSpeeds[] = {{1200, B1200},   {2400, B2400},   {4800, B4800},   {9600, B9600},
                              {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}};

speed_t SpeedCode(int32_t baud) {
  for (const TSpeed& s : kSpeeds) {
    if (s.baud == baud) return s.code;
  }
  return B0;
}

std::string SystemError(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Prints labels as PNG files named label-000001.png, label-000002.png, ... continuing
// after the highest number already in the folder, so nothing is ever overwritten.
class TPngFolderOutput : public TLabelOutput {
 public:
  TPngFolderOutput(const TPrinterStore& store, std::string folder, std::mutex& mutex,
                   std::vector<std::string>& printed)
      : renderer_(store), folder_(std::move(folder)), mutex_(mutex), printed_(printed) {
    if (folder_.empty()) return;
    std::error_code error;
    fs::create_directories(folder_, error);
    if (error) throw EInOutError("Cannot create the output folder " + folder_);
    for (const auto& entry : fs::directory_iterator(folder_, error)) {
      std::string name = entry.path().filename().string();
      if (name.size() == 16 && name.rfind("label-", 0) == 0 && name.ends_with(".png")) {
        int32_t number = 0;
        if (TryStrToInt(name.substr(6, 6), number)) next_ = std::max<int64_t>(next_, number + 1);
      }
    }
  }

  void Print(const std::vector<std::string>& lines, const TLabelFields& fields,
             int32_t copies) override {
    TBitmap label = renderer_.Render(lines, fields);
    for (int32_t i = 0; i < copies; ++i) {
      if (folder_.empty()) continue;
      if (next_ > 999999) throw ETessera("output folder full: label numbers are used up");
      std::string path =
          (fs::path(folder_) / Format("label-%06lld.png", static_cast<long long>(next_))).string();
      SavePng(label, path);
      ++next_;
      std::lock_guard<std::mutex> lock(mutex_);
      printed_.push_back(path);
    }
  }

 private:
  TLabelRenderer renderer_;
  std::string folder_;
  std::mutex& mutex_;
  std::vector<std::string>& printed_;
  int64_t next_ = 1;
};

}  // namespace

struct TVirtualPrinter::TState {
  TState(const TVirtualPrinterOptions& options, std::mutex& mutex,
         std::vector<std::string>& printed)
      : store(options.store_dir, options.memory_blocks),
        output(store, options.output_dir, mutex, printed),
        interpreter(store, clock, output, {options.dip, options.identity, options.speed}) {}

  TPrinterStore store;
  TPrinterClock clock;
  TPngFolderOutput output;
  TPrinterInterpreter interpreter;
};

bool SupportedSpeed(int32_t speed) {
  return SpeedCode(speed) != B0;
}

TVirtualPrinter::TVirtualPrinter(TVirtualPrinterOptions options) : options_(std::move(options)) {
  if (!SupportedSpeed(options_.speed)) {
    throw ETessera(
        Format("Speed %d is not supported; use 1200, 2400, 4800, 9600, 19200, "
               "38400, 57600 or 115200",
               options_.speed));
  }
  if (options_.dip.empty() || options_.dip.size() > 16 ||
      options_.dip.find_first_not_of("01") != std::string::npos) {
    throw ETessera("DIP switches are 1 to 16 digits 0 or 1, for example 00000000");
  }
  if (options_.memory_blocks < 1) throw ETessera("The printer needs at least one memory block");
  for (char c : options_.identity) {
    if (c == '\r' || c == '\n') throw ETessera("The identity must be one line");
  }
}

TVirtualPrinter::~TVirtualPrinter() {
  Stop();
}

std::string TVirtualPrinter::DevicePath() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return device_;
}

std::vector<std::string> TVirtualPrinter::PrintedFiles() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return printed_;
}

void TVirtualPrinter::Start() {
  if (Running()) throw ETessera("The virtual printer is already running");
  try {
    state_ = std::make_unique<TState>(options_, mutex_, printed_);
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
      throw ETessera(SystemError("Cannot open a pseudo-terminal"));
    }
    char name[128];
    if (ptsname_r(master_, name, sizeof name) != 0) {
      throw ETessera(SystemError("Cannot name the pseudo-terminal"));
    }
    keeper_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (keeper_ < 0) throw ETessera(SystemError(std::string("Cannot open ") + name));
    // Raw, so that nothing we send comes back to us as input; the speed stays the
    // kernel's until the program sets its own.
    termios line{};
    if (tcgetattr(keeper_, &line) == 0) {
      cfmakeraw(&line);
      tcsetattr(keeper_, TCSANOW, &line);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) throw ETessera(SystemError("Cannot create an event"));
    watch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch_ >= 0 && inotify_add_watch(watch_, name, IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0) {
      CloseFd(watch_);  // best effort: only needed by programs that are not root
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      device_ = name;
    }
    PublishLink();
    thread_ = std::thread(&TVirtualPrinter::Serve, this);
  } catch (...) {
    Stop();  // no thread runs yet: this only closes what was opened
    throw;
  }
}

void TVirtualPrinter::Stop() {
  if (thread_.joinable()) {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t ignored = ::write(wake_, &one, sizeof one);
    thread_.join();
  }
  RemoveLink();
  CloseFd(watch_);
  CloseFd(wake_);
  CloseFd(keeper_);
  CloseFd(master_);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    device_.clear();
  }
  state_.reset();
}

void TVirtualPrinter::PublishLink() {
  if (options_.link_path.empty()) return;
  struct stat info {};
  if (lstat(options_.link_path.c_str(), &info) == 0 && !S_ISLNK(info.st_mode)) {
    throw ETessera(options_.link_path +
                   " exists and is not a symbolic link; choose another link path");
  }
  // A fresh link renamed over the old one, so the path never points nowhere.
  std::string temporary = options_.link_path + Format(".%d.tmp", static_cast<int>(getpid()));
  ::unlink(temporary.c_str());
  if (::symlink(device_.c_str(), temporary.c_str()) != 0 ||
      ::rename(temporary.c_str(), options_.link_path.c_str()) != 0) {
    std::string message = SystemError("Cannot publish the link " + options_.link_path);
    ::unlink(temporary.c_str());
    throw ETessera(message);
  }
}

void TVirtualPrinter::RemoveLink() {
  if (options_.link_path.empty() || device_.empty()) return;
  std::error_code error;
  // Only our own link: another printer may have taken the path over since.
  if (fs::is_symlink(options_.link_path, error) &&
      fs::read_symlink(options_.link_path, error).string() == device_) {
    fs::remove(options_.link_path, error);
  }
}

void TVirtualPrinter::Serve() {
  const speed_t speed = SpeedCode(options_.speed);
  TPrinterInterpreter& interpreter = state_->interpreter;
  std::string pending;
  auto last_input = TClock::now();
  auto last_output = TClock::now();
  char buffer[4096];

  // The program sets the line before it writes; we read the setting from our side.
  auto understood = [&] {
    termios line{};
    if (tcgetattr(keeper_, &line) != 0) return false;
    return cfgetospeed(&line) == speed && (line.c_lflag & ECHO) == 0;
  };
  auto queue = [&](const std::string& bytes) {
    if (bytes.empty()) return;
    if (pending.empty()) last_output = TClock::now();
    pending += bytes;
  };

  for (;;) {
    pollfd fds[3] = {{wake_, POLLIN, 0},
                     {master_, static_cast<short>(POLLIN | (pending.empty() ? 0 : POLLOUT)), 0},
                     {watch_, POLLIN, 0}};
    int ready = poll(fds, watch_ >= 0 ? 3 : 2, 200);
    if (ready < 0 && errno != EINTR) break;
    if (fds[0].revents != 0) break;
    const auto now = TClock::now();

    // A close is handled before the bytes that came with this wake-up: those are the
    // next exchange's (the program reads every answer before it closes the port).
    if (watch_ >= 0 && (fds[2].revents & POLLIN)) {
      alignas(inotify_event) char events[1024];
      while (::read(watch_, events, sizeof events) > 0) {
      }
      // The program closed the port: lift its exclusive claim, which would outlive the
      // close because our own descriptor keeps the terminal open.
      ioctl(keeper_, TIOCNXCL);
      // Whatever it did not read is lost with it and must not reach its next exchange.
      pending.clear();
      tcflush(keeper_, TCIFLUSH);
    }

    if (fds[1].revents & POLLIN) {
      ssize_t got = ::read(master_, buffer, sizeof buffer);
      if (got > 0) {
        last_input = now;
        // At another speed a printer hears only noise: it stays silent.
        if (understood()) queue(interpreter.Feed(std::string_view(buffer, got)));
      }
    } else if (fds[1].revents & (POLLHUP | POLLERR)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    if (!pending.empty()) {
      ssize_t sent = ::write(master_, pending.data(), pending.size());
      if (sent > 0) {
        pending.erase(0, static_cast<size_t>(sent));
        last_output = now;
      } else if (now - last_output > kOutputStall) {
        pending.clear();
        tcflush(keeper_, TCIFLUSH);
      }
    }

    if (interpreter.ReceivingData() && now - last_input > kDataQuiet) {
      queue(interpreter.LineQuiet());
    }
  }
}

}  // namespace tessera
