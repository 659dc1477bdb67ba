/*
 * Keeps the recent-file list as up to kMaxFiles string values plus the last folder, all under one
 * key of the user's settings store. Readers open the key without creating it and turn every
 * unreadable value into an empty slot, so Files returns only readable, distinct paths in slot
 * order. Each change reads the list, edits it in memory and passes the whole list to Store, which
 * rewrites only the slots that differ. Store errors are caught, so the list then reads as shorter
 * or stays as it was.
 */
#include "app/RecentFiles.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <exception>
#include <optional>
#include <string>

#include "platform/SettingsStore.h"

namespace tessera {

namespace {

const char* const kRecentKey = "\\SOFTWARE\\Norvik\\Label Printer\\Recent Files";
const char* const kLastFolder = "LastFolder";

using TStoredFiles = std::array<std::string, TRecentFiles::kMaxFiles>;

// Slot 0 is named File1 and the last slot is named File8.
std::string ValueName(int index) {
  return "File" + std::to_string(index + 1);
}

// Paths are stored as bytes in the local file-name encoding, and Decode turns those bytes back
// into the same path.
std::string Encode(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

QString Decode(const std::string& bytes) {
  return QFile::decodeName(QByteArray::fromStdString(bytes));
}

// create is true only when writing, so reading the list never makes the key.
std::optional<TSettingsKey> OpenKey(bool create) {
  try {
    return TSettingsKey::Open(TSettingsRoot::User, kRecentKey, create);
  } catch (const std::exception&) {
    return std::nullopt;  // an unreadable store shows no list rather than stopping the user
  }
}

// The values as stored, empty where missing or not a string.
TStoredFiles ReadStored(const TSettingsKey& key) {
  TStoredFiles stored;
  for (int i = 0; i < TRecentFiles::kMaxFiles; ++i) {
    try {
      if (key.ReadString(ValueName(i), stored[i]) != TValueStatus::Ok) stored[i].clear();
    } catch (const std::exception&) {
      stored[i].clear();
    }
  }
  return stored;
}

// Every change is one synced rewrite of the store, so only the entries that differ are
// written. A store that cannot be written keeps its old list; see TRecentFiles::Add.
void Store(const QStringList& files, const QString* folder) {
  std::optional<TSettingsKey> key = OpenKey(true);
  if (!key) return;
  try {
    const TStoredFiles stored = ReadStored(*key);
    for (int i = 0; i < TRecentFiles::kMaxFiles; ++i) {
      // Slots past the end of the list should be empty, so shortening a list from 5 to 3 entries
      // deletes File4 and File5. File1 to File3 are rewritten only where they changed.
      const std::string wanted = i < files.size() ? Encode(files[i]) : std::string();
      if (wanted == stored[i]) continue;
      if (wanted.empty())
        key->DeleteValue(ValueName(i));
      else
        key->WriteString(ValueName(i), wanted);
    }
    // The folder is written only when one is given and the stored one is missing, unreadable or
    // different. Remove and Clear pass none, so the stored folder is left as it was.
    std::string old_folder;
    if (folder && (key->ReadString(kLastFolder, old_folder) != TValueStatus::Ok ||
                   old_folder != Encode(*folder)))
      key->WriteString(kLastFolder, Encode(*folder));
  } catch (const std::exception&) {
  }
}

}  // namespace

QStringList TRecentFiles::Files() {
  QStringList files;
  std::optional<TSettingsKey> key = OpenKey(false);
  if (!key) return files;
  // Empty slots are skipped and a duplicate keeps only its first, newest place, so a gap at File3
  // still lets File4 show.
  for (const std::string& value : ReadStored(*key)) {
    if (value.empty()) continue;
    const QString path = Decode(value);
    if (!files.contains(path)) files << path;
  }
  return files;
}

void TRecentFiles::Add(const QString& path) {
  const QFileInfo info(path);
  QStringList files = Files();
  // Removing the absolute path first keeps a single copy of it. Adding a file that is already
  // third moves it to the head, and only a new file makes the list grow before it is cut back to
  // kMaxFiles.
  files.removeAll(info.absoluteFilePath());
  files.prepend(info.absoluteFilePath());
  while (files.size() > kMaxFiles) files.removeLast();
  const QString folder = info.absolutePath();
  Store(files, &folder);
}

void TRecentFiles::Remove(const QString& path) {
  QStringList files = Files();
  // The path is compared exactly as given, not made absolute, and the store is written only when
  // an entry matched.
  if (files.removeAll(path) > 0) Store(files, nullptr);
}

void TRecentFiles::Clear() {
  // An empty list deletes every stored slot, while the last folder stays.
  Store({}, nullptr);
}

QString TRecentFiles::LastFolder() {
  std::optional<TSettingsKey> key = OpenKey(false);
  std::string value;
  try {
    if (!key || key->ReadString(kLastFolder, value) != TValueStatus::Ok) return {};
  } catch (const std::exception&) {
    return {};
  }
  return Decode(value);
}

}  // namespace tessera
