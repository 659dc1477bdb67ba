#pragma once
// The printer's memory: stored forms and graphics, counted in 256-byte blocks out of
// a fixed capacity, optionally persisted in a folder so they survive a restart.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tessera {

enum class TStoreKind { Form, Graphic };

class TPrinterStore {
 public:
  static constexpr int32_t kBlockSize = 256;
  static constexpr size_t kMaxNameLength = 8;

  // An empty folder keeps everything in memory only. Files in the folder that do not
  // fit the memory, or whose names are not ours, are left alone and not loaded; stale
  // temporary files of interrupted writes (see IsStaleTemporaryName) are removed.
  TPrinterStore(std::string folder, int32_t capacity_blocks);

  // Names the listing can show: 1 to 8 bytes, no control characters or double quotes,
  // no blank at either end.
  static bool ValidName(const std::string& name);
  // Blocks an object of this many bytes takes (at least one).
  static int32_t BlocksFor(size_t bytes);

  const std::string* Find(TStoreKind kind, const std::string& name) const;
  // Stores or replaces. Answers false, changing nothing, when the memory cannot hold it.
  // Raises EInOutError when the folder cannot be written (memory unchanged then too).
  bool Put(TStoreKind kind, const std::string& name, const std::string& bytes);
  // Answers false when there is no such object.
  bool Remove(TStoreKind kind, const std::string& name);
  // Names and block counts, sorted by name.
  std::vector<std::pair<std::string, int32_t>> List(TStoreKind kind) const;

  int32_t CapacityBlocks() const { return capacity_blocks_; }
  int32_t UsedBlocks() const { return used_blocks_; }
  int32_t FreeBlocks() const { return capacity_blocks_ - used_blocks_; }
  const std::string& Folder() const { return folder_; }

 private:
  using TObjects = std::map<std::string, std::string>;
  TObjects& Objects(TStoreKind kind) { return kind == TStoreKind::Form ? forms_ : graphics_; }
  const TObjects& Objects(TStoreKind kind) const {
    return kind == TStoreKind::Form ? forms_ : graphics_;
  }
  std::string FileFor(TStoreKind kind, const std::string& name) const;
  void LoadFolder();

  std::string folder_;
  int32_t capacity_blocks_;
  int32_t used_blocks_ = 0;
  TObjects forms_;
  TObjects graphics_;
};

// "form-<HEX>.txt" or "graphic-<HEX>.pcx" with HEX a valid name: a file the store writes.
bool IsOwnStoreFileName(const std::string& file);
// ".FILE.tmp-XXXXXX" (six letters or digits) and "FILE.tmp-<digits>" where FILE is one of
// the store's own file names: what its atomic write leaves behind when interrupted.
// Temporaries of any other file are not the store's and are left alone.
bool IsStaleTemporaryName(const std::string& name);

}  // namespace tessera
