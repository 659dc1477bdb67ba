#include "platform/ProgramPath.h"

#include <unistd.h>

#include <vector>

namespace tessera {

std::string ProgramDirectory() {
  std::vector<char> buffer(4096);
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return ".";
    if (static_cast<size_t>(n) < buffer.size()) {
      const std::string path(buffer.data(), static_cast<size_t>(n));
      const size_t slash = path.rfind('/');
      if (slash == std::string::npos) return ".";
      if (slash == 0) return "/";
      return path.substr(0, slash);
    }
    // The path may have been cut short: try again with more room.
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace tessera
