#pragma once
// Where the running program lives: data files such as the glyph file sit beside it.

#include <string>

namespace tessera {

// The directory that holds the running executable, without a trailing slash.
// Falls back to "." when the kernel cannot tell (no /proc).
std::string ProgramDirectory();

}  // namespace tessera
