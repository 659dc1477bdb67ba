/*
 * Checks a template line against a table of printer commands that act when read, and turns the
 * first match into a message for the user. ImmediateCommandProblem trims control bytes, then walks
 * the table in order; an empty result means the line is none of them.
 */
#include "model/ImmediateCommands.h"

#include <array>

#include "model/PageSettings.h"
#include "platform/Errors.h"

namespace tessera {

namespace {

// One table row: the command, how it is matched, and the two texts that fill the message's second
// and third %s.
struct TImmediateCommand {
  const char* command;
  bool whole_line;  // the command is the line itself, not only its first letters
  const char* effect;
  const char* instead;  // what to do instead, after "Remove the line"
};

// The printer's immediate commands as it reads them: the letters are case-sensitive.
constexpr std::array kImmediateCommands = {
    TImmediateCommand{"TS", false, "sets the printer's clock",
                      " and set the clock on the Time page of Page Setup"},
    TImmediateCommand{"FK", false, "deletes a form stored in the printer", ""},
    TImmediateCommand{"FR", false, "makes a stored form the printer's active form", ""},
    TImmediateCommand{"GK", false, "deletes a graphic stored in the printer", ""},
    TImmediateCommand{"GM", false, "stores a graphic in the printer",
                      " and store the graphic with Upload Graphic to Printer"},
    TImmediateCommand{"GI", false, "asks the printer for its stored graphics", ""},
    TImmediateCommand{"P", false, "prints labels", ""},
    TImmediateCommand{"N", true, "clears the printer's label buffer", ""},
    TImmediateCommand{"?", true, "starts the printer's prompts for variable values", ""},
    TImmediateCommand{"o", true, "asks the printer for its switch settings", ""},
    TImmediateCommand{"O", true, "asks the printer who it is", ""},
};

}  // namespace

std::string ImmediateCommandProblem(const std::string& line) {
  const std::string t = TrimControls(line);
  for (const TImmediateCommand& c : kImmediateCommands) {
    const std::string command = c.command;
    // Prefix rows catch any line that starts with the command, so "TS12" and "P1" both match.
    // Whole-line rows match only the exact text, so "N" matches but "NX" does not. A line shorter
    // than the command never matches.
    if (c.whole_line ? t != command : t.compare(0, command.size(), command) != 0) continue;
    return Format(
        "\"%s\" is a printer command that %s at once, not a label line, and a template cannot "
        "carry it. Remove the line%s.",
        command.c_str(), c.effect, c.instead);
  }
  return {};
}

}  // namespace tessera
