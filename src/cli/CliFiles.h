#pragma once
// Files named on tessera-cli's command line, where "-" stands for standard input (a file
// read) or standard output (a file written), as command-line tools usually allow.

#include <string>

#include "commands/CsvReader.h"
#include "platform/Bitmap.h"
#include "platform/Stream.h"

namespace tessera::cli {

inline constexpr const char* kStandardStream = "-";

inline bool IsStandardStream(const std::string& path) {
  return path == kStandardStream;
}

// A template file, or standard input for "-" (same size limit).
TMemoryStream LoadCliTemplate(const std::string& path);

// The bytes of a file, or of standard input for "-", at most `max_bytes`; `what` names the
// content in messages ("a data file").
std::string ReadCliFile(const std::string& path, int64_t max_bytes, const char* what);

// A data file (CSV), or standard input for "-"; its place is named in messages.
TCsvTable ReadCliCsv(const std::string& path, TCsvEncoding encoding);

// Writes the bytes to the file (through the one file writer) or to standard output for "-".
void WriteCliFile(const std::string& path, const std::string& bytes);

// Writes the picture as PNG and, for a file, prints its path on standard output (the
// picture itself takes standard output for "-").
void SaveCliPng(const TBitmap& bitmap, const std::string& path);

}  // namespace tessera::cli
