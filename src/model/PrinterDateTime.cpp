/*
 * Keeps a date or time format line as raw text, read and written unchanged, never drawn or hit.
 */
#include "model/PrinterDateTime.h"

namespace tessera {

TPrinterDateTime::TPrinterDateTime(int32_t, int32_t) : TPrinterAbstract(0, 0) {}

void TPrinterDateTime::Draw(TCanvas&) {}

bool TPrinterDateTime::Intersects(const TRect&) {
  return false;
}

bool TPrinterDateTime::HitHandle(const TRect&) const {
  return false;
}

std::string TPrinterDateTime::EmitLine(const std::string& prefix) const {
  // The text ParseLine stored comes back after "T" byte for byte.
  return prefix + "T" + Format + kCrLf;
}

void TPrinterDateTime::ParseLine(const std::string& line) {
  Format = line;
}

}  // namespace tessera
