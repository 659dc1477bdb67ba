/*
 * Keeps settings as keys of named integer and string values, with one text file per root in the
 * format described below. Every read parses the whole file afresh through LoadRoot and ParseRoot.
 * Every change goes through ModifyRoot, which takes an flock on a lock file in the settings
 * folder, reloads, applies a callback and rewrites the file atomically with FormatRoot. Key paths
 * and value names compare without regard to ASCII case, and paths are normalised so that redundant
 * backslashes never make two spellings differ. A TSettingsKey holds only its root and path, never
 * data.
 */
#include "platform/SettingsStore.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <system_error>
#include <unordered_map>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Convert.h"
#include "platform/Errors.h"
#include "platform/Stream.h"
#include "platform/UniqueFd.h"

namespace tessera {

namespace {

// File format, one root per file:
//   [Key\Path]            a key; bytes outside printable ASCII, '%' and ']' as %HH
//   "Name"=int:123        a 32-bit integer value
//   "Name"="text"         a string value; '\\', '"' and bytes outside printable ASCII as \xHH
// Lines that do not parse are ignored, so a damaged file loses only those lines.

struct TValue {
  std::string name;
  // is_integer chooses which of integer and text holds the value, and the other field is ignored,
  // including when formatting.
  bool is_integer = false;
  int32_t integer = 0;
  std::string text;
};

// The path is stored normalised, in the spelling first seen, and values keep their file order.
struct TKey {
  std::string path;
  std::vector<TValue> values;
};

using TRootData = std::vector<TKey>;

char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Case folding covers ASCII only, so bytes above 127 must match exactly.
bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return LowerAscii(x) == LowerAscii(y);
         });
}

