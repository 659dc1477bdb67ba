/*
 * Sends each command-line file either to the ordinary file helpers or, for "-", to standard input
 * or output. Reads from standard input go through ReadCliFile, which applies a byte limit and
 * names the content in its errors. Writes to standard output are flushed at once, so a failed
 * write is reported as an error.
 */
#include "cli/CliFiles.h"

#include <cstdio>

#include "model/Template.h"
#include "platform/Errors.h"
#include "platform/PngFile.h"

namespace tessera::cli {

std::string ReadCliFile(const std::string& path, int64_t max_bytes, const char* what) {
  if (!IsStandardStream(path)) return TMemoryStream::LoadFromFile(path, max_bytes).Bytes();
  std::string bytes;
  // Reading stops at the first short chunk, which means either end of input or an error; ferror
  // tells the two apart afterwards.
  char buffer[65536];
  for (;;) {
    const size_t n = std::fread(buffer, 1, sizeof buffer, stdin);
    bytes.append(buffer, n);
    // The limit is checked after each chunk, so at most one 64 KiB chunk past it is read before
    // the throw.
    if (static_cast<int64_t>(bytes.size()) > max_bytes) {
      throw EInOutError(Format("The %s on standard input is larger than %lld bytes.", what,
                               static_cast<long long>(max_bytes)));
    }
    if (n < sizeof buffer) break;
  }
  if (std::ferror(stdin)) throw EInOutError(Format("Cannot read %s from standard input.", what));
  return bytes;
}

TMemoryStream LoadCliTemplate(const std::string& path) {
  if (!IsStandardStream(path)) return LoadTemplateFile(path);
  return TMemoryStream(ReadCliFile(path, kMaxTemplateFileBytes, "template"));
}

TCsvTable ReadCliCsv(const std::string& path, TCsvEncoding encoding) {
  if (!IsStandardStream(path)) return ReadCsvFile(path, encoding);
  try {
    // Data read from standard input is limited to 256 MiB, and the prefix makes any CSV error say
    // it came from standard input.
    return ReadCsv(ReadCliFile(path, 256 * 1024 * 1024, "data file"), encoding);
  } catch (const ECsvError& e) {
    throw ECsvError(std::string("standard input, ") + e.what());
  }
}

void WriteCliFile(const std::string& path, const std::string& bytes) {
  if (!IsStandardStream(path)) {
    WriteFileAtomically(path, bytes);
    return;
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
      std::fflush(stdout) != 0) {
    throw EInOutError("Cannot write to standard output.");
  }
}

void SaveCliPng(const TBitmap& bitmap, const std::string& path) {
  if (IsStandardStream(path)) {
    WriteCliFile(path, EncodePng(bitmap));
    return;
  }
  SavePng(bitmap, path);
  // Only a saved file's path is printed, because for "-" standard output carries the PNG itself.
  std::printf("%s\n", path.c_str());
}

}  // namespace tessera::cli
