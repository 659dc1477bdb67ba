#pragma once
// Template text read into a template only once it is known to read: a text that fails
// leaves the template being edited as it was, and the error says where it failed.

#include <string>
#include <vector>

#include "platform/Errors.h"

namespace tessera {

class TTemplate;

// A template text that does not read. The message names the line and shows it.
class ETemplateReadError : public ETessera {
 public:
  // `source` names where the text came from (a file, a stored form); may be empty.
  ETemplateReadError(int line, std::string line_text, std::string reason, std::string source = {});
  // The same error, said of another source.
  ETemplateReadError From(const std::string& source) const {
    return ETemplateReadError(line_, line_text_, reason_, source);
  }
  int Line() const { return line_; }  // 1-based
  const std::string& LineText() const { return line_text_; }
  const std::string& Reason() const { return reason_; }

 private:
  int line_;
  std::string line_text_;
  std::string reason_;
};

// Splits at CR LF, LF or a lone CR; a final line end does not start another line.
std::vector<std::string> SplitTemplateLines(const std::string& text);
// Each line followed by CR LF.
std::string JoinTemplateLines(const std::vector<std::string>& lines);

// Reads the text into a scratch template; raises ETemplateReadError naming the first
// line that does not read.
void CheckTemplateText(const std::string& text);

// Replaces the template by the text (Clear, then LoadFromStream) once the text is known to
// read; raises ETemplateReadError and leaves the template untouched otherwise. Returns the
// form name read. Whoever shows the template repaints it.
std::string ReadTemplateInto(TTemplate& label, const std::string& text);

// The whole template: form header, element lines and "FE".
std::string TemplateText(const TTemplate& label);

}  // namespace tessera
