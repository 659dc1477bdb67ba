#pragma once
// Small rules the dialogs share, kept free of any toolkit so that they can be tested alone:
// unit conversion of the page setup, the printer clock line, the picture size estimate,
// the variable and counter references and the check of names that go inside quotes.

#include <cstdint>
#include <ctime>
#include <string>

namespace tessera {

// Unit lists of the page setup: position 0 millimetres, 1 printer dots (8 per mm).
enum TPageUnit : int { puMillimetres = 0, puPoints = 1 };
inline constexpr int32_t kDotsPerMm = 8;

// A number shown in `from` converted to `to`: to millimetres it is divided by 8 and
// rounded to the nearest whole number, halves to the even one; to points it is multiplied
// by 8. The same unit gives the value back. Results stay within 32 bits.
int32_t ConvertPageUnit(int32_t value, int from, int to);
// A number shown in `unit` as printer dots, within 32 bits.
int32_t PageValueToDots(int32_t value, int unit);

// The printer clock command for a time: TSmm,dd,yy,hh,nn,ss and CR LF.
std::string PrinterClockLine(const std::tm& time);

// The printer memory a picture of that size takes, in 256-byte blocks, as the dialog
// estimates it: ((width x height) div 8 + 128) div 256 + 1.
int64_t PictureBlocks(int64_t width, int64_t height);

// The text inserted for a chosen variable (list 1) or counter (list 2):
// a space, the quoted reference (V03, C12) and a space.
std::string ReferenceText(int list, int number);

// Why a name cannot go between the double quotes of a command line: a description of
// its first offending character ("a double quote", "a line break", "a control character
// (code 9)"), or empty when the name is fine.
std::string ForbiddenNameCharacter(const std::string& name);
// The message for such a name, saying which character to remove; empty when fine.
std::string NameProblemMessage(const std::string& what_name, const std::string& name);

}  // namespace tessera
