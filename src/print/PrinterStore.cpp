/*
 * Keeps the printer's memory of named forms and graphics. Each kind is an in-memory map by name,
 * counted against a capacity in blocks. When a folder is given, each object is mirrored as one
 * file named by a kind prefix, the hex of the name and a suffix. The constructor loads the folder
 * once and deletes temporaries left by the atomic writer. Put and Remove change the file before
 * the map and block count, so an exception from the file step leaves memory unchanged.
 */
#include "print/PrinterStore.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/Errors.h"
#include "platform/Stream.h"

namespace tessera {

namespace fs = std::filesystem;

namespace {

constexpr char kFormPrefix[] = "form-";
constexpr char kFormSuffix[] = ".txt";
constexpr char kGraphicPrefix[] = "graphic-";
constexpr char kGraphicSuffix[] = ".pcx";

// Names become hex in file names: any byte is safe that way, and nothing can escape
// the folder or collide on case.
std::string HexOf(const std::string& name) {
  // Upper-case digits only, matching what NameFromHex accepts: "AB" becomes "4142".
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : name) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

bool NameFromHex(const std::string& hex, std::string& name) {
  // Empty or odd-length text, or any byte outside 0-9 and A-F (lower case included), is not a
  // store name; name may be partly filled when false is returned.
  if (hex.empty() || hex.size() % 2 != 0) return false;
  name.clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    int value = 0;
    for (size_t k = i; k < i + 2; ++k) {
      char c = hex[k];
      int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (digit < 0) return false;
      value = value * 16 + digit;
    }
    name += static_cast<char>(value);
  }
  return true;
}

bool Between(const std::string& file, const std::string& prefix, const std::string& suffix,
             std::string& middle) {
  // The middle must not be empty: "form-.txt" does not match.
  if (file.size() <= prefix.size() + suffix.size()) return false;
  if (file.compare(0, prefix.size(), prefix) != 0) return false;
  if (file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
  middle = file.substr(prefix.size(), file.size() - prefix.size() - suffix.size());
  return true;
}

bool AllOf(const std::string& text, int (*test)(int)) {
  // Bytes go through unsigned char because ctype tests take no negative values but EOF; empty text
  // fails.
  return !text.empty() && std::all_of(text.begin(), text.end(), [test](char c) {
    return test(static_cast<unsigned char>(c)) != 0;
  });
}

}  // namespace

bool IsOwnStoreFileName(const std::string& file) {
  std::string hex, name;
  return (Between(file, kFormPrefix, kFormSuffix, hex) ||
          Between(file, kGraphicPrefix, kGraphicSuffix, hex)) &&
         NameFromHex(hex, name) && TPrinterStore::ValidName(name);
}

bool IsStaleTemporaryName(const std::string& name) {
  constexpr std::string_view kMark = ".tmp-";
  const size_t mark = name.rfind(kMark);
  // A mark at the very start leaves no file name before it.
  if (mark == std::string::npos || mark == 0) return false;
  const std::string tail = name.substr(mark + kMark.size());
  // Only temporaries of the store's own files: anything else in the folder may belong to
  // someone else, however alike its name looks. Store names are short, so the writer
  // never shortens them.
  // ".form-<HEX>.txt.tmp-XXXXXX", as the atomic writer names its files now.
  if (name[0] == '.' && tail.size() == 6 && AllOf(tail, std::isalnum)) {
    // Drops the leading dot and stops before the mark: ".form-41.txt.tmp-a1B2c3" checks
    // "form-41.txt".
    return IsOwnStoreFileName(name.substr(1, mark - 1));
  }
  // "form-<HEX>.txt.tmp-<pid>", as it named them before.
  return AllOf(tail, std::isdigit) && IsOwnStoreFileName(name.substr(0, mark));
}

TPrinterStore::TPrinterStore(std::string folder, int32_t capacity_blocks)
    : folder_(std::move(folder)), capacity_blocks_(std::max<int32_t>(capacity_blocks, 0)) {
  if (!folder_.empty()) LoadFolder();
}

bool TPrinterStore::ValidName(const std::string& name) {
  // Names are 1 to kMaxNameLength bytes with no leading or trailing space, control byte, DEL or
  // double quote; LoadFolder loads back only files whose names pass.
  if (name.empty() || name.size() > kMaxNameLength) return false;
  if (name.front() == ' ' || name.back() == ' ') return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F || c == '"';
  });
}

int32_t TPrinterStore::BlocksFor(size_t bytes) {
  // Rounds up, so one byte over a block takes two, and an empty object still takes one; the clamp
  // keeps huge sizes within int32_t.
  size_t blocks = (bytes + kBlockSize - 1) / kBlockSize;
  return static_cast<int32_t>(std::clamp<size_t>(blocks, 1, INT32_MAX));
}

