#pragma once
// A byte stream with a position, as the template readers and writers expect.
// One character is one byte; nothing here knows about code pages.

#include <cstdint>
#include <string>

namespace tessera {

class TMemoryStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::string bytes) : data_(std::move(bytes)) {}

  int64_t Size() const { return static_cast<int64_t>(data_.size()); }
  int64_t Position() const { return position_; }
  // Positions are clamped to 0..Size().
  void SetPosition(int64_t position);
  bool AtEnd() const { return position_ >= Size(); }

  // Reads one byte; returns false at the end of the stream.
  bool ReadByte(uint8_t& byte);
  // Writes at the current position, overwriting and then extending.
  void Write(const std::string& bytes);
  void Clear();

  const std::string& Bytes() const { return data_; }

  // Whole files. Raise EInOutError with a message naming the file on failure. With a
  // `max_bytes` of 0 or more a longer file is refused, the message calling it `what`
  // ("a template"), before more than that is held in memory.
  static TMemoryStream LoadFromFile(const std::string& path, int64_t max_bytes = -1,
                                    const std::string& what = {});
  // Writes a temporary file beside the target and renames it over the target,
  // so that a failure never leaves a truncated file where the old one was.
  void SaveToFile(const std::string& path) const;

 private:
  std::string data_;
  int64_t position_ = 0;
};

// What the writer does with a path that is not a regular file.
enum class TWriteTarget {
  // A user's path: a symbolic link is followed and the file it points at is replaced (the
  // link stays); a character device or a pipe is written in place.
  FollowLinks,
  // A folder the program owns: whatever entry has the name (a link, a pipe, a device) is
  // itself replaced by the new file, so nothing planted there can redirect the bytes.
  ReplaceEntry,
};

// The one writer of whole files. A regular file (or a missing one) is replaced in one step:
// the bytes go to a temporary file beside it (see CreateTemporaryBeside), which is synced
// and renamed over it, so a failure keeps the old file and the old file's permissions carry
// over. Links, devices and pipes are handled as `target` says; a folder is refused.
// Raises EInOutError naming the path.
void WriteFileAtomically(const std::string& path, const std::string& bytes,
                         TWriteTarget target = TWriteTarget::FollowLinks);

// Longest file name the writer's temporary names are kept within (NAME_MAX).
inline constexpr size_t kMaxFileNameBytes = 255;

// Creates the writer's temporary file for `name` in `folder` ("" for the current one):
// ".<name>.tmp-XXXXXX" (six random letters or digits), with the name cut short when the
// whole would exceed kMaxFileNameBytes; opened write-only with O_EXCL | O_NOFOLLOW |
// O_CLOEXEC and mode 0666 less the umask. Returns the descriptor and sets `temp` to its
// path, or -1 with errno.
int CreateTemporaryBeside(const std::string& folder, const std::string& name, std::string& temp);

}  // namespace tessera
