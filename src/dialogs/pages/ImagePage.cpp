/*
 * Shows an image element's picture and graphic name, and loads a picture file and stores it in the
 * printer as a graphic. Fill copies the element's name, position, bitmap and size into the page,
 * and WriteBack copies them back; with no element the page is an upload tool only. LoadPicture
 * keeps a PCX file byte for byte. Any other picture is kept as greys in source_, and ConvertSource
 * turns it into two colours again whenever the width or dithering changes. Both paths leave
 * picture_, pcx_bytes_ and the size members in step. bUploadClick runs UploadPicture as a printer
 * job, which sends pcx_bytes_ under the graphic name taken from picture_file_.
 */
#include "dialogs/pages/ImagePage.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "dialogs/DialogRules.h"
#include "dialogs/PropertyDialog.h"
#include "editor/PageEditor.h"
#include "image/Pcx.h"
#include "link/CPrinter.h"
#include "link/GraphicTransfer.h"
#include "model/PrinterImage.h"
#include "platform/Host.h"
#include "platform/Stream.h"
#include "qtsupport/Cp1251.h"
#include "qtsupport/PrinterJob.h"

namespace tessera {

namespace {

// The steps are separated by \r; Fill turns each one into \n before using the text as the page's
// tooltip.
const char* const kInstructions =
    "Instructions :\r1. Select PCX ...\r PCX name must be less then 8 letters\r2. Send File "
    "\"To Printer\"";

// During an upload the transfer's progress texts belong to the dialog's own status line;
// everything else goes on to the host in force.
class TDialogStatusHost : public THost {
 public:
  TDialogStatusHost(THost& next, QLabel* status) : next_(next), status_(status) {}
  void ShowMessage(const std::string& text) override { next_.ShowMessage(text); }
  void ShowError(const std::string& text) override { next_.ShowError(text); }
  TConfirmResult Confirm(const std::string& text) override { return next_.Confirm(text); }
  void Log(const std::string& line) override { next_.Log(line); }
  // The status level is ignored. repaint() draws the label at once instead of waiting for a later
  // paint event.
  void SetStatus(int, const std::string& text) override {
    status_->setText(FromCp1251(text));
    status_->repaint();
  }
  void SetProgress(const std::string& text) override { next_.SetProgress(text); }
  void ProcessEvents() override { next_.ProcessEvents(); }
  bool CancelRequested() override { return next_.CancelRequested(); }
  bool EditElement(TPrinterAbstract& element, int page) override {
    return next_.EditElement(element, page);
  }

