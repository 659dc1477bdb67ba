#include "dialogs/PropertyDialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <exception>
#include <limits>
#include <optional>
#include <type_traits>
#include <vector>

#include "dialogs/DateTimeDialog.h"
#include "dialogs/DialogButtons.h"
#include "dialogs/DialogRules.h"
#include "editor/PageEditor.h"
#include "image/Pcx.h"
#include "link/CPrinter.h"
#include "link/GraphicTransfer.h"
#include "model/PrinterBarCode.h"
#include "model/PrinterBox.h"
#include "model/PrinterImage.h"
#include "model/PrinterLine.h"
#include "model/PrinterText.h"
#include "platform/Canvas.h"
#include "platform/Errors.h"
#include "platform/Host.h"
#include "platform/SettingsStore.h"
#include "platform/Stream.h"
#include "qtsupport/Cp1251.h"
#include "qtsupport/PrinterJob.h"
#include "render/BitFont.h"

namespace tessera {

const char* const kFontPropertyKey = "\\SOFTWARE\\Norvik\\Label Printer\\Font Property\\";

namespace {

constexpr int kUnbounded = std::numeric_limits<int>::max();
constexpr int kPreviewWidth = 289;
constexpr int kPreviewHeight = 73;
// Style list order: EAN 13, EAN 8, Code 39, Code 39 checksum, UPC-A.
constexpr std::array<int32_t, 5> kStyleKinds = {0, 1, 3, 4, 2};
const char* const kInstructions =
    "Instructions :\r1. Select PCX ...\r PCX name must be less then 8 letters\r2. Send File "
    "\"To Printer\"";

TBitmap& SharedPreviewBitmap() {
  static TBitmap bitmap;
  return bitmap;
}

QSpinBox* Spin(QWidget* parent, const char* name, int low, int high) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(name);
  box->setRange(low, high);
  return box;
}

// Shows a value the element already has, also one beyond the box's range: OK then keeps
// it unless the user changes it.
void ShowKept(QSpinBox* box, int value) {
  if (value < box->minimum()) box->setMinimum(value);
  if (value > box->maximum()) box->setMaximum(value);
  box->setValue(value);
}

QComboBox* List(QWidget* parent, const char* name, const QStringList& items) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  box->addItems(items);
  return box;
}

const QStringList kRotations = {"Normal", "90 degree", "180 degree", "270 degree"};

std::string Unquoted(const std::string& data) {
  std::string s = data;
  if (!s.empty() && s.front() == '"') s.erase(0, 1);
  if (!s.empty() && s.back() == '"') s.pop_back();
  return s;
}

QImage View(const TBitmap& bitmap) {
  if (bitmap.Empty()) return QImage();
  return QImage(reinterpret_cast<const uchar*>(bitmap.Data()), bitmap.Width(), bitmap.Height(),
                bitmap.BytesPerLine(), QImage::Format_RGB32)
      .copy();
}

template <typename T>
T& Expect(TPrinterAbstract* element, int page) {
  auto* typed = dynamic_cast<T*>(element);
  if (!typed) throw ETessera(Format("The property page %d cannot edit this element.", page));
  return *typed;
}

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

}  // namespace

int BarcodeStylePosition(int32_t kind) {
  for (size_t i = 0; i < kStyleKinds.size(); ++i)
    if (kStyleKinds[i] == kind) return static_cast<int>(i);
  return -1;
}

int32_t BarcodeStyleKind(int position) {
  return position >= 0 && position < static_cast<int>(kStyleKinds.size()) ? kStyleKinds[position]
                                                                          : -1;
}

const TBitmap& TextPreviewBitmap() {
  return SharedPreviewBitmap();
}

