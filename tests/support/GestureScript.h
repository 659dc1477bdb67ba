#pragma once
// Drives a page editor from a tiny text script, so that tests (core and GUI alike) can state a
// mouse gesture in one line and check the template and selection that result.
//
// One command per line, or several separated by ';'. Blank lines and '#' comments are skipped.
//   tool none|text|barcode|line|box|image      SetTool
//   down L|R|M X,Y [mods]                      press (the pressed button counts as held)
//   move X,Y [mods]                            move; left held if a left press is open
//   up [L|R|M] [X,Y] [mods]                    release (default: the open button, last point)
//   click L|R|M X,Y [mods]                     down and up at one point
//   dblclick L|R|M X,Y [mods]                  down, up, down (second press of a double), up
//   delete                                     DeleteSelected
// mods: shift, alt, ctrl, double (any order).

#include <string>

#include "editor/PageEditor.h"

namespace tessera {

class TGestureScript {
 public:
  explicit TGestureScript(TPageEditor& editor) : editor_(editor) {}

  // Runs every command of the script. A malformed command raises ETessera naming its line.
  void Run(const std::string& script);
  void Step(const std::string& command);

 private:
  void Down(TMouseButton button, TShiftState shift, TPoint p);
  void Up(TMouseButton button, TShiftState shift, TPoint p);

  TPageEditor& editor_;
  bool left_held_ = false;
  bool right_held_ = false;
  bool middle_held_ = false;
  TPoint last_{};
};

// Runs a script on the editor.
void RunGestureScript(TPageEditor& editor, const std::string& script);

}  // namespace tessera
