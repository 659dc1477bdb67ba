#pragma once
// Aligning and spacing the selected elements, as pure functions on their bounds: each
// answers how far to move every rectangle, so that the editor moves each element once and
// the whole change is one step.

#include <cstdint>
#include <span>
#include <vector>

#include "model/PrinterAbstract.h"
#include "platform/Geometry.h"

namespace tessera {

enum class TAlignEdge : uint8_t {
  Left,
  Right,
  Top,
  Bottom,
  CentresAcross,  // centres on one vertical line
  CentresDown,    // centres on one horizontal line
};

// The offset (dx, dy) for each rectangle that puts the chosen edge or centre of it on the
// same edge or centre of the area all of them span together.
std::vector<TPoint> AlignOffsets(std::span<const TRect> bounds, TAlignEdge edge);

// The offset for each rectangle that leaves equal gaps between neighbours, across
// (horizontal) or down, keeping the outermost two where they are. Order follows the
// rectangles' positions; ties keep the given order. Fewer than three: all zero.
std::vector<TPoint> DistributeOffsets(std::span<const TRect> bounds, bool horizontal);

// The area an element covers on the page, for aligning: a line from end to end, a box
// from corner to corner, the others their drawn bounds.
TRect ElementBounds(const TPrinterAbstract& element);

}  // namespace tessera
