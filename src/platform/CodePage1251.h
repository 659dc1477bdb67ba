#pragma once
// Windows-1251, the code page of the printer's fonts and of every template byte. One table
// for the whole program: the GUI's text boxes, data files and messages all convert here.

#include <cstddef>
#include <string>

namespace tessera {

// Every byte has a character; the unassigned 0x98 stands for the C1 control U+0098 so
// that a byte read from a file is written back as it was.
char32_t Cp1251ToChar(unsigned char byte);
// The byte of a character, false when the code page lacks it (U+0098 gives 0x98).
bool CharToCp1251(char32_t c, char& byte);

// Decodes one UTF-8 character at `i` and steps past it; false for an invalid sequence
// (overlong forms, surrogates and values past U+10FFFF included).
bool DecodeUtf8(const std::string& s, size_t& i, char32_t& c);

// UTF-8 to Windows-1251. Returns false and the byte offset of the first character that is
// not valid UTF-8 or that the code page lacks (U+0098 included: it is no real character).
bool Utf8ToWindows1251(const std::string& utf8, std::string& out, size_t& bad_offset);
// Windows-1251 to UTF-8 (for messages and file names); the unassigned byte 0x98 becomes U+0098.
std::string Windows1251ToUtf8(const std::string& bytes);

}  // namespace tessera
