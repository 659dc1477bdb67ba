#include "cli/CliFiles.h"

#include <cstdio>

#include "model/Template.h"
#include "platform/Errors.h"
#include "platform/PngFile.h"

namespace tessera::cli {

TMemoryStream LoadCliTemplate(const std::string& path) {
  if (!IsStandardStream(path)) return LoadTemplateFile(path);
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const size_t n = std::fread(buffer, 1, sizeof buffer, stdin);
    bytes.append(buffer, n);
    if (static_cast<int64_t>(bytes.size()) > kMaxTemplateFileBytes) {
      throw EInOutError(Format("The template on standard input is larger than %lld bytes.",
                               static_cast<long long>(kMaxTemplateFileBytes)));
    }
    if (n < sizeof buffer) break;
  }
  if (std::ferror(stdin)) throw EInOutError("Cannot read the template from standard input.");
  return TMemoryStream(bytes);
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
  std::printf("%s\n", path.c_str());
}

}  // namespace tessera::cli
