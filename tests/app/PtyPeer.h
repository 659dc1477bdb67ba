#pragma once
// A stand-in printer on a pseudo-terminal for tests that must see the exact bytes the
// program sends: it records everything and answers each burst with an echo and a prompt.

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

namespace tessera::testing {

class TPtyPeer {
 public:
  TPtyPeer() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    path_ = ptsname(master_);
    // Our own open slave keeps the line up while the program opens and closes it.
    keeper_ = open(path_.c_str(), O_RDWR | O_NOCTTY);
    thread_ = std::thread([this] { Serve(); });
  }
  ~TPtyPeer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (keeper_ >= 0) close(keeper_);
    if (master_ >= 0) close(master_);
  }
  bool Ok() const { return keeper_ >= 0; }
  const std::string& Path() const { return path_; }
  std::string Received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }
  void ClearReceived() {
    std::lock_guard<std::mutex> lock(mutex_);
    received_.clear();
  }

 private:
  void Serve() {
    std::string burst;
    while (!stop_) {
      pollfd p{master_, POLLIN, 0};
      const int ready = poll(&p, 1, 80);
      if (ready > 0 && (p.revents & POLLIN)) {
        char buffer[256];
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0) {
          burst.append(buffer, static_cast<size_t>(n));
          std::lock_guard<std::mutex> lock(mutex_);
          received_.append(buffer, static_cast<size_t>(n));
        }
        continue;
      }
      if (!burst.empty()) {  // the line went quiet: answer the burst
        const std::string answer = burst + "OK\r\n> ";
        ssize_t written = write(master_, answer.data(), answer.size());
        (void)written;
        burst.clear();
      }
    }
  }

  int master_ = -1;
  int keeper_ = -1;
  std::string path_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string received_;
};

}  // namespace tessera::testing