const std::string* TPrinterStore::Find(TStoreKind kind, const std::string& name) const {
  const TObjects& objects = Objects(kind);
  auto it = objects.find(name);
  return it == objects.end() ? nullptr : &it->second;
}

bool TPrinterStore::Put(TStoreKind kind, const std::string& name, const std::string& bytes) {
  TObjects& objects = Objects(kind);
  auto it = objects.find(name);
  // The old object's blocks count as free, so rewriting a name with no more blocks than it had
  // fits even in a full store.
  int64_t freed = it == objects.end() ? 0 : BlocksFor(it->second.size());
  int64_t needed = BlocksFor(bytes.size());
  if (needed > int64_t{FreeBlocks()} + freed) return false;
  // The folder is ours: a link or pipe planted under a store name is replaced, never
  // written through.
  if (!folder_.empty()) WriteFileAtomically(FileFor(kind, name), bytes, TWriteTarget::ReplaceEntry);
  // The sum is formed in 64 bits before the cast.
  used_blocks_ = static_cast<int32_t>(used_blocks_ - freed + needed);
  objects[name] = bytes;
  return true;
}

bool TPrinterStore::Remove(TStoreKind kind, const std::string& name) {
  TObjects& objects = Objects(kind);
  auto it = objects.find(name);
  if (it == objects.end()) return false;
  if (!folder_.empty()) {
    std::error_code error;
    fs::remove(FileFor(kind, name), error);
    // A file already gone is no error; a failed delete raises and keeps the object and its blocks.
    if (error) throw EInOutError(Format("Cannot delete %s", FileFor(kind, name).c_str()));
  }
  used_blocks_ -= BlocksFor(it->second.size());
  objects.erase(it);
  return true;
}

std::vector<std::pair<std::string, int32_t>> TPrinterStore::List(TStoreKind kind) const {
  std::vector<std::pair<std::string, int32_t>> out;
  for (const auto& [name, bytes] : Objects(kind)) out.emplace_back(name, BlocksFor(bytes.size()));
  return out;
}

std::string TPrinterStore::FileFor(TStoreKind kind, const std::string& name) const {
  bool form = kind == TStoreKind::Form;
  return (fs::path(folder_) / (std::string(form ? kFormPrefix : kGraphicPrefix) + HexOf(name) +
                               (form ? kFormSuffix : kGraphicSuffix)))
      .string();
}

void TPrinterStore::LoadFolder() {
  std::error_code error;
  // A folder that cannot be created raises before anything is loaded.
  fs::create_directories(folder_, error);
  if (error) throw EInOutError(Format("Cannot create the folder %s", folder_.c_str()));
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder_, error)) {
    // is_regular_file follows links, so the symlink test is what keeps a link to a regular file
    // out.
    if (!entry.is_regular_file(error) || entry.is_symlink(error)) continue;
    // A writer that died between writing and renaming left this behind; nobody will
    // ever rename it now.
    if (IsStaleTemporaryName(entry.path().filename().string())) {
      fs::remove(entry.path(), error);
      continue;
    }
    files.push_back(entry.path());
  }
  // Sorted so that, when capacity runs short, which files load does not depend on directory order:
  // forms sort before graphics, then by hex name.
  std::sort(files.begin(), files.end());
  // capacity_blocks_ is non-negative after the constructor's clamp, and the product is taken in 64
  // bits.
  const uint64_t capacity_bytes = uint64_t{static_cast<uint32_t>(capacity_blocks_)} * kBlockSize;
  for (const fs::path& path : files) {
    std::string file = path.filename().string(), hex, name;
    TStoreKind kind;
    if (Between(file, kFormPrefix, kFormSuffix, hex)) {
      kind = TStoreKind::Form;
    } else if (Between(file, kGraphicPrefix, kGraphicSuffix, hex)) {
      kind = TStoreKind::Graphic;
    } else {
      continue;
    }
    if (!NameFromHex(hex, name) || !ValidName(name)) continue;
    // Check the size before reading, so a huge stray file is never loaded.
    uintmax_t size = fs::file_size(path, error);
    // A file that cannot be sized, or is bigger than the whole capacity, is skipped without
    // reading.
    if (error || size > capacity_bytes) continue;
    if (BlocksFor(size) > FreeBlocks()) continue;
    try {
      std::string bytes = TMemoryStream::LoadFromFile(path.string()).Bytes();
      // Checked again after reading, since the file may have changed since it was sized; a file
      // that does not fit is skipped whole.
      if (BlocksFor(bytes.size()) > FreeBlocks()) continue;
      used_blocks_ += BlocksFor(bytes.size());
      Objects(kind)[name] = std::move(bytes);
    } catch (const ETessera&) {
      // An unreadable file is simply not part of the memory.
    }
  }
}

}  // namespace tessera
