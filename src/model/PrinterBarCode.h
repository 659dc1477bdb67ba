#pragma once
// A barcode on the label: the printer's "B" command line and its preview picture.

#include <string>

#include "model/PrinterAbstract.h"
#include "render/BarcodeGenerator.h"

namespace tessera {

class TPrinterBarCode : public TPrinterAbstract {
 public:
  // The barcode codes of the command line, indexed by Kind.
  static constexpr const char* kCodes[5] = {"E30", "E80", "UA", "3", "3C"};

  // The anchor snaps towards zero to the 8-dot grid. The generator starts with its own
  // defaults and an empty text until the first ParseLine or Edit configures it.
  TPrinterBarCode(int32_t x, int32_t y);

  TRect GetBounds() const override { return Bounds; }
  void Edit() override;
  void Draw(TCanvas& canvas) override;
  bool Intersects(const TRect& r) override { return GetBounds().Intersects(r); }
  bool HitHandle(const TRect&) const override { return false; }
  void MoveBy(int32_t dx, int32_t dy) override;
  std::string EmitLine(const std::string& prefix) const override;
  // Fields are taken one by one; a bad number raises EConvertError and leaves the fields
  // read before it changed and the preview as it was.
  void ParseLine(const std::string& line) override;
  int64_t PreviewDots() const override {
    const TBitmap* picture = Generator.Bitmap();
    return picture ? int64_t{picture->Width()} * picture->Height() : 0;
  }

  void SetExactSymbols(bool exact) override;
  std::string PrintProblem() const override;

  // Passes the fields to the generator, then the first quoted part of Data as its text.
  void Configure();

  // The field-4 code of a Kind: the table's for 0-4, otherwise the code text as it was read.
  std::string KindCode() const;

  int32_t Rotation = 0;
  int32_t Kind = bkEan13;  // -1: a code the table does not know
  int32_t Narrow = 1;
  int32_t Wide = 2;
  int32_t Height = 10;
  bool HumanReadable = false;
  std::string Data = "\"012345678901\"";
  // Field 4 exactly as last read, so that codes this program does not know are written back
  // unchanged instead of being lost.
  std::string ReadCode;
  TBarcodeGenerator Generator;
};

}  // namespace tessera
