#pragma once
// Printer commands that act the moment the printer reads them (set its clock, delete or
// store forms and graphics, print, answer queries). None of them is a label line, so a
// template never holds one: a template passed on as a print job would otherwise let whoever
// wrote it move the printer's clock or delete what others stored.

#include <string>

namespace tessera {

// Why the line cannot be in a template when it is such a command: which command, what it
// does and what to do instead; empty for any other line. Control bytes around the line are
// ignored, as the readers ignore them. "FS", "FI" and "FE" are not counted: they frame and
// name the template itself.
std::string ImmediateCommandProblem(const std::string& line);

}  // namespace tessera
