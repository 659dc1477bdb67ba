/*
 * Checks how a version record becomes flag words, a dotted version number, a caption and the about
 * text, including the case where no record exists.
 */
#include "app/VersionInfo.h"

#include <gtest/gtest.h>

namespace tessera {
namespace {

TEST(VersionInfo, FlagWordsFollowTheMaskedBitsInTableOrder) {
  struct Case {
    uint32_t flags, mask;
    const char* words;
  };
  // Only bits set in both flags and mask give words, each followed by a space. For example, 0x03
  // with mask 0x01 keeps only the first bit and gives "DEBUG ".
  const Case cases[] = {
      {0x03, 0x3F, "DEBUG PRE-RELEASE "},
      {0x40, 0x3F, ""},
      {0x40, 0xFF, ""},  // bits above 0x20 have no word
      {0x3F, 0x3F, "DEBUG PRE-RELEASE PATCHED PRIVATE INFOINFERRED SPECIAL "},
      {0x03, 0x01, "DEBUG "},
      {0x00, 0x3F, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FlagWords(c.flags, c.mask), c.words) << std::hex << c.flags << "/" << c.mask;
}

TEST(VersionInfo, NumbersComeFromTheHalvesOfTheVersionWords) {
  // Each 32-bit word holds two numbers, high half first: (2 << 16) | 7 reads as 2.7, and the
  // second word gives 65535.12. The flag words follow from 0x3F & 0x01, which leaves only the
  // first bit.
  const TFixedFileInfo record{(2u << 16) | 7u, (65535u << 16) | 12u, 0x3F, 0x01};
  const TVersionInfo info = ReadVersionInfo("T", "/bin/t", record);
  EXPECT_EQ(info.VersionText(), " 2.7.65535.12");
  EXPECT_EQ(info.Flags, "DEBUG ");
  EXPECT_EQ(info.ExeName, "/bin/t");
}

TEST(VersionInfo, MissingVersionRecordGivesZerosAndNoFlags) {
  const TVersionInfo info = ReadVersionInfo("Norvik Tessera", "x", std::nullopt);
  EXPECT_EQ(info.VersionText(), " 0.0.0.0");
  EXPECT_EQ(info.Flags, "");
  // The caption is the name, a space, the version text with its own leading space, a dot, then the
  // flag words.
  EXPECT_EQ(info.Caption(), "Norvik Tessera  0.0.0.0.");
}

TEST(VersionInfo, ThisBuildsCaptionAndAboutText) {
  const TVersionInfo info = ReadVersionInfo("Norvik Tessera", "x", BuildVersionResource());
  EXPECT_EQ(info.Caption(), "Norvik Tessera  1.5.1.1260.PRE-RELEASE ");
  const std::string about = info.AboutText();
  // rfind from position 0 can only match at the start, so this checks a prefix.
  EXPECT_EQ(about.rfind("Norvik Tessera\r\nversion :  1.5.1.1260.PRE-RELEASE  patch\r\n\r\n", 0),
            0u)
      << about;
  const std::string tail = "wide labels support inlcuded\nsome minor problems fixed\n";
  // Guards the substr below, which would throw if the about text were shorter than the tail.
  ASSERT_GE(about.size(), tail.size());
  EXPECT_EQ(about.substr(about.size() - tail.size()), tail);
}

}  // namespace
}  // namespace tessera
