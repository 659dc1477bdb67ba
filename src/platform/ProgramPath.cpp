/*
 * Finds the folder of the running executable by reading the /proc/self/exe link, then searches
 * upward from it for a share folder that holds the data files. The path helpers work on the text
 * alone and do not resolve links or dot segments.
 */
#include "platform/ProgramPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace tessera {

namespace {

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// "/a/b" -> "/a", "/a" -> "/", "/" -> "/", "a" -> ".".
std::string ParentOf(const std::string& path) {
  if (path == "/") return "/";
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string Join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

}  // namespace

std::string ProgramDirectory() {
  std::vector<char> buffer(4096);
  for (;;) {
    // readlink adds no terminator and truncates without saying so, so a result that fills the
    // whole buffer is treated as possibly cut short.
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

std::string DataDirectoryFor(const std::string& program_directory) {
  const std::string share = std::string("share/") + kDataFolderName;
  std::string folder = program_directory;
  // Levels 0 to 3 test the folder itself and then three of its ancestors, so from
  // /usr/lib/cups/filter the last candidate is /usr/share/<data folder>. At the root, ParentOf
  // returns the folder unchanged, which ends the search early.
  for (int level = 0; level < 4; ++level) {
    const std::string candidate = Join(folder, share);
    if (IsDirectory(candidate)) return candidate;
    const std::string parent = ParentOf(folder);
    if (parent == folder) break;
    folder = parent;
  }
  return Join(ParentOf(program_directory), share);
}

std::string ProgramDataDirectory() {
  return DataDirectoryFor(ProgramDirectory());
}

}  // namespace tessera
