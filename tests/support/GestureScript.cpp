/*
 * Drives a TPageEditor from script text, one command at a time. Run splits the text into lines,
 * drops everything after '#', and cuts each line at ';'; Step splits a command into words and
 * dispatches on the first. Mouse commands parse an optional button, an optional point and
 * modifiers, then go through Down and Up. Down and Up keep the held-button flags and the last
 * point, so a later move or up can default to them. Parse errors are raised as EGestureScript, and
 * Run turns them into ETessera with the line number.
 */
#include "support/GestureScript.h"

#include <cctype>
#include <sstream>
#include <vector>

#include "editor/EditTools.h"
#include "model/ElementKinds.h"
#include "platform/Convert.h"
#include "platform/Errors.h"

namespace tessera {

namespace {

// A malformed script command; Run adds the line number.
class EGestureScript : public ETessera {
 public:
  using ETessera::ETessera;
};

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Returns false instead of throwing, so the same token can still be tried as a point or a
// modifier.
bool ParseButton(const std::string& token, TMouseButton& button) {
  const std::string t = Lower(token);
  if (t == "l" || t == "left") return button = TMouseButton::mbLeft, true;
  if (t == "r" || t == "right") return button = TMouseButton::mbRight, true;
  if (t == "m" || t == "middle") return button = TMouseButton::mbMiddle, true;
  return false;
}

// A token without a comma is not a point and returns false. A token with a comma must hold two
// integers, so "10,x" throws rather than falling through to the modifiers.
bool ParsePoint(const std::string& token, TPoint& p) {
  const size_t comma = token.find(',');
  if (comma == std::string::npos) return false;
  if (!TryStrToInt(token.substr(0, comma), p.x) || !TryStrToInt(token.substr(comma + 1), p.y)) {
    throw EGestureScript("'" + token + "' is not a point X,Y");
  }
  return true;
}

TShiftState ParseModifier(const std::string& token) {
  const std::string t = Lower(token);
  if (t == "shift") return ssShift;
  if (t == "alt") return ssAlt;
  if (t == "ctrl") return ssCtrl;
  if (t == "double") return ssDouble;
  throw EGestureScript("unknown modifier '" + token + "' (use shift, alt, ctrl or double)");
}

// Collects the accepted names for the error text as it goes. With three tools named a, b and c the
// hint reads "a, b or c"; a tool with no element kind is named "none".
TEditTool ParseTool(const std::string& token) {
  // Tools are named after the kind they create.
  const std::string t = Lower(token);
  std::string names;
  const auto tools = EditTools();
  for (size_t i = 0; i < tools.size(); ++i) {
    const TElementKind* kind = FindElementKind(tools[i].Letter);
    const std::string name = kind ? kind->Name : "none";
    if (t == name) return tools[i].Tool;
    names += (i == 0 ? "" : i + 1 == tools.size() ? " or " : ", ") + name;
  }
  throw EGestureScript("unknown tool '" + token + "' (use " + names + ")");
}

// The arguments of a mouse command: an optional button, an optional point, modifiers.
struct TMouseArgs {
  bool has_button = false;
  TMouseButton button = TMouseButton::mbLeft;
  bool has_point = false;
  TPoint point{};
  TShiftState shift = 0;
};

TMouseArgs ParseMouseArgs(const std::vector<std::string>& tokens) {
  TMouseArgs args;
  for (size_t i = 1; i < tokens.size(); ++i) {
    // A button is taken only before any point. After "5,5", a token such as "L" goes to
    // ParseModifier and throws as an unknown modifier.
    if (!args.has_button && !args.has_point && ParseButton(tokens[i], args.button)) {
      args.has_button = true;
    } else if (!args.has_point && ParsePoint(tokens[i], args.point)) {
      args.has_point = true;
    } else {
      // Modifiers are OR'd together, so a repeated modifier has no further effect.
      args.shift |= ParseModifier(tokens[i]);
    }
  }
  return args;
}

void Require(bool present, const std::string& command, const char* what) {
  if (!present) throw EGestureScript("'" + command + "' needs " + what);
}

}  // namespace

void TGestureScript::Run(const std::string& script) {
  int line_number = 0;
  std::istringstream lines(script);
  std::string line;
  while (std::getline(lines, line)) {
    // Blank and comment lines are counted too, so the number in an error matches the script's own
    // lines.
    ++line_number;
    const size_t hash = line.find('#');
    // The comment is cut before splitting at ';', so any ';' after '#' is ignored.
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream commands(line);
    std::string command;
    while (std::getline(commands, command, ';')) {
      try {
        Step(command);
      } catch (const EGestureScript& e) {
        throw ETessera("gesture script line " + std::to_string(line_number) + ": " + e.what());
      }
    }
  }
}

void TGestureScript::Step(const std::string& command) {
  std::vector<std::string> tokens;
  std::istringstream words(command);
  for (std::string word; words >> word;) tokens.push_back(word);
  // Empty commands, such as those made by ";;" or a trailing ';', are skipped.
  if (tokens.empty()) return;
  const std::string name = Lower(tokens[0]);

  // tool and delete are handled before ParseMouseArgs, which would throw on their arguments as
  // unknown modifiers.
  if (name == "tool") {
    if (tokens.size() != 2) throw EGestureScript("'tool' needs one tool name");
    editor_.SetTool(ParseTool(tokens[1]));
    return;
  }
  if (name == "delete") {
    if (tokens.size() != 1) throw EGestureScript("'delete' takes no arguments");
    editor_.DeleteSelected();
    return;
  }

  const TMouseArgs args = ParseMouseArgs(tokens);
  if (name == "down" || name == "click" || name == "dblclick") {
    Require(args.has_button, name, "a button (L, R or M)");
    Require(args.has_point, name, "a point X,Y");
    // down passes "double" through as written; click and dblclick drop it, and dblclick sets it
    // only on its second press.
    const TShiftState shift = args.shift & ~ssDouble;
    if (name == "down") {
      Down(args.button, args.shift, args.point);
    } else if (name == "click") {
      Down(args.button, shift, args.point);
      Up(args.button, shift, args.point);
    } else {
      Down(args.button, shift, args.point);
      Up(args.button, shift, args.point);
      Down(args.button, shift | ssDouble, args.point);
      Up(args.button, shift, args.point);
    }
  } else if (name == "move") {
    Require(args.has_point, name, "a point X,Y");
    Require(!args.has_button, name, "no button (a left press in progress is held)");
    last_ = args.point;
    // While a left press is open, the move carries ssLeft so that the editor sees a drag.
    editor_.PageMouseMove(args.shift | (left_held_ ? ssLeft : 0), last_.x, last_.y);
  } else if (name == "up") {
    TMouseButton button = args.button;
    if (!args.has_button) {
      // With no button given, the release goes to the held left button first, then right, then
      // middle, and to left if none is held.
      button = left_held_     ? TMouseButton::mbLeft
               : right_held_  ? TMouseButton::mbRight
               : middle_held_ ? TMouseButton::mbMiddle
                              : TMouseButton::mbLeft;
    }
    Up(button, args.shift, args.has_point ? args.point : last_);
  } else {
    throw EGestureScript("unknown command '" + tokens[0] +
                         "' (use tool, down, move, up, click, dblclick or delete)");
  }
}

void TGestureScript::Down(TMouseButton button, TShiftState shift, TPoint p) {
  // The flag is set before the editor call, so a left press already carries ssLeft.
  if (button == TMouseButton::mbLeft) left_held_ = true;
  if (button == TMouseButton::mbRight) right_held_ = true;
  if (button == TMouseButton::mbMiddle) middle_held_ = true;
  last_ = p;
  editor_.PageMouseDown(button, shift | (left_held_ ? ssLeft : 0), p.x, p.y);
}

void TGestureScript::Up(TMouseButton button, TShiftState shift, TPoint p) {
  // The flag is cleared first, so a left release carries no ssLeft, while a right release during a
  // left drag still does.
  if (button == TMouseButton::mbLeft) left_held_ = false;
  if (button == TMouseButton::mbRight) right_held_ = false;
  if (button == TMouseButton::mbMiddle) middle_held_ = false;
  last_ = p;
  editor_.PageMouseUp(button, shift | (left_held_ ? ssLeft : 0), p.x, p.y);
}

void RunGestureScript(TPageEditor& editor, const std::string& script) {
  // A fresh script object per call, so held buttons and the last point do not carry over between
  // calls.
  TGestureScript(editor).Run(script);
}

}  // namespace tessera
