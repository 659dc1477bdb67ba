#pragma once
// The base of the six label element kinds. The page editor uses elements only
// through these operations; the draw list creates them and converts them to text.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "model/Toolkit.h"

namespace tessera {

// Pages of the element property dialog, by element kind.
// ppNone: a kind only read from templates, with no page of its own.
enum TPropertyPage : int {
  ppNone = -1,
  ppText = 0,
  ppBarcode = 1,
  ppLine = 2,
  ppBox = 3,
  ppImage = 4
};
// One more than the last page; the dialog's page table must have a row for each.
inline constexpr int kPropertyPageCount = 5;

class TBitmap;

// How an element's dots reach the paper.
enum class TPaperInk {
  Black,      // black dots add up
  Exclusive,  // each black dot flips the paper's dot
  Reversed,   // black dots add up, then the element's area is inverted
};

// Reads a stored graphic by name for printing; raises ETessera when there is none.
using TGraphicLoader = std::function<std::unique_ptr<TBitmap>(const std::string& name)>;

class TPrinterAbstract {
 public:
  // Create (X, Y): the anchor point and the empty bounds there.
  TPrinterAbstract(int32_t x, int32_t y) : X(x), Y(y), Bounds{x, y, x, y} {}
  virtual ~TPrinterAbstract() = default;
  TPrinterAbstract(const TPrinterAbstract&) = delete;
  TPrinterAbstract& operator=(const TPrinterAbstract&) = delete;

  // The element's area for hit tests. Base: the empty rectangle at the anchor.
  virtual TRect GetBounds() const;
  // Opens the property dialog through the host. Base: the abstract-call error.
  virtual void Edit();
  // Paints the element and, when selected, its handles. Base: ink pen, paper brush.
  virtual void Draw(TCanvas& canvas);
  // The dotted focus rectangle around Bounds, drawn by inversion.
  virtual void DrawFocus(TCanvas& canvas);
  virtual bool Intersects(const TRect& r);
  // Whether the point r.TopLeft lies on the element's resize handle.
  virtual bool HitHandle(const TRect& r) const;
  virtual void MoveBy(int32_t dx, int32_t dy);
  // Prefix followed by the element's command line(s), each ended by CR LF.
  virtual std::string EmitLine(const std::string& prefix) const;
  // Sets the fields from the command line given without its command letter.
  virtual void ParseLine(const std::string& line);
  // Memory held by the element's preview picture, in dots (four bytes each).
  virtual int64_t PreviewDots() const { return 0; }

  // What printing needs. Every point of the element moved by the label's reference
  // point, kept within the canvas range (Near).
  virtual void ShiftOnPaper(int64_t dx, int64_t dy);
  virtual TPaperInk PaperInk() const { return TPaperInk::Black; }
  // Takes the printer's stored picture when the element shows one.
  virtual void LoadGraphic(const TGraphicLoader& load) { (void)load; }
  // Symbols drawn as the printer prints them instead of the preview's sketch.
  virtual void SetExactSymbols(bool exact) { (void)exact; }
  // Why the printer cannot print the element as it stands, or empty.
  virtual std::string PrintProblem() const { return {}; }

  int32_t X;  // anchor point in dots
  int32_t Y;
  TRect Bounds;
  bool Selected = false;
};

using TElementPtr = std::unique_ptr<TPrinterAbstract>;

}  // namespace tessera
