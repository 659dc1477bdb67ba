#pragma once
// "Properties": edits one label element (text, barcode, line, box or stored image) and
// writes it back only on OK. With no element its image page is the tool that stores a
// two-colour PCX picture in the printer as a graphic.

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/PageSetupDialog.h"
#include "platform/Bitmap.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QShowEvent;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QWidget;

namespace tessera {

class TCPrinter;
class TPageSettings;
class TPrinterAbstract;

extern const char* const kFontPropertyKey;  // "\SOFTWARE\Norvik\Label Printer\Font Property\"

class TfProp : public QDialog {
  Q_OBJECT

 public:
  // Fills the page of the number from the element (which may be null only on the image
  // page) and hides every other tab. `settings` supplies the variables and counters that
  // the reference buttons offer. Raises ETessera when the element does not belong on the
  // page.
  TfProp(int page, TPrinterAbstract* element, TPageSettings* settings, QWidget* parent = nullptr);

  // Loads the stored defaults of the visible page (Label or Barcode); runs on showing.
  void FormShow();
  // OK: writes the page back into the element and closes.
  void bOkClick();
  void btnDefaultClick();
  void UpdateTextPreview();
  void bDTClick();
  // Tag 1 inserts into the text (variables and counters), tag 2 into the barcode data
  // (counters only).
  void bCounClick(int tag);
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

  int Page() const { return page_; }
  const std::string& DateTimeLines() const { return date_time_lines_; }
  const TBitmap* Picture() const { return picture_.get(); }
  const std::string& ImageName() const { return image_name_; }
  int32_t ImageWidth() const { return image_width_; }
  int32_t ImageHeight() const { return image_height_; }
  // What Image1 shows: a frame with the text preview inside.
  const TBitmap& PreviewPicture() const { return preview_picture_; }

  // The nested dialogs and the printer; tests replace them.
  std::function<std::string()> ask_date_time;
  std::function<TPageChoice(int mode)> choose_reference;
  std::function<QString(const QString& directory, const QString& file_name)> choose_file;
  TCPrinter* printer = nullptr;  // the program-wide link when null

  QTabWidget* PageControl1;
  QWidget *tsText, *tsBarcode, *tsLine, *tsBox, *tsImage;
  // Label
  QLineEdit* eText;
  QToolButton *bCoun, *bDT;
  QCheckBox* chbR;
  QSpinBox *seLX, *seLY, *seMX, *seMY;
  QComboBox *cbFS, *cbTextRot;
  QLabel* Image1;
  // Barcode
  QLineEdit* eBarcode;
  QToolButton* BitBtn3;
  QCheckBox* chbD;
  QSpinBox *seBX, *seBY, *seW1, *seW2, *seH;
  QComboBox *sbBar, *cbBarRot;
  QLabel* Image2;
  // Line
  QSpinBox *seLL, *seLT, *seLW, *seLH;
  QCheckBox* chbisXor;
  // Box
  QSpinBox *seLeft, *seTop, *seRight, *seBottom, *seWidth;
  // Image
  QScrollArea* ScrollBox1;
  QLabel* Image3;
  QPushButton *bLoadPCX, *bUpload;
  QLabel* StatusBar1;
  // Buttons
  QPushButton *btnDefault, *bOk, *bCancel;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildTextPage();
  void BuildBarcodePage();
  void BuildLinePage();
  void BuildBoxPage();
  void BuildImagePage();
  void Fill();
  void WriteBack();
  void ShowPicture();

  int page_;
  TPrinterAbstract* element_;
  TPageSettings* settings_;
  std::string date_time_lines_;
  std::unique_ptr<TBitmap> picture_;
  std::string image_name_;
  int32_t image_width_ = 0;
  int32_t image_height_ = 0;
  std::string picture_file_;  // the file the shown picture was loaded from
  TBitmap preview_picture_;
};

// The list position of a barcode kind in the style list, and back (-1 when unknown).
int BarcodeStylePosition(int32_t kind);
int32_t BarcodeStyleKind(int position);

// The bitmap the text preview is rendered into; outlives every dialog.
const TBitmap& TextPreviewBitmap();

// The folders pictures were chosen from in this session, the latest first. Image previews
// look for NAME.PCX there too, and the picture dialog starts in the latest.
const std::vector<std::string>& PictureFolders();
void RememberPictureFolder(const std::string& folder);

// Gives a newly drawn text or barcode the look stored with "Set Default"; other elements,
// and elements read from a template, keep their own values.
void ApplyElementDefaults(TPrinterAbstract& element);

// Runs the dialog on the element; true when the user confirmed with OK. Without an
// element (image page only) nothing is written anywhere on OK.
bool ShowPropertyDialog(TPrinterAbstract* element, int page, TPageSettings* settings = nullptr,
                        QWidget* parent = nullptr);

}  // namespace tessera
