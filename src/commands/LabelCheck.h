#pragma once
// The label checker: what in a template would print wrong, found before anything is sent.
// Each finding names the line of the template text and the element, and says in one plain
// sentence what is wrong and what to do.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessera {

class TTemplate;

// Width of the RK31 print head in dots (48 mm at 8 dots per mm): x from 0 to 383 prints.
inline constexpr int32_t kPrintHeadWidth = 384;

struct TLabelFinding {
  int Line = 0;      // 1-based line of the template text; 0 when the text has no such line
  int Element = -1;  // index into the template's elements; -1 for the header
  std::string Text;  // what is wrong and what to do
  // May be meant (elements that overlap once filled): shown, and can be switched off.
  bool Warning = false;
};

struct TLabelCheckOptions {
  // Names of the graphics stored in the printer; empty (nullopt) when no printer was asked.
  std::optional<std::vector<std::string>> PrinterGraphics;
  // The file NAME.PCX that shows a stored graphic, or empty when there is none to look at.
  std::function<std::string(const std::string& name)> FindPicture;
  // Elements that would print over each other once their fields are filled (sample values
  // at full length) are warned about; a label whose design overlaps on purpose turns it off.
  bool Overlaps = true;
};

// Checks the template that was read from `text` (the line numbers are those of `text`).
// Findings come in the order of their lines. Never raises for what a template holds; a
// missing printer font file (texts are measured in it) raises EFontNotFound.
std::vector<TLabelFinding> CheckLabel(const TTemplate& label, const std::string& text,
                                      const TLabelCheckOptions& options = {});

// The text with every printer command that acts at once ("TS", "FK", "P": see
// ImmediateCommandProblem) left as an empty line. The readers refuse such lines; this text
// reads, with the line numbers of the original, and CheckLabel on the original reports them.
std::string WithoutImmediateCommands(const std::string& text);

// NAME.PCX, the picture of a stored graphic, in the first folder that has it, in any case
// of its letters ("logo.pcx" will do); empty when none has.
std::string FindGraphicPicture(const std::vector<std::string>& folders, const std::string& name);

// The EAN/UPC check digit (modulo 10, weights 3 and 1 from the right) of the digits
// without their check digit.
char EanCheckDigit(const std::string& digits);

}  // namespace tessera
