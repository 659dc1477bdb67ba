#pragma once
// The program's version information: the fixed file-version record the build stamps into
// the executable, and the texts the caption and the About box make of it.

#include <cstdint>
#include <optional>
#include <string>

namespace tessera {

// The fixed part of a version resource: two 32-bit version words and the flag bits.
struct TFixedFileInfo {
  uint32_t FileVersionMS = 0;  // major << 16 | minor
  uint32_t FileVersionLS = 0;  // release << 16 | build
  uint32_t FileFlagsMask = 0;
  uint32_t FileFlags = 0;
};

// Flag bits of the fixed record, in the order their words are written.
enum TVersionFlag : uint32_t {
  vfDebug = 0x01,
  vfPreRelease = 0x02,
  vfPatched = 0x04,
  vfPrivateBuild = 0x08,
  vfInfoInferred = 0x10,
  vfSpecialBuild = 0x20,
};

// The record this build carries (project version, PRE-RELEASE flag from the build settings).
std::optional<TFixedFileInfo> BuildVersionResource();

struct TVersionInfo {
  std::string Title;    // the application title
  std::string ExeName;  // full path of the running program
  uint32_t Major = 0, Minor = 0, Release = 0, Build = 0;
  std::string Flags;  // the set flag words, each followed by a blank

  // " 1.5.1.1260": the (empty) component name, a blank, and the four numbers.
  std::string VersionText() const;
  // Title, version text and flag words joined by "%s %s.%s".
  std::string Caption() const;
  // The About box text, lines ended as the box shows them.
  std::string AboutText() const;
};

// The words of the set bits of flags & mask, each followed by a blank; bits above 0x20 are unnamed.
std::string FlagWords(uint32_t flags, uint32_t mask);

// Reads the record; an executable without one gives 0.0.0.0 and no flag words.
TVersionInfo ReadVersionInfo(const std::string& title, const std::string& exe_name,
                             const std::optional<TFixedFileInfo>& resource);

}  // namespace tessera