 private:
  // A reference: the host passed in must outlive this object, which UploadPicture ensures by
  // keeping both in one block.
  THost& next_;
  QLabel* status_;
};

// One function-local list shared by every image page, with the most recently used folder first.
std::vector<std::string>& PictureFolderList() {
  static std::vector<std::string> folders;
  return folders;
}

}  // namespace

const std::vector<std::string>& PictureFolders() {
  return PictureFolderList();
}

// Removes any earlier copy before inserting at the front, so each folder appears once. Example:
// {"a", "b"} after remembering "b" becomes {"b", "a"}.
void RememberPictureFolder(const std::string& folder) {
  std::vector<std::string>& folders = PictureFolderList();
  folders.erase(std::remove(folders.begin(), folders.end(), folder), folders.end());
  folders.insert(folders.begin(), folder);
}

TImagePage::TImagePage(TfProp& dialog) : TElementPage(dialog, ppImage, "tsImage", "Image") {
  ScrollBox1 = new QScrollArea(this);
  ScrollBox1->setObjectName("ScrollBox1");
  ScrollBox1->setMinimumSize(280, 200);
  ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Image3 = new QLabel;
  Image3->setObjectName("Image3");
  ScrollBox1->setWidget(Image3);
  bLoadPCX = new QPushButton("Select picture", this);
  bLoadPCX->setObjectName("bLoadPCX");
  bUpload = new QPushButton("To Printer", this);
  bUpload->setObjectName("bUpload");
  // Upload, width and dither stay disabled until LoadPicture succeeds; width and dither are
  // enabled only for a picture that is not a PCX.
  bUpload->setEnabled(false);
  StatusBar1 = new QLabel(this);
  StatusBar1->setObjectName("StatusBar1");
  StatusBar1->setFrameShape(QFrame::Panel);
  StatusBar1->setFrameShadow(QFrame::Sunken);
  lGraphicName = new QLabel(this);
  lGraphicName->setObjectName("lGraphicName");
  lGraphicName->setTextInteractionFlags(Qt::TextSelectableByMouse);
  lPosition = new QLabel(this);
  lPosition->setObjectName("lPosition");
  lPosition->setVisible(false);  // the upload tool places nothing
  seLogoWidth = new QSpinBox(this);
  seLogoWidth->setObjectName("seLogoWidth");
  seLogoWidth->setRange(1, kLogoMaxWidth);
  seLogoWidth->setSuffix(" dots");
  seLogoWidth->setAccessibleName("Logo width in dots");
  seLogoWidth->setToolTip("Width of the logo in printer dots (8 a millimetre); the height follows");
  seLogoWidth->setEnabled(false);
  chbDither = new QCheckBox("Dither greys", this);
  chbDither->setObjectName("chbDither");
  chbDither->setToolTip("Spread grey areas into patterns of dots instead of black or white");
  chbDither->setEnabled(false);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(lGraphicName);
  buttons->addWidget(lPosition);
  buttons->addWidget(bLoadPCX);
  buttons->addWidget(new QLabel("Logo width", this));
  buttons->addWidget(seLogoWidth);
  buttons->addWidget(chbDither);
  buttons->addWidget(bUpload);
  buttons->addStretch();
  auto* row = new QHBoxLayout;
  row->addWidget(ScrollBox1, 1);
  row->addLayout(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(StatusBar1);

  connect(bLoadPCX, &QPushButton::clicked, this, &TImagePage::bLoadPCXClick);
  connect(bUpload, &QPushButton::clicked, this, &TImagePage::bUploadClick);
  // Each change converts the source again. LoadPicture blocks these signals while it sets both
  // controls, so a new picture is converted once.
  connect(seLogoWidth, &QSpinBox::valueChanged, this, [this] { ConvertSource(); });
  connect(chbDither, &QCheckBox::toggled, this, [this] { ConvertSource(); });
}

void TImagePage::Fill(TPrinterAbstract* element) {
  setToolTip(QString(kInstructions).replace('\r', '\n'));
  // This runs before the null check so the upload tool also shows the current name, or "(none
  // chosen)".
  ShowName();
  if (!element) return;
  auto& image = Expect<TPrinterImage>(element);
  image_name_ = image.Name;
  ShowName();
  lPosition->setText(QString("Position: %1, %2 dots").arg(image.X).arg(image.Y));
  lPosition->setVisible(true);
  if (image.Bitmap) {
    // The page works on its own copy; the element's bitmap changes only in WriteBack.
    picture_ = std::make_unique<TBitmap>(*image.Bitmap);
    ShowPicture();
  }
  image_width_ = image.Width;
  image_height_ = image.Height;
}

void TImagePage::WriteBack(TPrinterAbstract* element) {
  // The static_cast relies on the element being the TPrinterImage that Fill took through Expect.
  if (!element) return;  // the upload tool's picture goes nowhere but the printer
  auto& image = static_cast<TPrinterImage&>(*element);
  image.Name = image_name_;
  image.Width = image_width_;
  image.Height = image_height_;
  // Without a loaded picture the element keeps its own bitmap.
  if (picture_) image.Bitmap = std::make_unique<TBitmap>(*picture_);
}

void TImagePage::bLoadPCXClick() {
  Host().ShowMessage("Filename lenght must be <= 8 chars !!!");
  const QString current = FromCp1251(image_name_);
  // Starts in the most recently remembered folder, else in the folder of the current image name.
  const QString start = PictureFolders().empty()
                            ? QFileInfo(current).path()
                            : QFile::decodeName(PictureFolders().front().c_str());
  const QString chosen = dialog_.choose_file(start, current);
  // An empty result means the user cancelled, and nothing changes.
  if (chosen.isEmpty()) return;
  try {
    // LoadPicture assigns to the page only after every read succeeds, so a failure here leaves the
    // page's picture as it was.
    LoadPicture(chosen);
  } catch (const std::exception& e) {
    Host().ShowError(e.what());
  }
}

namespace {

// A picture other than PCX through the toolkit's readers. The size is read from the file's
// header first: a huge picture is refused before it is decoded.
TGreyPicture ReadOtherPicture(const QString& file_name) {
  const QString shown = QFileInfo(file_name).fileName();
  // PNG goes through the same decoder as the command-line tool: the same logo either way.
  {
    QFile file(file_name);
    // peek reads without consuming; the first 8 bytes decide whether LooksLikePng sends the file
    // to DecodePngPicture.
    if (file.open(QIODevice::ReadOnly) && LooksLikePng(file.peek(8).toStdString())) {
      file.close();
      // The file is read whole, up to kPictureMaxFileBytes.
      const std::string bytes =
          TMemoryStream::LoadFromFile(QFile::encodeName(file_name).toStdString(),
                                      kPictureMaxFileBytes, "a picture")
              .Bytes();
      return DecodePngPicture(bytes, ToCp1251(shown));
    }
  }
  QImageReader reader(file_name);
  reader.setAutoTransform(true);
  // size() reads only the header. An invalid size, meaning it is unknown, skips this check and
  // leaves the allocation limit below to bound the decode.
  const QSize size = reader.size();
  if (size.isValid() && (size.width() > kPictureMaxSide || size.height() > kPictureMaxSide ||
                         int64_t{size.width()} * size.height() > kPictureMaxPixels)) {
    throw ETessera(ToCp1251(QString("%1 is %2 x %3 pixels, too large to turn into a logo. "
                                    "Scale it down in a picture editor first.")
                                .arg(shown)
                                .arg(size.width())
                                .arg(size.height())));
  }
  // The limit is in megabytes, taking 4 bytes for each of kPictureMaxPixels pixels.
  reader.setAllocationLimit(static_cast<int>(kPictureMaxPixels * 4 / (1024 * 1024)));
  const QImage read = reader.read();
  if (read.isNull()) {
    throw ETessera(ToCp1251(QString("%1 cannot be read as a picture (%2). Choose a PCX, PNG, "
                                    "JPEG or BMP picture, or save this one as PNG in a picture "
                                    "editor.")
                                .arg(shown, reader.errorString())));
  }
  // In ARGB32 each pixel is one QRgb, so each scan line can be read as an array of them.
  const QImage argb = read.convertToFormat(QImage::Format_ARGB32);
  TGreyPicture picture;
  picture.Width = argb.width();
  picture.Height = argb.height();
  picture.Levels.resize(static_cast<size_t>(picture.Width) * picture.Height);
  for (int y = 0; y < picture.Height; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < picture.Width; ++x) {
      // Transparent parts are paper.
      const int grey = qGray(row[x]), alpha = qAlpha(row[x]);
      // Blends the grey onto white paper by alpha, using integer division. Example: grey 0 at
      // alpha 128 gives 255 - 255*128/255 = 127. Alpha 0 gives 255, and alpha 255 keeps the grey.
      picture.Levels[static_cast<size_t>(y) * picture.Width + x] =
          static_cast<uint8_t>(255 - (255 - grey) * alpha / 255);
    }
  }
  return picture;
}

// By its name or its first byte: a damaged NAME.PCX gets the PCX reader's own message.
bool IsPcxFile(const QString& file_name) {
  // A .pcx suffix in any case is enough; otherwise the file counts as PCX only when its first byte
  // equals 10.
  if (QFileInfo(file_name).suffix().compare("pcx", Qt::CaseInsensitive) == 0) return true;
  QFile file(file_name);
  char first = 0;
  return file.open(QIODevice::ReadOnly) && file.getChar(&first) && first == 10;
}

}  // namespace

void TImagePage::LoadPicture(const QString& file_name) {
  const std::string path = QFile::encodeName(file_name).toStdString();
  const std::string name = GraphicNameFromFile(path);
  // An empty problem means the name is acceptable.
  const std::string problem = NameProblemMessage("graphic name", name);
  std::unique_ptr<TBitmap> picture;
  std::string bytes;
  TGreyPicture source;
  if (IsPcxFile(file_name)) {
    // For a PCX the reader's failure is raised before any name problem, so a damaged file gets its
    // own message.
    picture = LoadPCXBitmap(path);
    if (!picture) throw ETessera(Format("%s is invalid pcx file.", ToCp1251(file_name).c_str()));
    if (!problem.empty()) throw ETessera(problem);
    // The file's own bytes are what is uploaded; a PCX is not re-encoded.
    bytes = TMemoryStream::LoadFromFile(path).Bytes();
  } else {
    // For other pictures the name is checked before the costly decode.
    if (!problem.empty()) throw ETessera(problem);
    source = ReadOtherPicture(file_name);
  }
  // Nothing on the page changes above this line, so any throw leaves the previous picture, name
  // and bytes in place.
  picture_file_ = path;
  RememberPictureFolder(QFile::encodeName(QFileInfo(file_name).absolutePath()).toStdString());
  image_name_ = name;
  ShowName();
  source_ = std::move(source);
  // True only when a picture that is not a PCX was decoded into source_ with a positive width; the
  // width and dither controls follow it.
  const bool convert = source_.Width > 0;
  seLogoWidth->setEnabled(convert);
  chbDither->setEnabled(convert);
  if (convert) {
    // A large picture starts as wide as the printer prints; a small logo keeps its size.
    const QSignalBlocker quiet_width(seLogoWidth), quiet_dither(chbDither);
    // Example: a source 2000 pixels wide starts at kPrintWidthX + 1 dots, while a 200-pixel logo
    // stays at 200.
    seLogoWidth->setValue(std::min(source_.Width, TPageEditor::kPrintWidthX + 1));
    chbDither->setChecked(false);
    ConvertSource();
  } else {
    picture_ = std::move(picture);
    pcx_bytes_ = std::move(bytes);
    // picture_ is not null here, because a failed PCX read has already thrown.
    image_width_ = picture_->Width();
    image_height_ = picture_->Height();
    ShowPicture();
    ShowSize();
  }
  bUpload->setEnabled(true);
}

void TImagePage::ConvertSource() {
  // A PCX has no source to convert.
  if (source_.Width <= 0) return;
  try {
    // The options are the spin box width, the dither check box and 128.
    TBitmap dots = ToTwoColour(source_, {seLogoWidth->value(), chbDither->isChecked(), 128});
    // Encoding happens before picture_ is replaced, so a throw leaves the previous picture_,
    // pcx_bytes_ and sizes matching each other.
    pcx_bytes_ = EncodeTwoColourPcx(dots);
    picture_ = std::make_unique<TBitmap>(std::move(dots));
  } catch (const std::exception& e) {
    Host().ShowError(e.what());
    return;
  }
  image_width_ = picture_->Width();
  image_height_ = picture_->Height();
  ShowPicture();
  ShowSize();
}

void TImagePage::ShowSize() {
  // The block count comes from PictureBlocks on the current width and height.
  StatusBar1->setText(QString::fromStdString(
      Format("Picture size : ~%lld blocks",
             static_cast<long long>(PictureBlocks(image_width_, image_height_)))));
}

void TImagePage::ShowName() {
  lGraphicName->setText(image_name_.empty() ? QString("Graphic: (none chosen)")
                                            : "Graphic: " + FromCp1251(image_name_));
}

void TImagePage::ShowPicture() {
  // With no picture the label is cleared; adjustSize lets the scroll area see the new size.
  Image3->setPixmap(picture_ ? QPixmap::fromImage(View(*picture_)) : QPixmap());
  Image3->adjustSize();
}

void TImagePage::bUploadClick() {
  // A click while the printer is busy with another activity is ignored.
  if (TPrinterActivity::Instance().Busy()) return;
  // The dialog's buttons would close it under the transfer; they wait for its end.
  const QList<QAbstractButton*> buttons = dialog_.findChildren<QAbstractButton*>();
  // QPointer becomes null if a button is destroyed during the job, so re-enabling skips it.
  std::vector<QPointer<QAbstractButton>> disabled;
  for (QAbstractButton* button : buttons) {
    // Cancel stays: during the transfer it stops the transfer (TfProp::reject).
    if (!button->isEnabled() || button == dialog_.bCancel) continue;
    button->setEnabled(false);
    disabled.emplace_back(button);
  }
  const TJobResult result = RunPrinterJob(kUploadJob, &dialog_, [this] { UploadPicture(); });
  for (const QPointer<QAbstractButton>& button : disabled)
    if (button) button->setEnabled(true);
  // Cancelled and failed jobs each leave their own status; a job that succeeds leaves what
  // UploadPicture set.
  if (result == TJobResult::Failed) StatusBar1->clear();
  if (result == TJobResult::Cancelled) StatusBar1->setText("Uploading the picture cancelled.");
}

void TImagePage::UploadPicture() {
  // Both must be set by a successful LoadPicture.
  if (picture_file_.empty() || pcx_bytes_.empty()) throw ETessera("Select a PCX picture first.");
  // The name is derived and checked again from the stored file path, so the upload uses the same
  // rule as loading.
  const std::string name = GraphicNameFromFile(picture_file_);
  const std::string problem = NameProblemMessage("graphic name", name);
  if (!problem.empty()) throw ETessera(problem);
  // Uses the dialog's printer when it has one, else the one returned by CPrinter().
  TCPrinter& link = dialog_.printer ? *dialog_.printer : CPrinter();
  {
    TDialogStatusHost status(Host(), StatusBar1);
    TScopedHost scope(&status);
    UploadGraphic(link, name, pcx_bytes_, 0);
  }
  StatusBar1->clear();
  Host().ShowMessage(Format("Picture %s uploaded", name.c_str()));
}

}  // namespace tessera
