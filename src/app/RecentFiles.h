#pragma once
// The template files last opened or saved, newest first, and the folder the file dialogs
// start in. Kept in the user's settings store, so every window and every later run of the
// program sees the same list.

#include <QString>
#include <QStringList>

namespace tessera {

class TRecentFiles {
 public:
  static constexpr int kMaxFiles = 8;

  // The list as stored now; entries that cannot be read back are left out.
  static QStringList Files();
  // Puts a file at the head of the list (once, whatever was there) and remembers its folder.
  // Nothing is reported when the store cannot be written: the list is a convenience, and the
  // file itself has already been opened or saved.
  static void Add(const QString& path);
  static void Remove(const QString& path);
  static void Clear();
  // The folder of the last file opened or saved; empty when none was stored.
  static QString LastFolder();
};

}  // namespace tessera
