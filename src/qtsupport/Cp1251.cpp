/*
 * Converts between QString and Windows-1251 bytes through the platform's code-page lookups: each
 * byte becomes one UTF-16 unit, and each character becomes one byte, so both sizes can be reserved
 * up front.
 */
#include "qtsupport/Cp1251.h"

#include "platform/CodePage1251.h"

namespace tessera {

QString FromCp1251(const std::string& bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  for (char c : bytes)
    text.append(QChar(static_cast<char16_t>(Cp1251ToChar(static_cast<unsigned char>(c)))));
  return text;
}

std::string ToCp1251(const QString& text) {
  std::string bytes;
  bytes.reserve(static_cast<size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t unit = text.at(i).unicode();
    if (unit < 0x80) {
      bytes.push_back(static_cast<char>(unit));
      continue;
    }
    // Only a well-formed pair is skipped as one unit; an unpaired surrogate goes to the table
    // lookup below like any other unit.
    if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      ++i;  // one character outside the code page, one "?"
      bytes.push_back('?');
      continue;
    }
    char byte;
    bytes.push_back(CharToCp1251(unit, byte) ? byte : '?');
  }
  return bytes;
}

}  // namespace tessera
