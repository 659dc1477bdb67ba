#pragma once
// "Label": a text element's data, position, font, rotation and size multipliers, with a
// preview of the text in the printer's font.

#include <string>

#include "dialogs/pages/ElementPage.h"
#include "platform/Bitmap.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;

namespace tessera {

class TTextPage : public TElementPage {
 public:
  explicit TTextPage(TfProp& dialog);

  void Fill(TPrinterAbstract* element) override;
  void WriteBack(TPrinterAbstract* element) override;
  bool StoresDefaults() const override { return true; }
  void StoreDefaults(TSettingsKey& key) const override;
  static void ApplyDefaults(TPrinterAbstract& element);

  void UpdateTextPreview();
  void bDTClick();
  // Inserts a variable or counter reference into the text.
  void bCounClick();

  const std::string& DateTimeLines() const { return date_time_lines_; }
  // What Image1 shows: a frame with the text preview inside.
  const TBitmap& PreviewPicture() const { return preview_picture_; }

  QLineEdit* eText;
  QToolButton *bCoun, *bDT;
  QCheckBox* chbR;
  QSpinBox *seLX, *seLY, *seMX, *seMY;
  QComboBox *cbFS, *cbTextRot;
  QLabel* Image1;

 private:
  std::string date_time_lines_;
  TBitmap preview_picture_;
};

// The bitmap the text preview is rendered into; outlives every dialog.
const TBitmap& TextPreviewBitmap();

}  // namespace tessera