TfProp::TfProp(int page, TPrinterAbstract* element, TPageSettings* settings, QWidget* parent)
    : QDialog(parent), page_(page), element_(element), settings_(settings) {
  if (page_ < ppText || page_ > ppImage)
    throw ETessera(Format("There is no property page %d.", page_));
  setObjectName("fProp");
  setWindowTitle("Properties");

  ask_date_time = [this] { return InsertDateTime(this); };
  choose_reference = [this](int mode) {
    TPageChoice choice;
    if (settings_) ShowPageSetup(*settings_, mode, choice, this);
    return choice;
  };
  choose_file = [this](const QString& directory, const QString& file_name) {
    QFileDialog dialog(this, "Select Picture", directory, "PCX files (*.pcx *.PCX)");
    dialog.setDefaultSuffix("pcx");
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!file_name.isEmpty()) dialog.selectFile(file_name);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().front();
  };

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  BuildTextPage();
  BuildBarcodePage();
  BuildLinePage();
  BuildBoxPage();
  BuildImagePage();

  LayOutPagesWithButtons(this, PageControl1, btnDefault, bOk, bCancel);

  Fill();
  PageControl1->setCurrentIndex(page_);
  for (int i = 0; i < PageControl1->count(); ++i) PageControl1->setTabVisible(i, i == page_);

  connect(btnDefault, &QPushButton::clicked, this, &TfProp::btnDefaultClick);
  connect(bOk, &QPushButton::clicked, this, &TfProp::bOkClick);
  connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(cbFS, &QComboBox::currentIndexChanged, this, [this] { UpdateTextPreview(); });
  connect(eText, &QLineEdit::textChanged, this, [this] { UpdateTextPreview(); });
  connect(seMX, &QSpinBox::valueChanged, this, [this] { UpdateTextPreview(); });
  connect(seMY, &QSpinBox::valueChanged, this, [this] { UpdateTextPreview(); });
  connect(bDT, &QToolButton::clicked, this, &TfProp::bDTClick);
  connect(bCoun, &QToolButton::clicked, this, [this] { bCounClick(1); });
  connect(BitBtn3, &QToolButton::clicked, this, [this] { bCounClick(2); });
  connect(bLoadPCX, &QPushButton::clicked, this, &TfProp::bLoadPCXClick);
  connect(bUpload, &QPushButton::clicked, this, &TfProp::bUploadClick);
}

void TfProp::BuildTextPage() {
  tsText = new QWidget;
  tsText->setObjectName("tsText");
  eText = new QLineEdit(tsText);
  eText->setObjectName("eText");
  bCoun = new QToolButton(tsText);
  bCoun->setObjectName("bCoun");
  bCoun->setText("V/C");
  bCoun->setToolTip("Counter & Variables");
  bDT = new QToolButton(tsText);
  bDT->setObjectName("bDT");
  bDT->setText("D/T");
  bDT->setToolTip("Date & Time");
  chbR = new QCheckBox("Reversed Color", tsText);
  chbR->setObjectName("chbR");
  seLX = Spin(tsText, "seLX", 0, TPageEditor::kPageWidth - 1);
  seLY = Spin(tsText, "seLY", 0, 1150);
  cbFS = List(tsText, "cbFS", {"8x12", "10x16", "12x20", "14x24"});
  cbTextRot = List(tsText, "cbTextRot", kRotations);
  seMX = Spin(tsText, "seMX", 1, 16);
  seMY = Spin(tsText, "seMY", 1, 16);
  Image1 = new QLabel(tsText);
  Image1->setObjectName("Image1");
  Image1->setFixedSize(kPreviewWidth, kPreviewHeight);

  auto* text_row = new QHBoxLayout;
  text_row->addWidget(eText, 1);
  text_row->addWidget(bCoun);
  text_row->addWidget(bDT);
  auto* grid = new QFormLayout;
  auto* text_label = new QLabel("&Text", tsText);
  text_label->setBuddy(eText);
  grid->addRow(text_label, text_row);
  grid->addRow("", chbR);
  grid->addRow("Pos X", seLX);
  grid->addRow("Pos Y", seLY);
  grid->addRow("Font Size", cbFS);
  grid->addRow("Rotation (clock)", cbTextRot);
  grid->addRow("X Size Multiplier", seMX);
  grid->addRow("Y Size Multiplier", seMY);
  grid->addRow("Preview font", Image1);
  (new QVBoxLayout(tsText))->addLayout(grid);
  PageControl1->addTab(tsText, "Label");
}

