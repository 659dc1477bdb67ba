#pragma once
// The program's settings, kept the way the registry keeps them: two roots (machine and
// user), keys named by backslash paths, and named values that are 32-bit integers or
// byte strings. Each root is one text file in the settings directory; every change
// rewrites that file atomically, and every read sees the file as it is now, so that
// several instances (and several processes) agree on what is stored.
//
// The directory is $TESSERA_CONFIG_DIR when set, else $XDG_CONFIG_HOME/norvik-tessera,
// else ~/.config/norvik-tessera.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessera {

enum class TSettingsRoot { Machine, User };

// What a read found. Missing and WrongType are told apart because callers act on each.
enum class TValueStatus { Ok, Missing, WrongType };

// The folder that holds the settings files (not created by asking).
std::string SettingsDirectory();
// The file that holds one root.
std::string SettingsFile(TSettingsRoot root);

// An open key. Keys compare without regard to ASCII case, as registry keys do; leading,
// trailing and doubled backslashes in a path are ignored.
class TSettingsKey {
 public:
  // Opens a key. Without `create` a key that does not exist gives nothing; with it the key
  // is created (and stored) when missing. Raises EInOutError when the store cannot be
  // written, or ETessera for an empty path.
  static std::optional<TSettingsKey> Open(TSettingsRoot root, const std::string& path, bool create);
  static bool Exists(TSettingsRoot root, const std::string& path);
  // A key by name without looking at the store: reads of a key that does not exist find
  // nothing and a write creates it, each in one read of the file. ETessera for an empty path.
  static TSettingsKey At(TSettingsRoot root, const std::string& path);
  // Removes a key with its values (not its subkeys). True when it existed.
  static bool Delete(TSettingsRoot root, const std::string& path);

  TSettingsRoot Root() const { return root_; }
  const std::string& Path() const { return path_; }

  TValueStatus ReadInteger(const std::string& name, int32_t& value) const;
  TValueStatus ReadString(const std::string& name, std::string& value) const;
  // Writes replace a value of either type. Raise EInOutError when the store cannot be saved.
  void WriteInteger(const std::string& name, int32_t value);
  void WriteString(const std::string& name, const std::string& value);
  bool DeleteValue(const std::string& name);
  std::vector<std::string> ValueNames() const;

 private:
  TSettingsKey(TSettingsRoot root, std::string path) : root_(root), path_(std::move(path)) {}

  TSettingsRoot root_;
  std::string path_;
};

}  // namespace tessera
