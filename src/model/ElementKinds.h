#pragma once
// The one table of element kinds: the command letter that starts a kind's line, how to make
// one, the property page that edits it and whether it is drawn by hand in the editor. The
// draw list, the page editor, the virtual printer and the tests all read this table, so a
// new kind is one row here plus its class (and its tool and dialog page where it has them).

#include <cstdint>
#include <span>

#include "model/PrinterAbstract.h"

namespace tessera {

struct TElementKind {
  char Letter;       // the line's first character
  const char* Name;  // for messages and tests
  // Second characters the printer accepts after the letter ("LO", "LE"); nullptr: any.
  const char* Seconds;
  // Creates the kind at (x, y), empty until ParseLine or Edit fills it.
  TElementPtr (*Create)(int32_t x, int32_t y);
  // The property page that edits it; ppNone for kinds that are only read from templates.
  TPropertyPage Page;
  // Commas before the quoted data field that variables and counters fill; 0: none.
  int DataAfterCommas;
  // The data is printed in the printer's font, so it arrives in the printer's code page.
  bool DataIsText;
  // A line of the kind without its letter, for tests and documentation.
  const char* Example;
};

// Every kind, in the order the editor's tools list them.
std::span<const TElementKind> ElementKinds();
// The kind whose line starts with `letter`, nullptr when none does.
const TElementKind* FindElementKind(char letter);

}  // namespace tessera
