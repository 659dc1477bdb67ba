#pragma once
// Printers on the network: serial device servers and network printers take the same
// command stream over a raw TCP connection, named "tcp://HOST:PORT" wherever a serial
// device is named.

#include <string>

namespace tessera {

inline constexpr const char* kTcpScheme = "tcp://";
// How long a connection may take before it counts as not answered.
inline constexpr int kTcpConnectTimeoutMs = 5000;

bool IsTcpPath(const std::string& path);

// Splits "tcp://HOST:PORT" ("tcp://[::1]:9100" for IPv6); false when it is not of that form
// or the port is not 1-65535.
bool ParseTcpPath(const std::string& path, std::string& host, std::string& port);

// The lock file that makes one exchange at a time per printer from this machine:
// "tcp-HOST-PORT.lock" in $XDG_RUNTIME_DIR/norvik-tessera, else /tmp/norvik-tessera-UID.
std::string TcpLockPath(const std::string& host, const std::string& port);

// How the error of ConnectTcpLine begins when the printer's lock is held by another exchange.
inline constexpr const char* kTcpLineInUse = "in use";

// Takes the printer's lock (without waiting) and connects within `timeout_ms`. Returns
// the connected, non-blocking socket and sets `lock_fd`, or returns -1 with `error`
// saying what went wrong and what to do, without the path (nothing stays open then).
int ConnectTcpLine(const std::string& path, int timeout_ms, int& lock_fd, std::string& error);

}  // namespace tessera
