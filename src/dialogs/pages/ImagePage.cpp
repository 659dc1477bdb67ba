#include "dialogs/pages/ImagePage.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "dialogs/DialogRules.h"
#include "dialogs/PropertyDialog.h"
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
  THost& next_;
  QLabel* status_;
};

std::vector<std::string>& PictureFolderList() {
  static std::vector<std::string> folders;
  return folders;
}

}  // namespace

const std::vector<std::string>& PictureFolders() {
  return PictureFolderList();
}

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
  bUpload->setEnabled(false);
  StatusBar1 = new QLabel(this);
  StatusBar1->setObjectName("StatusBar1");
  StatusBar1->setFrameShape(QFrame::Panel);
  StatusBar1->setFrameShadow(QFrame::Sunken);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(bLoadPCX);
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
}

void TImagePage::Fill(TPrinterAbstract* element) {
  setToolTip(QString(kInstructions).replace('\r', '\n'));
  if (!element) return;
  auto& image = Expect<TPrinterImage>(element);
  image_name_ = image.Name;
  if (image.Bitmap) {
    picture_ = std::make_unique<TBitmap>(*image.Bitmap);
    ShowPicture();
  }
  image_width_ = image.Width;
  image_height_ = image.Height;
}

void TImagePage::WriteBack(TPrinterAbstract* element) {
  if (!element) return;  // the upload tool's picture goes nowhere but the printer
  auto& image = static_cast<TPrinterImage&>(*element);
  image.Name = image_name_;
  image.Width = image_width_;
  image.Height = image_height_;
  if (picture_) image.Bitmap = std::make_unique<TBitmap>(*picture_);
}

void TImagePage::bLoadPCXClick() {
  Host().ShowMessage("Filename lenght must be <= 8 chars !!!");
  const QString current = FromCp1251(image_name_);
  const QString start = PictureFolders().empty()
                            ? QFileInfo(current).path()
                            : QFile::decodeName(PictureFolders().front().c_str());
  const QString chosen = dialog_.choose_file(start, current);
  if (chosen.isEmpty()) return;
  try {
    LoadPicture(chosen);
  } catch (const std::exception& e) {
    Host().ShowError(e.what());
  }
}

void TImagePage::LoadPicture(const QString& file_name) {
  const std::string path = QFile::encodeName(file_name).toStdString();
  std::unique_ptr<TBitmap> picture = LoadPCXBitmap(path);
  if (!picture) throw ETessera(Format("%s is invalid pcx file.", ToCp1251(file_name).c_str()));
  const std::string name = GraphicNameFromFile(path);
  const std::string problem = NameProblemMessage("graphic name", name);
  if (!problem.empty()) throw ETessera(problem);
  picture_ = std::move(picture);
  picture_file_ = path;
  RememberPictureFolder(QFile::encodeName(QFileInfo(file_name).absolutePath()).toStdString());
  image_name_ = name;
  image_width_ = picture_->Width();
  image_height_ = picture_->Height();
  ShowPicture();
  bUpload->setEnabled(true);
  StatusBar1->setText(QString::fromStdString(
      Format("Picture size : ~%lld blocks",
             static_cast<long long>(PictureBlocks(image_width_, image_height_)))));
}

void TImagePage::ShowPicture() {
  Image3->setPixmap(picture_ ? QPixmap::fromImage(View(*picture_)) : QPixmap());
  Image3->adjustSize();
}

void TImagePage::bUploadClick() {
  if (TPrinterActivity::Instance().Busy()) return;
  // The dialog's buttons would close it under the transfer; they wait for its end.
  const QList<QAbstractButton*> buttons = dialog_.findChildren<QAbstractButton*>();
  std::vector<QPointer<QAbstractButton>> disabled;
  for (QAbstractButton* button : buttons) {
    if (!button->isEnabled()) continue;
    button->setEnabled(false);
    disabled.emplace_back(button);
  }
  const TJobResult result =
      RunPrinterJob("Uploading the picture", &dialog_, [this] { UploadPicture(); });
  for (const QPointer<QAbstractButton>& button : disabled)
    if (button) button->setEnabled(true);
  if (result == TJobResult::Failed) StatusBar1->clear();
  if (result == TJobResult::Cancelled) StatusBar1->setText("Uploading the picture cancelled.");
}

void TImagePage::UploadPicture() {
  if (picture_file_.empty()) throw ETessera("Select a PCX picture first.");
  const TMemoryStream file = TMemoryStream::LoadFromFile(picture_file_);
  const std::string name = GraphicNameFromFile(picture_file_);
  const std::string problem = NameProblemMessage("graphic name", name);
  if (!problem.empty()) throw ETessera(problem);
  TCPrinter& link = dialog_.printer ? *dialog_.printer : CPrinter();
  {
    TDialogStatusHost status(Host(), StatusBar1);
    TScopedHost scope(&status);
    UploadGraphic(link, name, file.Bytes(), 0);
  }
  StatusBar1->clear();
  Host().ShowMessage(Format("Picture %s uploaded", name.c_str()));
}

}  // namespace tessera