void TfProp::BuildBarcodePage() {
  tsBarcode = new QWidget;
  tsBarcode->setObjectName("tsBarcode");
  eBarcode = new QLineEdit(tsBarcode);
  eBarcode->setObjectName("eBarcode");
  BitBtn3 = new QToolButton(tsBarcode);
  BitBtn3->setObjectName("BitBtn3");
  BitBtn3->setText("C");
  BitBtn3->setToolTip("Counter & Variables");
  chbD = new QCheckBox("Dublicate in text", tsBarcode);
  chbD->setObjectName("chbD");
  seBX = Spin(tsBarcode, "seBX", 0, TPageEditor::kPageWidth - 1);
  seBY = Spin(tsBarcode, "seBY", 0, 1150);
  sbBar = List(tsBarcode, "sbBar", {"EAN 13", "EAN 8", "Code 39", "Code 39 checksum", "UPC-A"});
  cbBarRot = List(tsBarcode, "cbBarRot", kRotations);
  seW1 = Spin(tsBarcode, "seW1", 1, 8);
  seW2 = Spin(tsBarcode, "seW2", 2, 16);
  seH = Spin(tsBarcode, "seH", 10, 255);
  Image2 = new QLabel(tsBarcode);
  Image2->setObjectName("Image2");

  auto* text_row = new QHBoxLayout;
  text_row->addWidget(eBarcode, 1);
  text_row->addWidget(BitBtn3);
  auto* grid = new QFormLayout;
  auto* text_label = new QLabel("&Text", tsBarcode);
  text_label->setBuddy(eBarcode);
  grid->addRow(text_label, text_row);
  grid->addRow("", chbD);
  grid->addRow("Pos X", seBX);
  grid->addRow("Pos Y", seBY);
  grid->addRow("Barcode style", sbBar);
  grid->addRow("Rotation (clock)", cbBarRot);
  grid->addRow("Thin line width", seW1);
  grid->addRow("Wide line width", seW2);
  grid->addRow("Lines height", seH);
  grid->addRow(Image2);
  (new QVBoxLayout(tsBarcode))->addLayout(grid);
  PageControl1->addTab(tsBarcode, "Barcode");
}

void TfProp::BuildLinePage() {
  tsLine = new QWidget;
  tsLine->setObjectName("tsLine");
  seLL = Spin(tsLine, "seLL", -kUnbounded, kUnbounded);
  seLT = Spin(tsLine, "seLT", -kUnbounded, kUnbounded);
  seLW = Spin(tsLine, "seLW", -kUnbounded, kUnbounded);
  seLH = Spin(tsLine, "seLH", -kUnbounded, kUnbounded);
  chbisXor = new QCheckBox("Black line", tsLine);
  chbisXor->setObjectName("chbisXor");
  auto* grid = new QFormLayout(tsLine);
  grid->addRow("Left", seLL);
  grid->addRow("Top", seLT);
  grid->addRow("Width", seLW);
  grid->addRow("Height", seLH);
  grid->addRow("", chbisXor);
  PageControl1->addTab(tsLine, "Line");
}

void TfProp::BuildBoxPage() {
  tsBox = new QWidget;
  tsBox->setObjectName("tsBox");
  seLeft = Spin(tsBox, "seLeft", -kUnbounded, kUnbounded);
  seTop = Spin(tsBox, "seTop", -kUnbounded, kUnbounded);
  seRight = Spin(tsBox, "seRight", -kUnbounded, kUnbounded);
  seBottom = Spin(tsBox, "seBottom", -kUnbounded, kUnbounded);
  seWidth = Spin(tsBox, "seWidth", 1, 80);
  auto* grid = new QFormLayout(tsBox);
  grid->addRow("Left", seLeft);
  grid->addRow("Top", seTop);
  grid->addRow("Right", seRight);
  grid->addRow("Bottom", seBottom);
  grid->addRow("Line thickness", seWidth);
  PageControl1->addTab(tsBox, "Box");
}

void TfProp::BuildImagePage() {
  tsImage = new QWidget;
  tsImage->setObjectName("tsImage");
  ScrollBox1 = new QScrollArea(tsImage);
  ScrollBox1->setObjectName("ScrollBox1");
  ScrollBox1->setMinimumSize(280, 200);
  ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Image3 = new QLabel;
  Image3->setObjectName("Image3");
  ScrollBox1->setWidget(Image3);
  bLoadPCX = new QPushButton("Select picture", tsImage);
  bLoadPCX->setObjectName("bLoadPCX");
  bUpload = new QPushButton("To Printer", tsImage);
  bUpload->setObjectName("bUpload");
  bUpload->setEnabled(false);
  StatusBar1 = new QLabel(tsImage);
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
  auto* layout = new QVBoxLayout(tsImage);
  layout->addLayout(row);
  layout->addWidget(StatusBar1);
  PageControl1->addTab(tsImage, "Image");
}

