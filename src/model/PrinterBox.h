#pragma once
// A rectangular frame, the printer's "X" command. Hit-tested against the band along
// its border (not its inside); the bottom-right corner is its resize handle.

#include <array>

#include "model/PrinterAbstract.h"

namespace tessera {

class TPrinterBox : public TPrinterAbstract {
 public:
  // An empty box at the click point, stretched afterwards by the page editor.
  TPrinterBox(int32_t x, int32_t y) : TPrinterAbstract(x, y), Bottom(y), Right(x) {}

  void Edit() override;
  void Draw(TCanvas& canvas) override;
  bool Intersects(const TRect& r) override;
  bool HitHandle(const TRect& r) const override;
  void MoveBy(int32_t dx, int32_t dy) override;
  void ShiftOnPaper(int64_t dx, int64_t dy) override;
  std::string EmitLine(const std::string& prefix) const override;
  void ParseLine(const std::string& line) override;

  // The border band: outer rectangle one way, inner one the other (winding rule).
  std::array<TPoint, 10> Outline() const;

  int32_t Bottom;  // y of the bottom edge
  int32_t Right;   // x of the right edge
  int32_t Thickness = 1;
};

}  // namespace tessera
