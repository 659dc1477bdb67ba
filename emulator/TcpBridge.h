#pragma once
// The virtual printer on the network: a listening TCP socket whose one connection at a
// time is joined to the printer's terminal, as a serial device server joins a network to
// a printer's cable. The bytes go through the terminal, so they are paced like the line.

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <thread>

namespace tessera {

struct TTcpBridgeOptions {
  // Further connections wait their turn (served in order once the printer is free)
  // instead of being closed at once.
  bool queue = false;
  // A connection that moves no byte either way for this long is closed (0: never).
  double idle_seconds = 300;
};

class TTcpBridge {
 public:
  // Most connections kept waiting with `queue`; any more are closed at once.
  static constexpr size_t kMaxWaiting = 64;
  // Bytes held on their way in either direction; a side that sends more is made to wait.
  static constexpr size_t kBufferBytes = 64 * 1024;
  // After a client has finished sending, how long the printer may stay quiet before the
  // connection ends (its answers are relayed until then).
  static constexpr double kLingerSeconds = 3;

  // `listen` is "HOST:PORT" ("[::1]:9100" for IPv6): a numeric port from 1 to 65535, or 0
  // for a free one; an empty HOST is every interface.
  TTcpBridge(std::string device_path, int32_t speed, std::string listen,
             TTcpBridgeOptions options = {});
  ~TTcpBridge();
  TTcpBridge(const TTcpBridge&) = delete;
  TTcpBridge& operator=(const TTcpBridge&) = delete;

  // Binds and listens; raises ETessera saying why it cannot.
  void Start();
  void Stop();
  // The port listened on (the one chosen when 0 was asked for).
  int Port() const { return port_; }
  // Whether the empty host made it listen on every interface.
  bool EveryInterface() const { return every_interface_; }
  // Connections served so far (refused extra ones not counted).
  int Served() const { return served_; }

 private:
  void Serve();
  // Takes a new connection into the queue, or closes it when it may not wait.
  void AcceptWaiting(bool current_done);
  // Joins one connection to the terminal until it ends (see docs/virtual-printer.md).
  void Relay(int client, int terminal);

  std::string device_path_;
  int32_t speed_;
  std::string listen_;
  TTcpBridgeOptions options_;
  int listen_fd_ = -1;
  int stop_pipe_[2] = {-1, -1};
  int port_ = 0;
  bool every_interface_ = false;
  std::atomic<int> served_{0};
  std::deque<int> waiting_;
  std::thread thread_;
};

// Splits "HOST:PORT" ("[v6]:PORT") as the bridge reads it; raises ETessera for a missing
// or non-numeric port or one above 65535, before anything is started.
void SplitListenAddress(const std::string& listen, std::string& host, std::string& port);

}  // namespace tessera