void TfProp::Fill() {
  switch (page_) {
    case ppText: {
      auto& text = Expect<TPrinterText>(element_, page_);
      eText->setText(FromCp1251(Unquoted(text.Data)));
      chbR->setChecked(text.Reverse);
      ShowKept(seLX, text.X);
      ShowKept(seLY, text.Y);
      cbFS->setCurrentIndex(text.Font - 1);
      cbTextRot->setCurrentIndex(text.Rotation);
      ShowKept(seMX, text.XMul);
      ShowKept(seMY, text.YMul);
      // Earlier date/time lines stay with the element while its text still names them.
      date_time_lines_ = text.Preamble;
      UpdateTextPreview();
      break;
    }
    case ppBarcode: {
      auto& barcode = Expect<TPrinterBarCode>(element_, page_);
      eBarcode->setText(FromCp1251(Unquoted(barcode.Data)));
      chbD->setChecked(barcode.HumanReadable);
      ShowKept(seBX, barcode.X);
      ShowKept(seBY, barcode.Y);
      sbBar->setCurrentIndex(BarcodeStylePosition(barcode.Kind));
      cbBarRot->setCurrentIndex(barcode.Rotation);
      ShowKept(seW1, barcode.Narrow);
      ShowKept(seW2, barcode.Wide);
      ShowKept(seH, barcode.Height);
      break;
    }
    case ppLine: {
      auto& line = Expect<TPrinterLine>(element_, page_);
      ShowKept(seLT, line.Y);
      ShowKept(seLL, line.X);
      ShowKept(seLW, line.DX);
      ShowKept(seLH, line.DY);
      chbisXor->setChecked(!line.XorMode);
      break;
    }
    case ppBox: {
      auto& box = Expect<TPrinterBox>(element_, page_);
      ShowKept(seWidth, box.Thickness);
      ShowKept(seTop, box.Y);
      ShowKept(seLeft, box.X);
      ShowKept(seRight, box.Right);
      ShowKept(seBottom, box.Bottom);
      break;
    }
    default: {
      tsImage->setToolTip(QString(kInstructions).replace('\r', '\n'));
      if (!element_) break;
      auto& image = Expect<TPrinterImage>(element_, page_);
      image_name_ = image.Name;
      if (image.Bitmap) {
        picture_ = std::make_unique<TBitmap>(*image.Bitmap);
        image_width_ = picture_->Width();
        image_height_ = picture_->Height();
        ShowPicture();
      }
      image_width_ = image.Width;
      image_height_ = image.Height;
      break;
    }
  }
}

void TfProp::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TfProp::FormShow() {
  // "Set Default" means something only where it is stored: texts and barcodes.
  btnDefault->setVisible(page_ == ppText || page_ == ppBarcode);
}

void ApplyElementDefaults(TPrinterAbstract& element) {
  auto* text = dynamic_cast<TPrinterText*>(&element);
  auto* barcode = dynamic_cast<TPrinterBarCode*>(&element);
  if (!text && !barcode) return;
  std::optional<TSettingsKey> key;
  try {
    key = TSettingsKey::Open(TSettingsRoot::User, kFontPropertyKey, false);
  } catch (const std::exception&) {
    return;  // no stored defaults: the element keeps its built-in ones
  }
  if (!key) return;
  // Each stored value is brought into the range its field can take, as the dialog would.
  auto read = [&](const char* name, int32_t low, int32_t high, auto& field) {
    int32_t value = 0;
    if (key->ReadInteger(name, value) != TValueStatus::Ok) return false;
    field = static_cast<std::decay_t<decltype(field)>>(std::clamp(value, low, high));
    return true;
  };
  if (text) {
    int32_t font = text->Font - 1;
    read("MX", 1, 16, text->XMul);
    read("MY", 1, 16, text->YMul);
    if (read("FS", 0, 3, font)) text->Font = font + 1;
    read("ROT", 0, 3, text->Rotation);
    read("BW", 0, 1, text->Reverse);
    text->Render();
  } else {
    int32_t style = BarcodeStylePosition(barcode->Kind);
    read("W1", 1, 8, barcode->Narrow);
    read("W2", 2, 16, barcode->Wide);
    read("H", 10, 255, barcode->Height);
    if (read("BK", 0, static_cast<int32_t>(kStyleKinds.size()) - 1, style))
      barcode->Kind = BarcodeStyleKind(style);
    read("BROT", 0, 3, barcode->Rotation);
    read("DB", 0, 1, barcode->HumanReadable);
    barcode->Configure();
  }
}

