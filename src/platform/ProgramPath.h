#pragma once
// Where the running program lives, and where it finds its data files (glyph file, help).

#include <string>

namespace tessera {

// The directory that holds the running executable, without a trailing slash.
// Falls back to "." when the kernel cannot tell (no /proc).
std::string ProgramDirectory();

// The folder name of the data files below a "share" folder.
inline constexpr const char* kDataFolderName = "norvik-tessera";

// The program's data folder: the first <ancestor>/share/norvik-tessera that exists, looking
// from the program's own folder up to three levels up. That covers an installed program
// (/usr/bin, and the spooler filter in /usr/lib/cups/filter) and the build tree (build/bin
// beside build/share). When none exists: <parent of the program's folder>/share/norvik-tessera,
// so that a missing file is reported where it is expected.
std::string ProgramDataDirectory();

// The same search starting from a given directory (testable without moving the executable).
std::string DataDirectoryFor(const std::string& program_directory);

}  // namespace tessera
