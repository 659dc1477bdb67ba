// The settings files are text anyone with the account can edit: the reader must take any
// bytes, and a change written through it keeps every value it could read before, exactly.
// Input: the user settings file as it stands; its "[...]" lines name the keys looked at.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Errors.h"
#include "platform/SettingsStore.h"
#include "platform/Stream.h"

using namespace tessera;

namespace {

using TSnapshot = std::map<std::pair<std::string, std::string>, std::string>;

// Every value of the keys, as the program reads them.
TSnapshot Snapshot(const std::vector<std::string>& keys) {
  TSnapshot values;
  for (const std::string& path : keys) {
    std::optional<TSettingsKey> key;
    try {
      key = TSettingsKey::Open(TSettingsRoot::User, path, false);
    } catch (const ETessera&) {
      continue;  // an empty path
    }
    if (!key) continue;
    for (const std::string& name : key->ValueNames()) {
      int32_t number = 0;
      std::string text;
      if (key->ReadInteger(name, number) == TValueStatus::Ok) {
        values[{key->Path(), name}] = "int:" + std::to_string(number);
      } else if (key->ReadString(name, text) == TValueStatus::Ok) {
        values[{key->Path(), name}] = "str:" + text;
      } else {
        std::abort();  // a listed value reads as neither
      }
    }
  }
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static std::string folder = "/tmp/tessera-fuzz-settings-XXXXXX";
  if (::access("/dev/shm", W_OK) == 0) folder = "/dev/shm/tessera-fuzz-settings-XXXXXX";
  if (!::mkdtemp(folder.data())) std::abort();
  ::setenv("TESSERA_CONFIG_DIR", folder.c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  WriteFileAtomically(SettingsFile(TSettingsRoot::User), bytes);
  std::vector<std::string> keys;
  for (size_t at = bytes.find('['); at != std::string::npos && keys.size() < 8;
       at = bytes.find('[', at + 1)) {
    const size_t end = bytes.find(']', at);
    if (end == std::string::npos) break;
    keys.push_back(bytes.substr(at + 1, end - at - 1));
  }
  const TSnapshot before = Snapshot(keys);

  // A value with every awkward byte, written next to whatever the file holds.
  std::string awkward = "a\"b\\c=d[e]\n;\r";
  awkward += std::string(1, '\0');
  awkward += bytes.substr(0, 16);
  TSettingsKey::At(TSettingsRoot::User, "Fuzz\\Written").WriteString("value=", awkward);
  std::string read;
  if (TSettingsKey::At(TSettingsRoot::User, "Fuzz\\Written").ReadString("value=", read) !=
          TValueStatus::Ok ||
      read != awkward)
    std::abort();

  // Apart from the value written, everything reads as before.
  auto without_written = [](TSnapshot values) {
    for (auto it = values.begin(); it != values.end();) {
      std::string path = it->first.first, name = it->first.second;
      for (std::string* s : {&path, &name})
        for (char& c : *s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
      it = path == "fuzz\\written" && name == "value=" ? values.erase(it) : std::next(it);
    }
    return values;
  };
  if (without_written(Snapshot(keys)) != without_written(before)) std::abort();
  return 0;
}