void TfProp::btnDefaultClick() {
  if (page_ != ppText && page_ != ppBarcode) return;
  try {
    std::optional<TSettingsKey> key =
        TSettingsKey::Open(TSettingsRoot::User, kFontPropertyKey, true);
    if (!key) return;
    if (page_ == ppText) {
      key->WriteInteger("MX", seMX->value());
      key->WriteInteger("MY", seMY->value());
      key->WriteInteger("FS", cbFS->currentIndex());
      key->WriteInteger("ROT", cbTextRot->currentIndex());
      key->WriteInteger("BW", chbR->isChecked() ? 1 : 0);
      key->WriteString("Text", ToCp1251(eText->text()));
    } else {
      key->WriteInteger("W1", seW1->value());
      key->WriteInteger("W2", seW2->value());
      key->WriteInteger("H", seH->value());
      key->WriteInteger("BK", sbBar->currentIndex());
      key->WriteInteger("BROT", cbBarRot->currentIndex());
      key->WriteInteger("DB", chbD->isChecked() ? 1 : 0);
      key->WriteString("Barcode", ToCp1251(eBarcode->text()));
    }
  } catch (const std::exception& e) {
    Host().ShowError(e.what());
  }
}

void TfProp::UpdateTextPreview() {
  TBitmap& rendering = SharedPreviewBitmap();
  try {
    TBitFont& font = PreviewFont();
    font.FontIndex = cbFS->currentIndex();
    font.XMul = seMX->value();
    font.YMul = seMY->value();
    TRect covered;
    font.TextBitmap(0, 0, ToCp1251(eText->text()), rendering, covered);
  } catch (const std::exception&) {
    // Without the glyph file there is nothing to preview; the dialog still edits.
    rendering = TBitmap();
  }
  preview_picture_.SetSize(kPreviewWidth, kPreviewHeight);
  TCanvas canvas(preview_picture_);
  canvas.pen.color = clBlack;
  canvas.brush.color = clWhite;
  canvas.Rectangle(0, 0, kPreviewWidth, kPreviewHeight);
  canvas.Draw(1, 1, rendering);
  Image1->setPixmap(QPixmap::fromImage(View(preview_picture_)));
}

void TfProp::bDTClick() {
  const std::string line = ask_date_time();
  if (line.empty()) return;
  date_time_lines_ += line + "\r\n";
  eText->setText(eText->text() + FromCp1251(" \"" + line.substr(0, 2) + "\" "));
}

void TfProp::bCounClick(int tag) {
  const TPageChoice choice = choose_reference(tag);
  if (choice.List == -1 || choice.Number == -1) return;
  QLineEdit* target = tag == 1 ? eText : eBarcode;
  target->setText(target->text() + FromCp1251(ReferenceText(choice.List, choice.Number)));
}

std::vector<std::string>& PictureFolderList() {
  static std::vector<std::string> folders;
  return folders;
}

const std::vector<std::string>& PictureFolders() {
  return PictureFolderList();
}

void RememberPictureFolder(const std::string& folder) {
  std::vector<std::string>& folders = PictureFolderList();
  folders.erase(std::remove(folders.begin(), folders.end(), folder), folders.end());
  folders.insert(folders.begin(), folder);
}

void TfProp::bLoadPCXClick() {
  Host().ShowMessage("Filename lenght must be <= 8 chars !!!");
  const QString current = FromCp1251(image_name_);
  const QString start = PictureFolders().empty()
                            ? QFileInfo(current).path()
                            : QFile::decodeName(PictureFolders().front().c_str());
  const QString chosen = choose_file(start, current);
  if (chosen.isEmpty()) return;
  try {
    LoadPicture(chosen);
  } catch (const std::exception& e) {
    Host().ShowError(e.what());
  }
}

