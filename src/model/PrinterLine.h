#pragma once
// A straight line, the printer's "LO" (or "LE", exclusive-or) command. Hit-tested
// against a band about 6 dots wide along the line; both ends are resize handles.

#include <array>

#include "model/PrinterAbstract.h"

namespace tessera {

class TPrinterLine : public TPrinterAbstract {
 public:
  TPrinterLine(int32_t x, int32_t y) : TPrinterAbstract(x, y) {}

  void Edit() override;
  void Draw(TCanvas& canvas) override;
  bool Intersects(const TRect& r) override;
  // Both ends are handles.
  bool HitHandle(const TRect& r) const override;
  // The end that stays put while the handle at r.TopLeft is dragged: the start when the
  // end handle is hit (the end wins when both are), else the end.
  TPoint FixedEnd(const TRect& r) const;
  std::string EmitLine(const std::string& prefix) const override;
  void ParseLine(const std::string& line) override;
  TPaperInk PaperInk() const override { return XorMode ? TPaperInk::Exclusive : TPaperInk::Black; }

  // The four corners of the hit-test band.
  std::array<TPoint, 4> Outline() const;

  int32_t DX = 1;  // end point is (X + DX, Y + DY)
  int32_t DY = 1;
  bool XorMode = false;  // "LE" when set, else "LO"
};

}  // namespace tessera