std::string NormalizePath(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == '\\') {
      if (!out.empty() && out.back() != '\\') out += c;
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

const char kHex[] = "0123456789ABCDEF";

bool Printable(unsigned char c) {
  return c >= 0x20 && c < 0x7F;
}

// Escaping '%' and ']' keeps the header's closing bracket and its escapes unambiguous, so a ']' in
// a path is written as %5D.
std::string EscapeKey(const std::string& path) {
  std::string out;
  for (unsigned char c : path) {
    if (!Printable(c) || c == '%' || c == ']') {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string EscapeText(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (!Printable(c) || c == '\\' || c == '"') {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool UnescapeKey(const std::string& in, std::string& out) {
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      out += in[i];
      continue;
    }
    // A '%' needs two hex digits after it, and a short or invalid escape makes the whole header
    // line be ignored.
    if (i + 2 >= in.size()) return false;
    const int hi = HexDigit(in[i + 1]), lo = HexDigit(in[i + 2]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

// Reads a quoted text starting at `pos`; leaves `pos` after the closing quote.
bool ParseQuoted(const std::string& line, size_t& pos, std::string& out) {
  out.clear();
  if (pos >= line.size() || line[pos] != '"') return false;
  for (++pos; pos < line.size(); ++pos) {
    const char c = line[pos];
    if (c == '"') {
      ++pos;
      return true;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    // Only \xHH is a valid escape. The check also needs one more byte after it, which the closing
    // quote must supply.
    if (pos + 3 >= line.size() || line[pos + 1] != 'x') return false;
    const int hi = HexDigit(line[pos + 2]), lo = HexDigit(line[pos + 3]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
    pos += 3;
  }
  return false;
}

std::string LowerName(const std::string& name) {
  std::string out = name;
  for (char& c : out) c = LowerAscii(c);
  return out;
}

// One pass over the text; keys and values are found through hash indexes, so a file with
// many keys reads in time proportional to its size.
TRootData ParseRoot(const std::string& bytes) {
  TRootData data;
  std::unordered_map<std::string, size_t> key_index;
  // Per key: lower-case value name -> position in its values.
  std::vector<std::unordered_map<std::string, size_t>> value_index;
  // current is SIZE_MAX while no valid header is in force, and value lines are skipped during that
  // time.
  size_t current = SIZE_MAX;
  size_t start = 0;
  std::string line;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    line.assign(bytes, start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      // Reset before validating, so that values under a damaged header do not land in the previous
      // key.
      current = SIZE_MAX;
      std::string path;
      if (line.back() != ']' || !UnescapeKey(line.substr(1, line.size() - 2), path)) continue;
      path = NormalizePath(path);
      if (path.empty()) continue;
      // Headers that differ only in case or in backslashes go to the same key, merging their
      // values.
      const auto [it, added] = key_index.try_emplace(LowerName(path), data.size());
      if (added) {
        data.push_back({path, {}});
        value_index.emplace_back();
      }
      current = it->second;
      continue;
    }
    if (current == SIZE_MAX) continue;
    size_t pos = 0;
    TValue value;
    if (!ParseQuoted(line, pos, value.name) || pos >= line.size() || line[pos] != '=') continue;
    ++pos;
    // After the '=', the prefix int: marks an integer, as in "Baud"=int:9600. A number that
    // TryStrToInt rejects drops the line.
    if (line.compare(pos, 4, "int:") == 0) {
      if (!TryStrToInt(line.substr(pos + 4), value.integer)) continue;
      value.is_integer = true;
    } else if (!ParseQuoted(line, pos, value.text) || pos != line.size()) {
      continue;
    }
    auto& values = data[current].values;
    // A repeated name replaces the earlier value in place, so the last line wins and the first
    // position is kept.
    const auto [it, added] = value_index[current].try_emplace(LowerName(value.name), values.size());
    if (added) {
      values.push_back(std::move(value));
    } else {
      values[it->second] = std::move(value);
    }
  }
  return data;
}

std::string FormatRoot(const TRootData& data, TSettingsRoot root) {
  // The header line starts with ';', which ParseRoot skips as a comment.
  std::string out = root == TSettingsRoot::Machine ? "; Norvik Tessera settings (machine)\n"
                                                   : "; Norvik Tessera settings (user)\n";
  for (const TKey& key : data) {
    out += "\n[" + EscapeKey(key.path) + "]\n";
    for (const TValue& v : key.values) {
      out += EscapeText(v.name) + "=";
      out += v.is_integer ? "int:" + std::to_string(v.integer) : EscapeText(v.text);
      out += "\n";
    }
  }
  return out;
}

// A missing file is an empty root. A file that exists but cannot be read raises: treating
// it as empty would let the next change overwrite every setting in it.
TRootData LoadRoot(TSettingsRoot root) {
  const std::string path = SettingsFile(root);
  struct stat info {};
  // Only a missing file or a missing path component counts as an empty root, and other stat
  // failures go on to the load.
  if (::stat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR)) return {};
  std::string bytes;
  try {
    bytes = TMemoryStream::LoadFromFile(path).Bytes();
  } catch (const EInOutError& e) {
    throw EInOutError(std::string(e.what()) +
                      " The settings in it are kept unchanged: make the file readable (or move "
                      "it away to start afresh) and try again.");
  }
  return ParseRoot(bytes);
}

// Read-modify-write of one root under an exclusive lock, so that two writers (threads or
// processes) never lose each other's changes. `change` answers whether to save.
void ModifyRoot(TSettingsRoot root, const std::function<bool(TRootData&)>& change) {
  const std::string dir = SettingsDirectory();
  std::error_code ec;
  // The folder must exist before the lock file can be created inside it.
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    throw EInOutError("Cannot create the settings folder \"" + dir + "\". " + ec.message());
  }
  const std::string lock_path = dir + "/.lock";
  // Closing the descriptor releases the lock.
  const TUniqueFd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!lock.Valid()) {
    throw EInOutError("Cannot open \"" + lock_path + "\". " + std::strerror(errno));
  }
  while (::flock(lock.Get(), LOCK_EX) != 0 && errno == EINTR) {
  }
  // Loading inside the lock means the change applies to the latest saved state, not to an earlier
  // read.
  TRootData data = LoadRoot(root);
  // When change answers false nothing is written, and the file stays untouched.
  if (change(data)) WriteFileAtomically(SettingsFile(root), FormatRoot(data, root));
}

// Matches the key itself only, not its parents, unlike KeyExists.
TKey* FindKey(TRootData& data, const std::string& path) {
  auto it =
      std::find_if(data.begin(), data.end(), [&](const TKey& k) { return SameName(k.path, path); });
  return it == data.end() ? nullptr : &*it;
}

// With only A\B stored, the path A exists because the byte at A's length in A\B is a backslash,
// while the path AB does not match.
bool KeyExists(const TRootData& data, const std::string& path) {
  for (const TKey& k : data) {
    if (SameName(k.path, path)) return true;
    // A stored subkey implies its parents, as in the registry.
    if (k.path.size() > path.size() && k.path[path.size()] == '\\' &&
        SameName(k.path.substr(0, path.size()), path)) {
      return true;
    }
  }
  return false;
}

std::string CheckedPath(const std::string& path) {
  std::string normal = NormalizePath(path);
  // Throws for paths that normalise to nothing, such as an empty string or a path of only
  // backslashes.
  if (normal.empty()) throw ETessera("A settings key needs a name.");
  return normal;
}

const TValue* FindValue(const TRootData& data, const std::string& path, const std::string& name) {
  for (const TKey& k : data) {
    if (!SameName(k.path, path)) continue;
    for (const TValue& v : k.values) {
      if (SameName(v.name, name)) return &v;
    }
  }
  return nullptr;
}

void WriteValue(TSettingsRoot root, const std::string& path, TValue value) {
  ModifyRoot(root, [&](TRootData& data) {
    TKey* key = FindKey(data, path);
    if (!key) {
      // A write to a key that is not stored creates it, so At followed by a write needs no Open.
      data.push_back({path, {}});
      key = &data.back();
    }
    auto it = std::find_if(key->values.begin(), key->values.end(),
                           [&](const TValue& v) { return SameName(v.name, value.name); });
    if (it == key->values.end()) {
      key->values.push_back(std::move(value));
    } else {
      // The stored spelling of the name is kept, so writing "speed" over "Speed" changes only the
      // value.
      value.name = it->name;
      *it = std::move(value);
    }
    return true;
  });
}

}  // namespace

std::string SettingsDirectory() {
  const char* own = std::getenv("TESSERA_CONFIG_DIR");
  // TESSERA_CONFIG_DIR wins, then XDG_CONFIG_HOME, then HOME/.config, and with no HOME the current
  // folder is used. Empty variables count as unset.
  if (own && *own) return own;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg) return std::string(xdg) + "/norvik-tessera";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.config/norvik-tessera";
}

std::string SettingsFile(TSettingsRoot root) {
  return SettingsDirectory() + (root == TSettingsRoot::Machine ? "/machine.ini" : "/user.ini");
}

std::optional<TSettingsKey> TSettingsKey::Open(TSettingsRoot root, const std::string& path,
                                               bool create) {
  const std::string normal = CheckedPath(path);
  if (!create) {
    // Without create, the file is read without the lock, and a key counts as existing when only a
    // subkey of it is stored.
    if (KeyExists(LoadRoot(root), normal)) return TSettingsKey(root, normal);
    return std::nullopt;
  }
  // One locked read decides and, when needed, adds the key.
  ModifyRoot(root, [&](TRootData& data) {
    if (KeyExists(data, normal)) return false;
    data.push_back({normal, {}});
    return true;
  });
  return TSettingsKey(root, normal);
}

TSettingsKey TSettingsKey::At(TSettingsRoot root, const std::string& path) {
  // There is no file access here, and the key need not exist until a value is written.
  return TSettingsKey(root, CheckedPath(path));
}

bool TSettingsKey::Exists(TSettingsRoot root, const std::string& path) {
  return KeyExists(LoadRoot(root), CheckedPath(path));
}

bool TSettingsKey::Delete(TSettingsRoot root, const std::string& path) {
  const std::string normal = CheckedPath(path);
  bool existed = false;
  ModifyRoot(root, [&](TRootData& data) {
    // Removes the exact key only. Stored subkeys stay, so Exists may still answer true for this
    // path.
    auto it = std::find_if(data.begin(), data.end(),
                           [&](const TKey& k) { return SameName(k.path, normal); });
    existed = it != data.end();
    if (existed) data.erase(it);
    return existed;
  });
  return existed;
}

TValueStatus TSettingsKey::ReadInteger(const std::string& name, int32_t& value) const {
  // Each read reloads and parses the whole file, so it sees changes made by other processes.
  const TRootData data = LoadRoot(root_);
  const TValue* v = FindValue(data, path_, name);
  if (!v) return TValueStatus::Missing;
  // An integer read of a string value reports WrongType and leaves value unchanged.
  if (!v->is_integer) return TValueStatus::WrongType;
  value = v->integer;
  return TValueStatus::Ok;
}

TValueStatus TSettingsKey::ReadString(const std::string& name, std::string& value) const {
  const TRootData data = LoadRoot(root_);
  const TValue* v = FindValue(data, path_, name);
  if (!v) return TValueStatus::Missing;
  if (v->is_integer) return TValueStatus::WrongType;
  value = v->text;
  return TValueStatus::Ok;
}

void TSettingsKey::WriteInteger(const std::string& name, int32_t value) {
  TValue v;
  v.name = name;
  v.is_integer = true;
  v.integer = value;
  WriteValue(root_, path_, std::move(v));
}

void TSettingsKey::WriteString(const std::string& name, const std::string& value) {
  TValue v;
  v.name = name;
  v.text = value;
  WriteValue(root_, path_, std::move(v));
}

bool TSettingsKey::DeleteValue(const std::string& name) {
  bool existed = false;
  ModifyRoot(root_, [&](TRootData& data) {
    TKey* key = FindKey(data, path_);
    // A key that is not stored has nothing to delete, so it causes no write.
    if (!key) return false;
    auto it = std::find_if(key->values.begin(), key->values.end(),
                           [&](const TValue& v) { return SameName(v.name, name); });
    existed = it != key->values.end();
    if (existed) key->values.erase(it);
    return existed;
  });
  return existed;
}

std::vector<std::string> TSettingsKey::ValueNames() const {
  std::vector<std::string> names;
  const TRootData data = LoadRoot(root_);
  for (const TKey& k : data) {
    if (!SameName(k.path, path_)) continue;
    for (const TValue& v : k.values) names.push_back(v.name);
  }
  return names;
}

}  // namespace tessera
