#pragma once
// A graphic stored in the printer under a name ("GG" line). Its preview is the PCX file
// of the same name in the current directory.

#include <memory>
#include <string>

#include "model/PrinterAbstract.h"
#include "platform/Bitmap.h"

namespace tessera {

class TPrinterImage : public TPrinterAbstract {
 public:
  static constexpr int32_t kDefaultSize = 60;

  TPrinterImage(int32_t x, int32_t y);

  // Takes the bitmap's size into Width and Height when there is a bitmap.
  TRect GetBounds() const override;
  void Edit() override;
  void Draw(TCanvas& canvas) override;
  bool Intersects(const TRect& r) override;
  std::string EmitLine(const std::string& prefix) const override;
  void ParseLine(const std::string& line) override;
  void LoadGraphic(const TGraphicLoader& load) override { Bitmap = load(Name); }

  std::string Name;  // without quotes or extension
  // Mutable because a bounds query adopts the size of a bitmap set from outside.
  mutable int32_t Width = kDefaultSize;
  mutable int32_t Height = kDefaultSize;
  std::unique_ptr<TBitmap> Bitmap;
};

}  // namespace tessera
