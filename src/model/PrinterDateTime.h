#pragma once
// A date or time format line ("T" line). It has no picture and is never hit on the page;
// it only keeps its place in the element order.

#include <string>

#include "model/PrinterAbstract.h"

namespace tessera {

class TPrinterDateTime : public TPrinterAbstract {
 public:
  // The position is always (0, 0), whatever the caller asks for.
  TPrinterDateTime(int32_t x, int32_t y);

  void Draw(TCanvas& canvas) override;
  bool Intersects(const TRect& r) override;
  bool HitHandle(const TRect& r) const override;
  std::string EmitLine(const std::string& prefix) const override;
  void ParseLine(const std::string& line) override;

  std::string Format;  // everything after the leading "T"
};

}  // namespace tessera
