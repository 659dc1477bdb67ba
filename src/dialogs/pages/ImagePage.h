#pragma once
// "Image": a stored picture placed on the label. With no element it is the tool that stores
// a two-colour PCX picture in the printer as a graphic.

#include <QString>

#include <cstdint>
#include <memory>
#include <string>

#include "dialogs/pages/ElementPage.h"
#include "image/PictureConvert.h"
#include "platform/Bitmap.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpinBox;

namespace tessera {

// What the picture upload's job is called (the status bar, the end of the job).
inline constexpr char kUploadJob[] = "Uploading the picture";

class TImagePage : public TElementPage {
 public:
  explicit TImagePage(TfProp& dialog);

  void Fill(TPrinterAbstract* element) override;
  void WriteBack(TPrinterAbstract* element) override;

  // Asks for a PCX file and loads it; errors go to the error box.
  void bLoadPCXClick();
  // Loads the picture file: a two-colour PCX as it is, any other picture (PNG, JPEG, BMP)
  // converted to one at the width and with the dithering chosen. Raises "%s is invalid pcx
  // file.", the PCX reader's own error, a refusal of a picture that cannot be read or is
  // too large, or of a graphic name the printer's quoted command cannot carry. On any
  // failure the picture and image name stay as they were.
  void LoadPicture(const QString& file_name);
  // The PCX bytes that "To Printer" stores.
  const std::string& PcxBytes() const { return pcx_bytes_; }
  // Stores the loaded picture file in the printer; errors go to the error box.
  void bUploadClick();
  // The same, raising its errors.
  void UploadPicture();

  const TBitmap* Picture() const { return picture_.get(); }
  const std::string& ImageName() const { return image_name_; }
  int32_t ImageWidth() const { return image_width_; }
  int32_t ImageHeight() const { return image_height_; }

  QScrollArea* ScrollBox1;
  QLabel* Image3;
  QPushButton *bLoadPCX, *bUpload;
  QLabel* StatusBar1;
  // For a picture that is not a PCX: the logo's width in dots and error diffusion.
  QSpinBox* seLogoWidth;
  QCheckBox* chbDither;
  // The graphic's name in the printer and where the element sits on the label.
  QLabel *lGraphicName, *lPosition;

 private:
  void ShowPicture();
  void ShowName();
  void ShowSize();
  // Converts source_ again with the width and dithering shown.
  void ConvertSource();

  std::unique_ptr<TBitmap> picture_;
  std::string image_name_;
  int32_t image_width_ = 0;
  int32_t image_height_ = 0;
  std::string picture_file_;  // the file the shown picture was loaded from
  std::string pcx_bytes_;     // what is stored: the PCX file, or the converted picture
  TGreyPicture source_;       // a picture other than PCX, before conversion
};

}  // namespace tessera
