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
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "emulator/OutputQueue.h"
#include "emulator/PrinterInterpreter.h"
#include "model/PageSettings.h"
#include "model/Toolkit.h"
#include "platform/Convert.h"
#include "platform/Errors.h"
#include "platform/PngFile.h"
#include "print/LabelLines.h"
#include "print/LabelRenderer.h"
#include "print/PrinterClock.h"
#include "print/PrinterStore.h"

namespace tessera {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

namespace {

// A data block that stops arriving for this long has lost its sender.
constexpr auto kDataQuiet = std::chrono::seconds(3);
// Longest stall a fault may ask for.
constexpr double kMaxStallSeconds = 3600;
// Longest time one label may take to print.
constexpr int64_t kMaxPrintMs = 60'000;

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

// The index of the label's last "Q" line when it leaves the length to the printer (says
// 0), else -1.
int LengthLeftToPrinterAt(const std::vector<std::string>& lines) {
  int at = -1;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string line = TrimControls(lines[i]);
    if (line.empty() || line[0] != 'Q') continue;
    std::string rest = line.substr(1), field;
    NextField(rest, ",", field);
    int32_t length = -1;
    at = TryStrToInt(TrimControls(field), length) && length == 0 ? static_cast<int>(i) : -1;
  }
  return at;
}

// Prints labels as PNG files named label-000001.png, label-000002.png, ... continuing
// after the highest number already in the folder, so nothing is ever overwritten.
class TPngFolderOutput : public TLabelOutput {
 public:
  TPngFolderOutput(const TPrinterStore& store, bool sense_length, int32_t stock_length,
                   std::string folder, std::mutex& mutex, std::vector<std::string>& printed)
      : renderer_(store, sense_length),
        sense_length_(sense_length),
        stock_length_(stock_length),
        folder_(std::move(folder)),
        mutex_(mutex),
        printed_(printed) {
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
    TBitmap label = renderer_.Render(StockLength(lines), fields);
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
  // A label that leaves its length to an unsensing printer is as long as the stock's
  // labels: said once per label in the log, since it may cut the label short.
  std::vector<std::string> StockLength(const std::vector<std::string>& lines) {
    const int at = sense_length_ ? -1 : LengthLeftToPrinterAt(lines);
    if (at < 0) return lines;
    std::vector<std::string> out = lines;
    std::string rest = TrimControls(out[static_cast<size_t>(at)]).substr(1), field;
    NextField(rest, ",", field);
    out[static_cast<size_t>(at)] = Format("Q%d", stock_length_) + (rest.empty() ? "" : "," + rest);
    if (lines != noted_) {
      std::fprintf(stderr,
                   "tessera-printer: the label's length is 0 (switch 1 off): printed %d dots long, "
                   "as the stock's labels are (--stock-length); whatever lies below is cut\n",
                   stock_length_);
      noted_ = lines;
    }
    return out;
  }

  TLabelRenderer renderer_;
  bool sense_length_;
  int32_t stock_length_;
  std::vector<std::string> noted_;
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
        output(store, options.sense_length, options.stock_length, options.output_dir, mutex,
               printed),
        interpreter(
            store, clock, output,
            {options.dip, options.identity, options.speed, options.refuse, options.hang_up_on,
             options.trailing, options.paper_out_after, options.hang_up_after_prints}),
        faulty(interpreter, {options.fault, options.stall_after, options.stall_seconds,
                             options.hang_up_after, static_cast<double>(options.print_ms) / 1000}) {
  }

  TPrinterStore store;
  TPrinterClock clock;
  TPngFolderOutput output;
  TPrinterInterpreter interpreter;
  TFaultyPrinter faulty;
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
  auto one_line = [](const std::string& text) {
    return text.find_first_of("\r\n") == std::string::npos;
  };
  if (!one_line(options_.identity)) throw ETessera("The identity must be one line");
  if (!one_line(options_.refuse) || !one_line(options_.hang_up_on)) {
    throw ETessera("A command to refuse or hang up on must be one line");
  }
  if (options_.stall_after < 0 || options_.hang_up_after < 0) {
    throw ETessera("Byte counts of faults must be positive");
  }
  if (options_.print_ms < 0 || options_.print_ms > kMaxPrintMs) {
    throw ETessera(Format("A label prints in 0 to %lld ms", static_cast<long long>(kMaxPrintMs)));
  }
  if (options_.paper_out_after < 0 || options_.hang_up_after_prints < 0) {
    throw ETessera("Label and print counts of faults must be positive");
  }
  if (options_.stock_length < 1 || options_.stock_length > kMaxLabelLength) {
    throw ETessera(Format("The stock's labels are 1 to %d dots long", kMaxLabelLength));
  }
  if ((options_.stall_after > 0) != (options_.stall_seconds > 0) ||
      !(options_.stall_seconds >= 0 && options_.stall_seconds <= kMaxStallSeconds)) {
    throw ETessera(Format("A stall needs both a byte count and a time of up to %.0f seconds",
                          kMaxStallSeconds));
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
    // Our own descriptor is open before the watch starts, so only the program's opens
    // and closes are counted.
    if (watch_ >= 0 &&
        inotify_add_watch(watch_, name, IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0) {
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

void TVirtualPrinter::HangUp() {
  // Like pulling the cable: the program's descriptor reports a hang-up and the device
  // goes away with the master side. The link and the flag go first, so that whoever sees
  // the hang-up finds them in step with it.
  hung_up_ = true;
  RemoveLink();
  CloseFd(master_);
  CloseFd(keeper_);
}

void TVirtualPrinter::Serve() {
  const speed_t speed = SpeedCode(options_.speed);
  // A byte on the wire is 10 bit times: start bit, 8 data bits, stop bit.
  const auto byte_time = std::chrono::nanoseconds(10'000'000'000LL / options_.speed);
  TPrinterInterpreter& interpreter = state_->interpreter;
  TFaultyPrinter& printer = state_->faulty;
  TOutputQueue output;
  // Deadlines, not sleeps: the next byte is due when the previous one has gone, so the
  // rate holds however late the thread wakes.
  TClock::time_point tx_due{}, stall_until{}, rx_due{};
  bool rx_busy = false;     // a byte is on its way in; rx_due is when it has arrived
  bool tx_blocked = false;  // the program's side is full: wait until it reads
  int opens = 0;            // the program's open descriptors on the line
  auto last_input = TClock::now();
  char buffer[4096];

  // The program sets the line before it writes; we read the setting from our side.
  auto understood = [&] {
    termios line{};
    if (tcgetattr(keeper_, &line) != 0) return false;
    return cfgetospeed(&line) == speed && (line.c_lflag & ECHO) == 0;
  };
  // Without the watch nothing tells us, so the program is taken to listen always.
  auto program_listens = [&] { return watch_ < 0 || opens > 0; };
  auto queue = [&](const TReply& reply, TClock::time_point now) {
    if (reply.bytes.empty()) return;
    if (output.Size() == 0) tx_due = std::max(now, stall_until) + byte_time;
    output.Append(reply);
  };
  auto stall_if_due = [&](TClock::time_point now) {
    double seconds = 0;
    if (!output.TakeStall(seconds)) return;
    stall_until =
        now + std::chrono::duration_cast<TClock::duration>(std::chrono::duration<double>(seconds));
    tx_due = stall_until + byte_time;
  };

  for (;;) {
    auto now = TClock::now();
    auto wake = now + std::chrono::milliseconds(200);
    const bool sending = output.Size() > 0 || printer.Flooding();
    if (sending && !tx_blocked) wake = std::min(wake, std::max(tx_due, stall_until));
    if (rx_busy) wake = std::min(wake, rx_due);
    if (interpreter.ReceivingData()) wake = std::min(wake, last_input + kDataQuiet);
    const bool want_input = !rx_busy || now >= rx_due;
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::max(wake - now, TClock::duration::zero()));
    const timespec timeout{static_cast<time_t>(left.count() / 1'000'000'000),
                           static_cast<long>(left.count() % 1'000'000'000)};
    pollfd fds[3] = {
        {wake_, POLLIN, 0},
        {master_, static_cast<short>((want_input ? POLLIN : 0) | (tx_blocked ? POLLOUT : 0)), 0},
        {watch_, POLLIN, 0}};
    int ready = ppoll(fds, watch_ >= 0 ? 3 : 2, &timeout, nullptr);
    if (ready < 0 && errno != EINTR) break;
    if (fds[0].revents != 0) break;
    now = TClock::now();

    try {
      // Opens and closes first: bytes that came with this wake-up belong to the line as
      // it is now.
      if (watch_ >= 0 && (fds[2].revents & POLLIN)) {
        alignas(inotify_event) char events[4096];
        ssize_t got;
        while ((got = ::read(watch_, events, sizeof events)) > 0) {
          for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            if (event->mask & IN_OPEN) ++opens;
            if (event->mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) {
              opens = std::max(opens - 1, 0);
              // Our own descriptor keeps the terminal open, so the program's exclusive
              // claim would outlive its close: lift it.
              ioctl(keeper_, TIOCNXCL);
              if (opens == 0) {
                // What it had received and not read goes with its descriptor, as it
                // would with a serial port's driver buffer.
                tcflush(keeper_, TCIFLUSH);
                tx_blocked = false;
              }
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
          }
        }
      }

      // A UART takes a byte in 10 bit times, however fast the program writes.
      if (want_input && (fds[1].revents & POLLIN)) {
        if (!rx_busy) {
          rx_busy = true;
          rx_due = now + byte_time;
        } else {
          const size_t allowed =
              std::min<size_t>(sizeof buffer, 1 + static_cast<size_t>((now - rx_due) / byte_time));
          const ssize_t got = ::read(master_, buffer, allowed);
          if (got > 0) {
            rx_due += got * byte_time;
            if (static_cast<size_t>(got) < allowed) rx_busy = false;  // the line went idle
            last_input = now;
            // At another speed a printer hears only noise: it stays silent.
            if (understood()) {
              TReply reply = printer.Receive(std::string_view(buffer, static_cast<size_t>(got)));
              if (reply.hang_up) {
                HangUp();
                return;
              }
              queue(reply, now);
            }
          } else {
            rx_busy = false;
          }
        }
      } else if (want_input && rx_busy) {
        rx_busy = false;  // nothing more came: the next byte starts a new arrival
      }
      if (fds[1].revents & (POLLHUP | POLLERR)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }

      if (tx_blocked && (fds[1].revents & POLLOUT)) {
        tx_blocked = false;
        tx_due = now;  // the byte that was waiting goes at once
      }
      if (printer.Flooding() && output.Size() < 64) queue({printer.MoreFlood(256), {}, false}, now);
      stall_if_due(now);
      if (!tx_blocked && output.Size() > 0 && now >= stall_until && now >= tx_due) {
        size_t due = 1 + static_cast<size_t>((now - tx_due) / byte_time);
        due = std::min({due, output.Size(), output.UntilStall()});
        size_t sent = due;
        if (program_listens()) {
          // The bytes are held while the program's side is full; a program that has
          // not opened the line hears nothing and they are gone.
          const ssize_t written = ::write(master_, output.Data(), due);
          sent = written > 0 ? static_cast<size_t>(written) : 0;
          tx_blocked = sent < due;
        }
        output.Consume(sent);
        tx_due += sent * byte_time;
        stall_if_due(now);
      }

      if (interpreter.ReceivingData() && now - last_input > kDataQuiet) {
        queue(printer.LineQuiet(), now);
      }
    } catch (const std::exception& error) {
      // Nothing may end the printer: report and go on serving.
      std::fprintf(stderr, "tessera-printer: internal fault: %s\n", error.what());
    }
  }
}

}  // namespace tessera
