#pragma once
// The label check on the label as it prints: the template filled with values (a data row's,
// or samples at every field's full length) and drawn by the printer's own renderer. Finds
// fields that run off the label once filled, elements that print over each other once
// filled, and values the printer would refuse.

#include <functional>
#include <vector>

#include "commands/LabelCheck.h"
#include "print/LabelFields.h"

namespace tessera {

class TTemplate;

struct TFilledCheckOptions {
  // Elements that overlap once filled are reported; a label whose design overlaps on
  // purpose switches this off.
  bool Overlaps = true;
  // Elements that run off the label once filled, and values the printer refuses, are
  // reported. CheckLabel, which measures every field at its full length itself, leaves
  // this to its own findings.
  bool Overflow = true;
  // The line of an element in the text the findings refer to; null: its line in
  // label.Text().
  std::function<int(int element)> LineOf;
};

// Findings for the label printed with these values (a data row's, in the program's code
// page; the printer's justification is applied as it fills them). Only elements whose data holds a
// variable, counter, date or time are reported (the rest do not change from one label to
// the next, and CheckLabel reports them); Line is the element's line in label.Text().
// Overlaps are warnings (TLabelFinding::Warning).
std::vector<TLabelFinding> CheckFilledLabel(const TTemplate& label, const TLabelFields& values,
                                            const TFilledCheckOptions& options = {});

}  // namespace tessera
