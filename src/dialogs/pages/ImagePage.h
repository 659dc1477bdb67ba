#pragma once
// "Image": a stored picture placed on the label. With no element it is the tool that stores
// a two-colour PCX picture in the printer as a graphic.

#include <QString>

#include <cstdint>
#include <memory>
#include <string>

#include "dialogs/pages/ElementPage.h"
#include "platform/Bitmap.h"

class QLabel;
class QPushButton;
class QScrollArea;

namespace tessera {

class TImagePage : public TElementPage {
 public:
  explicit TImagePage(TfProp& dialog);

  void Fill(TPrinterAbstract* element) override;
  void WriteBack(TPrinterAbstract* element) override;

  // Asks for a PCX file and loads it; errors go to the error box.
  void bLoadPCXClick();
  // Loads the picture file; raises "%s is invalid pcx file.", the PCX reader's own error
  // or a refusal of a graphic name the printer's quoted command cannot carry. On any
  // failure the picture and image name stay as they were.
  void LoadPicture(const QString& file_name);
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

 private:
  void ShowPicture();

  std::unique_ptr<TBitmap> picture_;
  std::string image_name_;
  int32_t image_width_ = 0;
  int32_t image_height_ = 0;
  std::string picture_file_;  // the file the shown picture was loaded from
};

}  // namespace tessera
