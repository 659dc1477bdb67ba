// Linked into every fuzz target. Texts are drawn in the printer font, and without its
// glyph file every text and barcode caption fails at once: the run would go on reaching a
// fraction of the code and report nothing. So a target refuses to start without it.

#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/ProgramPath.h"
#include "render/BitFont.h"

namespace {

bool RequireGlyphFile() {
  const std::string path = tessera::ProgramDirectory() + "/" + tessera::TBitFont::kGlyphFileName;
  if (::access(path.c_str(), R_OK) == 0) return true;
  std::fprintf(stderr,
               "fuzz target: the printer font %s is missing, so texts and barcodes would not "
               "be drawn and most of the code not reached. Build the tessera_glyphs target "
               "(scripts/fuzz.sh does) or copy the file beside the target.\n",
               path.c_str());
  std::fflush(stderr);
  ::_exit(2);
}

const bool kGlyphFilePresent = RequireGlyphFile();

}  // namespace
