/*
 * Packs the build's version numbers into the fixed record, then unpacks them into the four numbers
 * and flag words that the caption and About texts use. BuildVersionResource shifts major and
 * release into the high halves of the two words. ReadVersionInfo reverses those shifts, and
 * FlagWords names the bits that are set in both FileFlags and the mask.
 */
#include "app/VersionInfo.h"

#include <array>
#include <utility>

#include "platform/Errors.h"

namespace tessera {

std::optional<TFixedFileInfo> BuildVersionResource() {
  TFixedFileInfo info;
  // Version 1.5 gives 0x00010005, and each number is read back from its own 16 bits.
  info.FileVersionMS = (uint32_t{TESSERA_VERSION_MAJOR} << 16) | uint32_t{TESSERA_VERSION_MINOR};
  info.FileVersionLS = (uint32_t{TESSERA_VERSION_PATCH} << 16) | uint32_t{TESSERA_VERSION_BUILD};
  // 0x3F covers all six named flag bits, so each of them counts when set.
  info.FileFlagsMask = 0x3F;
  info.FileFlags = TESSERA_PRERELEASE ? uint32_t{vfPreRelease} : 0u;
  return info;
}

std::string FlagWords(uint32_t flags, uint32_t mask) {
  static constexpr std::array<std::pair<uint32_t, const char*>, 6> kWords = {{
      {vfDebug, "DEBUG"},
      {vfPreRelease, "PRE-RELEASE"},
      {vfPatched, "PATCHED"},
      {vfPrivateBuild, "PRIVATE"},
      {vfInfoInferred, "INFOINFERRED"},
      {vfSpecialBuild, "SPECIAL"},
  }};
  // For example, flags 0x06 under mask 0x3F give "PRE-RELEASE PATCHED ", with words always in
  // table order.
  const uint32_t set = flags & mask;
  std::string words;
  for (const auto& [bit, word] : kWords) {
    if (set & bit) {
      words += word;
      words += ' ';
    }
  }
  return words;
}

TVersionInfo ReadVersionInfo(const std::string& title, const std::string& exe_name,
                             const std::optional<TFixedFileInfo>& resource) {
  TVersionInfo info;
  info.Title = title;
  info.ExeName = exe_name;
  if (!resource) return info;
  info.Major = resource->FileVersionMS >> 16;
  info.Minor = resource->FileVersionMS & 0xFFFF;
  // An LS word of 0x000104EC gives release 1 and build 1260.
  info.Release = resource->FileVersionLS >> 16;
  info.Build = resource->FileVersionLS & 0xFFFF;
  info.Flags = Format("%s", FlagWords(resource->FileFlags, resource->FileFlagsMask).c_str());
  return info;
}

std::string TVersionInfo::VersionText() const {
  // The component name of the application object is empty, hence the leading blank.
  return Format("%s %u.%u.%u.%u", "", Major, Minor, Release, Build);
}

std::string TVersionInfo::Caption() const {
  // With title T, version 1.5.1.1260 and no flags, this gives "T  1.5.1.1260.": two blanks come
  // from the version text's leading blank, and a dot is left at the end.
  return Format("%s %s.%s", Title.c_str(), VersionText().c_str(), Flags.c_str());
}

std::string TVersionInfo::AboutText() const {
  std::string text = Title + "\r\n";
  text += Format("version : %s.%s patch", VersionText().c_str(), Flags.c_str()) + "\r\n\r\n";
  text += "Label template designer for the RK31 series of thermal label printers\r\n";
  text += "Designed and built by the Norvik Tessera team\r\n";
  text += "wide labels support inlcuded\n";
  text += "some minor problems fixed\n";
  return text;
}

}  // namespace tessera
