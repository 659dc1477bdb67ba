#pragma once
// Template files on disk: new, open and save as. Whoever shows the template repaints it.

#include <string>

namespace tessera {

class TTemplate;

extern const char* const kBeginNewTemplate;  // "Begin new template ?"

// Asks "Begin new template ?"; on Yes clears the template. True when cleared.
bool BeginNewTemplate(TTemplate& label);

// Replaces the template by the file's; returns the form name read. A file that cannot be
// read or whose text does not read leaves the template as it was.
std::string OpenTemplateFile(TTemplate& label, const std::string& path);

// Writes the template under `form_name` (header, elements, "FE"). The file is replaced
// in one step, so a failure keeps the old one.
void SaveTemplateFile(TTemplate& label, const std::string& path, const std::string& form_name);

}  // namespace tessera
