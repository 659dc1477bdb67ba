#pragma once
// The far end of a kernel pseudo-terminal, played by a test: the program opens the slave
// device through its serial layer, and a background thread reads what the program sent
// and answers through a responder function. Shared by the tests and benchmarks.

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace tessera::testing {

class TPtyPeer {
 public:
  // Gets the bytes received and not consumed yet; erases what it consumed and returns the
  // bytes to send back.
  using TResponder = std::function<std::string(std::string& pending)>;

  explicit TPtyPeer(TResponder responder = {}) : responder_(std::move(responder)) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
      throw std::runtime_error("cannot open a pseudo-terminal");
    }
    char name[128];
    if (::ptsname_r(master_, name, sizeof name) != 0) throw std::runtime_error("ptsname");
    path_ = name;
    // Holding the slave open keeps the master readable between the program's exchanges.
    slave_keeper_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios tio{};
    ::tcgetattr(slave_keeper_, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slave_keeper_, TCSANOW, &tio);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    thread_ = std::thread([this] { Run(); });
  }

  ~TPtyPeer() {
    Stop();
    if (slave_keeper_ >= 0) ::close(slave_keeper_);
  }

  const std::string& DevicePath() const { return path_; }

  // Answers only while the line is set to this speed (0: any), as a real printer would.
  void SetAnswerSpeed(speed_t speed) { answer_speed_ = speed; }
  // Pulls the plug once this many bytes have arrived in total.
  void HangUpAfter(size_t bytes) { hang_up_after_ = bytes; }

  std::string Received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }
  void ClearReceived() {
    std::lock_guard<std::mutex> lock(mutex_);
    received_.clear();
  }
  // Sends bytes unasked.
  void Send(const std::string& bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    WriteAll(bytes);
  }
  // Closes the master side: the program's device is hung up.
  void HangUp() { Stop(); }

  // Waits (bounded) until the thread has seen at least `count` bytes.
  bool WaitReceived(size_t count, int timeout_ms = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < deadline) {
      if (Received().size() >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

 private:
  void Stop() {
    stop_ = true;
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
    CloseMaster();
  }

  void CloseMaster() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

  bool SpeedMatches() {
    if (answer_speed_ == 0) return true;
    termios tio{};
    if (::tcgetattr(master_, &tio) != 0) return false;
    return ::cfgetospeed(&tio) == answer_speed_;
  }

  // Caller holds mutex_. Gives up on a full buffer once the peer is stopping.
  void WriteAll(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size() && master_ >= 0 && !stop_) {
      const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
        continue;
      }
      pollfd p{master_, POLLOUT, 0};
      ::poll(&p, 1, 10);
    }
  }

  void Run() {
    std::string pending;
    while (!stop_) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0 || !(p.revents & POLLIN)) continue;
      char chunk[4096];
      const ssize_t n = ::read(master_, chunk, sizeof chunk);
      if (n <= 0) continue;
      const std::string bytes(chunk, static_cast<size_t>(n));
      size_t total;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        received_ += bytes;
        total = received_.size();
      }
      if (hang_up_after_ > 0 && total >= hang_up_after_) {
        CloseMaster();
        return;
      }
      if (!SpeedMatches()) continue;  // garbage at the wrong speed: stay silent
      pending += bytes;
      if (!responder_) continue;
      const std::string answer = responder_(pending);
      std::lock_guard<std::mutex> lock(mutex_);
      WriteAll(answer);
    }
  }

  TResponder responder_;
  int master_ = -1;
  int slave_keeper_ = -1;
  std::string path_;
  std::mutex mutex_;
  std::string received_;
  std::atomic<bool> stop_{false};
  std::atomic<speed_t> answer_speed_{0};
  std::atomic<size_t> hang_up_after_{0};
  std::thread thread_;
};

// A printer that answers every line at once: the echo of the line, the reply that `reply`
// gives for it, the prompt CR LF ">" and one more character, so that no exchange waits
// for the read time-out.
inline TPtyPeer::TResponder LineResponder(std::function<std::string(const std::string&)> reply,
                                          std::string after_prompt = "\r") {
  return [reply = std::move(reply), after_prompt](std::string& pending) {
    std::string out;
    size_t end;
    while ((end = pending.find("\r\n")) != std::string::npos) {
      const std::string line = pending.substr(0, end);
      pending.erase(0, end + 2);
      out += line + "\r\n" + reply(line) + "\r\n>" + after_prompt;
    }
    return out;
  };
}

}  // namespace tessera::testing
