/*
 * Stateless helpers the page setup and element dialogs call: whole-number conversion between
 * millimetres and printer dots, the clock command text, a memory block estimate, reference text
 * and the check of names. Each result depends only on the arguments.
 */
#include "dialogs/DialogRules.h"

#include <algorithm>
#include <limits>

#include "platform/Convert.h"
#include "platform/Errors.h"

namespace tessera {

namespace {

// value / 8 rounded to the nearest integer, halves to the even neighbour.
int64_t DivideBy8HalfEven(int64_t value) {
  // C++ division truncates toward zero, so a negative value leaves a negative remainder; moving it
  // into 0..7 makes q the floor. Examples: -4 gives q 0 and r -4, then r 4 and q -1, and the tie
  // with an odd q rounds up to 0. For 20, q is 2 and r is 4, a tie with an even q, so the result
  // is 2. For 21, r is 5, so it rounds up to 3.
  int64_t q = value / kDotsPerMm;
  int64_t r = value % kDotsPerMm;
  if (r < 0) {
    r += kDotsPerMm;
    --q;
  }
  if (r * 2 > kDotsPerMm || (r * 2 == kDotsPerMm && (q & 1) != 0)) ++q;
  return q;
}

}  // namespace

int32_t ConvertPageUnit(int32_t value, int from, int to) {
  if (from == to) return value;
  if (to == puMillimetres) return SaturateToInt32(DivideBy8HalfEven(value));
  return SaturateToInt32(int64_t{value} * kDotsPerMm);
}

int32_t PageValueToDots(int32_t value, int unit) {
  return unit == puPoints ? value : SaturateToInt32(int64_t{value} * kDotsPerMm);
}

std::string PrinterClockLine(const std::tm& time) {
  return Format("TS%02d,%02d,%02d,%02d,%02d,%02d\r\n", time.tm_mon + 1, time.tm_mday,
                (time.tm_year + 1900) % 100, time.tm_hour, time.tm_min, time.tm_sec);
}

int64_t PictureBlocks(int64_t width, int64_t height) {
  // Example: 100 x 80 is 8000 dots, 8000 / 8 = 1000, (1000 + 128) / 256 = 4, and adding 1 gives 5
  // blocks.
  return ((width * height) / 8 + 128) / 256 + 1;
}

std::string ReferenceText(int list, int number) {
  return Format(" \"%s%.2d\" ", list == 1 ? "V" : "C", number);
}

std::string ForbiddenNameCharacter(const std::string& name) {
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"') return "a double quote (\")";
    if (c == '\r' || c == '\n') return "a line break";
    if (c < 32 || c == 127) return Format("a control character (code %d)", static_cast<int>(c));
  }
  return {};
}

std::string NameProblemMessage(const std::string& what_name, const std::string& name) {
  const std::string what = ForbiddenNameCharacter(name);
  if (what.empty()) return {};
  return Format(
      "The %s cannot contain %s: the printer's command line would break. Remove it "
      "and try again.",
      what_name.c_str(), what.c_str());
}

}  // namespace tessera
