/*
 * Edits a text element and previews it in the printer's font. Fill strips the quotes from the
 * element's data, fills the controls and keeps its date/time lines; WriteBack quotes the text
 * again and writes everything back. Each change to the text, font or multipliers renders the
 * preview again into one bitmap shared by all pages, which is then framed into preview_picture_.
 * StoreDefaults saves the current choices, and ApplyDefaults later puts them onto a new text
 * element.
 */
#include "dialogs/pages/TextPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

#include "dialogs/DialogRules.h"
#include "dialogs/PropertyDialog.h"
#include "editor/PageEditor.h"
#include "model/PrinterText.h"
#include "platform/Canvas.h"
#include "platform/SettingsStore.h"
#include "qtsupport/Cp1251.h"
#include "render/BitFont.h"

namespace tessera {

namespace {

// Image1 is fixed at this size, and the preview frame is drawn at the same size.
constexpr int kPreviewWidth = 289;
constexpr int kPreviewHeight = 73;

// Function-local static: the rendering outlives every dialog and is overwritten on each preview.
TBitmap& SharedPreviewBitmap() {
  static TBitmap bitmap;
  return bitmap;
}

}  // namespace

const TBitmap& TextPreviewBitmap() {
  return SharedPreviewBitmap();
}

TTextPage::TTextPage(TfProp& dialog) : TElementPage(dialog, ppText, "tsText", "Label") {
  eText = new QLineEdit(this);
  eText->setObjectName("eText");
  bCoun = new QToolButton(this);
  bCoun->setObjectName("bCoun");
  bCoun->setText("V/C");
  bCoun->setToolTip("Counter & Variables");
  bDT = new QToolButton(this);
  bDT->setObjectName("bDT");
  bDT->setText("D/T");
  bDT->setToolTip("Date & Time");
  chbR = new QCheckBox("Reversed Color", this);
  chbR->setObjectName("chbR");
  // X runs from 0 to the last dot of the page width.
  seLX = Spin(this, "seLX", 0, TPageEditor::kPageWidth - 1);
  seLY = Spin(this, "seLY", 0, 1150);
  // The list index is the element's font number minus one.
  cbFS = List(this, "cbFS", {"8x12", "10x16", "12x20", "14x24"});
  cbTextRot = List(this, "cbTextRot", Rotations());
  seMX = Spin(this, "seMX", 1, 16);
  seMY = Spin(this, "seMY", 1, 16);
  Image1 = new QLabel(this);
  Image1->setObjectName("Image1");
  Image1->setFixedSize(kPreviewWidth, kPreviewHeight);

  auto* text_row = new QHBoxLayout;
  text_row->addWidget(eText, 1);
  text_row->addWidget(bCoun);
  text_row->addWidget(bDT);
  auto* grid = new QFormLayout;
  auto* text_label = new QLabel("&Text", this);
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
  (new QVBoxLayout(this))->addLayout(grid);

  connect(cbFS, &QComboBox::currentIndexChanged, this, [this] { UpdateTextPreview(); });
  connect(eText, &QLineEdit::textChanged, this, [this] { UpdateTextPreview(); });
  connect(seMX, &QSpinBox::valueChanged, this, [this] { UpdateTextPreview(); });
  connect(seMY, &QSpinBox::valueChanged, this, [this] { UpdateTextPreview(); });
  connect(bDT, &QToolButton::clicked, this, &TTextPage::bDTClick);
  connect(bCoun, &QToolButton::clicked, this, &TTextPage::bCounClick);
}

void TTextPage::Fill(TPrinterAbstract* element) {
  auto& text = Expect<TPrinterText>(element);
  // Data is stored in quotes; WriteBack puts them back around the edited text.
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
}

void TTextPage::WriteBack(TPrinterAbstract* element) {
  auto& text = static_cast<TPrinterText&>(*element);
  text.Data = "\"" + ToCp1251(eText->text()) + "\"";
  text.X = seLX->value();
  text.Y = seLY->value();
  text.XMul = seMX->value();
  text.YMul = seMY->value();
  text.Font = cbFS->currentIndex() + 1;
  text.Reverse = chbR->isChecked();
  text.Rotation = cbTextRot->currentIndex();
  // Lines added by bDTClick since Fill go to the element here.
  text.Preamble = date_time_lines_;
}

void TTextPage::StoreDefaults(TSettingsKey& key) const {
  key.WriteInteger("MX", seMX->value());
  key.WriteInteger("MY", seMY->value());
  key.WriteInteger("FS", cbFS->currentIndex());
  key.WriteInteger("ROT", cbTextRot->currentIndex());
  key.WriteInteger("BW", chbR->isChecked() ? 1 : 0);
  key.WriteString("Text", ToCp1251(eText->text()));
}

void TTextPage::ApplyDefaults(TPrinterAbstract& element) {
  auto* text = dynamic_cast<TPrinterText*>(&element);
  // Elements that are not text are left unchanged, and so is everything when the store cannot be
  // opened.
  if (!text) return;
  TStoredDefaults stored;
  if (!stored.Open()) return;
  // The stored font is an index from 0 to 3, so it is converted and written back only when the
  // read succeeds.
  int32_t font = text->Font - 1;
  stored.Read("MX", 1, 16, text->XMul);
  stored.Read("MY", 1, 16, text->YMul);
  if (stored.Read("FS", 0, 3, font)) text->Font = font + 1;
  stored.Read("ROT", 0, 3, text->Rotation);
  stored.Read("BW", 0, 1, text->Reverse);
  // Renders the element again so its drawing reflects the values just read.
  text->Render();
}

void TTextPage::UpdateTextPreview() {
  TBitmap& rendering = SharedPreviewBitmap();
  try {
    TTextStyle style;
    style.FontIndex = cbFS->currentIndex();
    style.XMul = seMX->value();
    style.YMul = seMY->value();
    TRect covered;
    // A failure leaves the rendering empty rather than stopping the dialog.
    PreviewFont().TextBitmap(style, 0, 0, ToCp1251(eText->text()), rendering, covered);
  } catch (const std::exception&) {
    // Without the glyph file there is nothing to preview; the dialog still edits.
    rendering = TBitmap();
  }
  preview_picture_.SetSize(kPreviewWidth, kPreviewHeight);
  TCanvas canvas(preview_picture_);
  canvas.pen.color = clBlack;
  canvas.brush.color = clWhite;
  // A black border on white paper; the text is drawn at (1, 1) just inside it.
  canvas.Rectangle(0, 0, kPreviewWidth, kPreviewHeight);
  canvas.Draw(1, 1, rendering);
  Image1->setPixmap(QPixmap::fromImage(View(preview_picture_)));
}

void TTextPage::bDTClick() {
  const std::string line = dialog_.ask_date_time();
  if (line.empty()) return;
  // Each chosen line is kept with a CR LF ending, and the text gets its first two characters in
  // quotes with a space on each side.
  date_time_lines_ += line + "\r\n";
  eText->setText(eText->text() + FromCp1251(" \"" + line.substr(0, 2) + "\" "));
}

void TTextPage::bCounClick() {
  const TPageChoice choice = dialog_.choose_reference(1);
  // Either value being -1 means nothing was chosen.
  if (choice.List == -1 || choice.Number == -1) return;
  eText->setText(eText->text() + FromCp1251(ReferenceText(choice.List, choice.Number)));
}

}  // namespace tessera
