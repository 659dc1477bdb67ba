#pragma once
// Reads a template text into a fresh template to learn whether, and where, it fails,
// before the editor's own template is replaced by it.

#include <string>
#include <vector>

namespace tessera {

struct TTemplateCheck {
  bool Ok = true;
  std::string Message;  // the reader's error
  int Line = 0;         // 1-based number of the first line that does not read
  std::string Text;     // that line
};

// The lines are given without their line ends; the reader sees them ended by CR LF.
TTemplateCheck CheckTemplateText(const std::vector<std::string>& lines);

// Joins lines, each followed by CR LF.
std::string JoinCrLf(const std::vector<std::string>& lines);
// Splits at CR LF, LF or a lone CR; a final line end does not start another line.
std::vector<std::string> SplitLines(const std::string& text);

}  // namespace tessera
