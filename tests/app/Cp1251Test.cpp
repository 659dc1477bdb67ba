/*
 * Checks the code page conversion in both directions: every byte value 0 to 255 reaches text and
 * comes back unchanged, a table of known characters converts both ways, and each character the
 * code page lacks is written as a single '?'.
 */
#include "qtsupport/Cp1251.h"

#include <gtest/gtest.h>

#include <string>

namespace tessera {
namespace {

TEST(Cp1251, EveryByteSurvivesTheTripThroughText) {
  std::string all;
  // All 256 byte values, zero included; std::string holds the embedded NUL, so nothing stops the
  // string early.
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const QString text = FromCp1251(all);
  // Exactly one character per byte, so no byte is dropped or merged with its neighbour.
  ASSERT_EQ(text.size(), 256);
  EXPECT_EQ(ToCp1251(text), all);
}

TEST(Cp1251, KnownCharacters) {
  struct Case {
    std::string bytes;
    QString text;
  };
  const Case cases[] = {
      {"Hello, 123", "Hello, 123"},          {"\xC0\xDF\xE0\xFF", QString::fromUtf8("АЯая")},
      {"\xA8\xB8", QString::fromUtf8("Ёё")}, {"\xB9", QString::fromUtf8("№")},
      {"\x88", QString::fromUtf8("€")},      {"\xA5\xB4", QString::fromUtf8("Ґґ")},
      {"\xAB\xBB", QString::fromUtf8("«»")}, {"\xA0", QString(QChar(0x00A0))},
  };
  // Each case is checked both ways, so both FromCp1251 and ToCp1251 must agree with the table.
  for (const auto& c : cases) {
    EXPECT_EQ(FromCp1251(c.bytes), c.text) << c.bytes;
    EXPECT_EQ(ToCp1251(c.text), c.bytes) << c.bytes;
  }
}

TEST(Cp1251, CharactersOutsideTheCodePageBecomeOneQuestionMarkEach) {
  struct Case {
    QString text;
    std::string bytes;
  };
  const Case cases[] = {
      {QString::fromUtf8("Zoë"), "Zo?"},  // Latin-1 letter the code page lacks
      {QString::fromUtf8("日本"), "??"},
      {QString::fromUtf8("a😀b"), "a?b"},  // a surrogate pair is one character
      {QString::fromUtf8("ж\u2603"), "\xE6?"},
  };
  // One direction only: a '?' cannot turn back into the character it replaced.
  for (const auto& c : cases) EXPECT_EQ(ToCp1251(c.text), c.bytes) << c.text.toStdString();
}

}  // namespace
}  // namespace tessera
