#pragma once
// A template drawn as the printer prints it, before anything is sent: the designer's exact
// view, `render-page --exact` and the label check. The fields are filled (with sample values
// or a data row's), the elements go through the printer's own renderer.

#include <ctime>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Geometry.h"
#include "print/LabelFields.h"
#include "print/LabelRenderer.h"

namespace tessera {

class TTemplate;

// The label lines of a template as the printer receives them (its code page), each with
// the index of the element it comes from (-1 for the header's lines).
struct TLabelLine {
  std::string Text;
  int Element = -1;
};
std::vector<TLabelLine> PrinterLinesOf(const TTemplate& label);

// What the exact view fills in: every variable at its declared length (its name filled up
// with "X", or digits with a valid check digit when a numeric barcode prints it), justified
// as the printer justifies; every counter at the printer's first value (1); date and time
// at `now` in the template's formats.
TLabelFields SampleFields(const TTemplate& label, const std::tm& now);

// Values as the printer fills them in: each declared variable justified in its field (cut to
// its length), each counter's number cut to its last digits and justified; values already
// in that form stay as they are.
TLabelFields JustifiedFields(const TTemplate& label, const TLabelFields& values);

// Graphics read from NAME.PCX (any case of the name) in folder, as the designer previews
// them; a graphic without a file is missing.
TGraphicBytes PicturesInFolder(const std::string& folder);

struct TExactPicture {
  // kPrintWidth dots wide and as long as the label; not turned by "ZB".
  TBitmap Picture;
  // The rectangle each element covers on paper, by element index; an element that is not
  // printed keeps an empty rectangle at its anchor.
  std::vector<TRect> Bounds;
  // Elements left out of the picture: graphics that the source has no picture of.
  std::vector<int> LeftOut;
};

// The template printed with these values (in the program's code page, as a data file or
// SampleFields gives them). Raises ETessera when the printer would refuse
// the label (data a barcode cannot carry, a graphic that is not a PCX picture). A graphic
// the source does not have is left out when leave_out_missing is set (a preview cannot know
// what the printer stores), and refused otherwise, as the printer refuses it.
TExactPicture DrawAsPrinted(const TTemplate& label, const TLabelFields& values,
                            const TGraphicBytes& graphics, bool leave_out_missing = true);

}  // namespace tessera