void TfProp::LoadPicture(const QString& file_name) {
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

void TfProp::ShowPicture() {
  Image3->setPixmap(picture_ ? QPixmap::fromImage(View(*picture_)) : QPixmap());
  Image3->adjustSize();
}

void TfProp::bUploadClick() {
  if (TPrinterActivity::Instance().Busy()) return;
  // The dialog's buttons would close it under the transfer; they wait for its end.
  const QList<QAbstractButton*> buttons = findChildren<QAbstractButton*>();
  std::vector<QPointer<QAbstractButton>> disabled;
  for (QAbstractButton* button : buttons) {
    if (!button->isEnabled()) continue;
    button->setEnabled(false);
    disabled.emplace_back(button);
  }
  const TJobResult result =
      RunPrinterJob("Uploading the picture", this, [this] { UploadPicture(); });
  for (const QPointer<QAbstractButton>& button : disabled)
    if (button) button->setEnabled(true);
  if (result == TJobResult::Failed) StatusBar1->clear();
  if (result == TJobResult::Cancelled) StatusBar1->setText("Uploading the picture cancelled.");
}

void TfProp::UploadPicture() {
  if (picture_file_.empty()) throw ETessera("Select a PCX picture first.");
  const TMemoryStream file = TMemoryStream::LoadFromFile(picture_file_);
  const std::string name = GraphicNameFromFile(picture_file_);
  const std::string problem = NameProblemMessage("graphic name", name);
  if (!problem.empty()) throw ETessera(problem);
  TCPrinter& link = printer ? *printer : CPrinter();
  {
    TDialogStatusHost status(Host(), StatusBar1);
    TScopedHost scope(&status);
    UploadGraphic(link, name, file.Bytes(), 0);
  }
  StatusBar1->clear();
  Host().ShowMessage(Format("Picture %s uploaded", name.c_str()));
}

void TfProp::WriteBack() {
  switch (page_) {
    case ppText: {
      auto& text = static_cast<TPrinterText&>(*element_);
      text.Data = "\"" + ToCp1251(eText->text()) + "\"";
      text.X = seLX->value();
      text.Y = seLY->value();
      text.XMul = seMX->value();
      text.YMul = seMY->value();
      text.Font = cbFS->currentIndex() + 1;
      text.Reverse = chbR->isChecked();
      text.Rotation = cbTextRot->currentIndex();
      text.Preamble = date_time_lines_;
      break;
    }
    case ppBarcode: {
      auto& barcode = static_cast<TPrinterBarCode&>(*element_);
      barcode.Data = "\"" + ToCp1251(eBarcode->text()) + "\"";
      barcode.X = seBX->value();
      barcode.Y = seBY->value();
      barcode.Narrow = seW1->value();
      barcode.Wide = seW2->value();
      barcode.Height = seH->value();
      // A code this program does not know stays as it was read unless a style is chosen.
      if (sbBar->currentIndex() >= 0) barcode.Kind = BarcodeStyleKind(sbBar->currentIndex());
      barcode.HumanReadable = chbD->isChecked();
      barcode.Rotation = cbBarRot->currentIndex();
      break;
    }
    case ppLine: {
      auto& line = static_cast<TPrinterLine&>(*element_);
      line.Y = seLT->value();
      line.X = seLL->value();
      line.DX = seLW->value();
      line.DY = seLH->value();
      line.XorMode = !chbisXor->isChecked();
      break;
    }
    case ppBox: {
      auto& box = static_cast<TPrinterBox&>(*element_);
      box.Thickness = seWidth->value();
      box.Y = seTop->value();
      box.X = seLeft->value();
      box.Right = seRight->value();
      box.Bottom = seBottom->value();
      break;
    }
    default: {
      if (!element_) break;  // the upload tool's picture goes nowhere but the printer
      auto& image = static_cast<TPrinterImage&>(*element_);
      image.Name = image_name_;
      image.Width = image_width_;
      image.Height = image_height_;
      if (picture_) image.Bitmap = std::make_unique<TBitmap>(*picture_);
      break;
    }
  }
}

void TfProp::bOkClick() {
  WriteBack();
  accept();
}

bool ShowPropertyDialog(TPrinterAbstract* element, int page, TPageSettings* settings,
                        QWidget* parent) {
  TfProp dialog(page, element, settings, parent);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace tessera
