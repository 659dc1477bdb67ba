#pragma once
// The virtual printer on the network: a listening TCP socket whose one connection at a
// time is joined to the printer's terminal, as a serial device server joins a network to
// a printer's cable. The bytes go through the terminal, so they are paced like the line.

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace tessera {

class TTcpBridge {
 public:
  // `listen` is "HOST:PORT" ("[::1]:9100" for IPv6; port 0 takes a free one).
  TTcpBridge(std::string device_path, int32_t speed, std::string listen);
  ~TTcpBridge();
  TTcpBridge(const TTcpBridge&) = delete;
  TTcpBridge& operator=(const TTcpBridge&) = delete;

  // Binds and listens; raises ETessera saying why it cannot.
  void Start();
  void Stop();
  // The port listened on (the one chosen when 0 was asked for).
  int Port() const { return port_; }
  // Connections served so far (refused extra ones not counted).
  int Served() const { return served_; }

 private:
  void Serve();
  // Joins one connection to the terminal until either side ends.
  void Relay(int client);

  std::string device_path_;
  int32_t speed_;
  std::string listen_;
  int listen_fd_ = -1;
  int stop_pipe_[2] = {-1, -1};
  int port_ = 0;
  std::atomic<int> served_{0};
  std::thread thread_;
};

}  // namespace tessera
