/*
 * Edits a barcode element: Fill shows its data without the quotes, its position, style, rotation,
 * bar widths and height, and WriteBack puts the controls back with the data quoted again. The
 * style list is not in kind-number order, so kStyleKinds translates list positions to kinds in
 * both directions. StoreDefaults saves the widths, height, style position, rotation,
 * duplicate-text flag and text under the key it is given. ApplyDefaults reads the numeric ones
 * back through TStoredDefaults into a newly drawn barcode, clamped to the controls' ranges.
 */
#include "dialogs/pages/BarcodePage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

#include "dialogs/DialogRules.h"
#include "dialogs/PropertyDialog.h"
#include "editor/PageEditor.h"
#include "model/PrinterBarCode.h"
#include "qtsupport/Cp1251.h"

namespace tessera {

namespace {

// Style list order: EAN 13, EAN 8, Code 39, Code 39 checksum, UPC-A.
constexpr std::array<int32_t, 5> kStyleKinds = {0, 1, 3, 4, 2};

}  // namespace

// Example: kind 2 is found at position 4, the UPC-A entry.
int BarcodeStylePosition(int32_t kind) {
  for (size_t i = 0; i < kStyleKinds.size(); ++i)
    if (kStyleKinds[i] == kind) return static_cast<int>(i);
  return -1;
}

// Position 3 gives kind 4; -1, as from a list with no entry chosen, or any position past the end
// gives -1.
int32_t BarcodeStyleKind(int position) {
  return position >= 0 && position < static_cast<int>(kStyleKinds.size()) ? kStyleKinds[position]
                                                                          : -1;
}

TBarcodePage::TBarcodePage(TfProp& dialog)
    : TElementPage(dialog, ppBarcode, "tsBarcode", "Barcode") {
  eBarcode = new QLineEdit(this);
  eBarcode->setObjectName("eBarcode");
  BitBtn3 = new QToolButton(this);
  BitBtn3->setObjectName("BitBtn3");
  BitBtn3->setText("C");
  BitBtn3->setToolTip("Counter & Variables");
  chbD = new QCheckBox("Dublicate in text", this);
  chbD->setObjectName("chbD");
  seBX = Spin(this, "seBX", 0, TPageEditor::kPageWidth - 1);
  seBY = Spin(this, "seBY", 0, 1150);
  sbBar = List(this, "sbBar", {"EAN 13", "EAN 8", "Code 39", "Code 39 checksum", "UPC-A"});
  cbBarRot = List(this, "cbBarRot", Rotations());
  // ApplyDefaults clamps with the same ranges as these width and height boxes, so stored values
  // come back as the boxes would accept them; change both together.
  seW1 = Spin(this, "seW1", 1, 8);
  seW2 = Spin(this, "seW2", 2, 16);
  seH = Spin(this, "seH", 10, 255);
  Image2 = new QLabel(this);
  Image2->setObjectName("Image2");

  auto* text_row = new QHBoxLayout;
  text_row->addWidget(eBarcode, 1);
  text_row->addWidget(BitBtn3);
  auto* grid = new QFormLayout;
  auto* text_label = new QLabel("&Text", this);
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
  (new QVBoxLayout(this))->addLayout(grid);

  connect(BitBtn3, &QToolButton::clicked, this, &TBarcodePage::bCounClick);
}

void TBarcodePage::Fill(TPrinterAbstract* element) {
  auto& barcode = Expect<TPrinterBarCode>(element);
  // Unquoted removes at most one quote at each end before the text is shown.
  eBarcode->setText(FromCp1251(Unquoted(barcode.Data)));
  chbD->setChecked(barcode.HumanReadable);
  ShowKept(seBX, barcode.X);
  ShowKept(seBY, barcode.Y);
  // A kind missing from kStyleKinds gives -1, so the list shows no entry.
  sbBar->setCurrentIndex(BarcodeStylePosition(barcode.Kind));
  cbBarRot->setCurrentIndex(barcode.Rotation);
  ShowKept(seW1, barcode.Narrow);
  ShowKept(seW2, barcode.Wide);
  ShowKept(seH, barcode.Height);
}

void TBarcodePage::WriteBack(TPrinterAbstract* element) {
  // The cast relies on WriteBack coming after Fill, whose Expect already checked the kind.
  auto& barcode = static_cast<TPrinterBarCode&>(*element);
  // The quotes that Fill removed are put back around the typed text.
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
}

void TBarcodePage::StoreDefaults(TSettingsKey& key) const {
  key.WriteInteger("W1", seW1->value());
  key.WriteInteger("W2", seW2->value());
  key.WriteInteger("H", seH->value());
  // BK holds the list position, not the kind number; ApplyDefaults translates it back.
  key.WriteInteger("BK", sbBar->currentIndex());
  key.WriteInteger("BROT", cbBarRot->currentIndex());
  key.WriteInteger("DB", chbD->isChecked() ? 1 : 0);
  key.WriteString("Barcode", ToCp1251(eBarcode->text()));
}

void TBarcodePage::ApplyDefaults(TPrinterAbstract& element) {
  auto* barcode = dynamic_cast<TPrinterBarCode*>(&element);
  if (!barcode) return;
  TStoredDefaults stored;
  // With no readable store, the element keeps its built-in look.
  if (!stored.Open()) return;
  int32_t style = BarcodeStylePosition(barcode->Kind);
  stored.Read("W1", 1, 8, barcode->Narrow);
  stored.Read("W2", 2, 16, barcode->Wide);
  stored.Read("H", 10, 255, barcode->Height);
  // Only a stored BK changes the kind. Clamping it to 0..4 first means every stored value maps to
  // a known kind.
  if (stored.Read("BK", 0, static_cast<int32_t>(kStyleKinds.size()) - 1, style))
    barcode->Kind = BarcodeStyleKind(style);
  stored.Read("BROT", 0, 3, barcode->Rotation);
  stored.Read("DB", 0, 1, barcode->HumanReadable);
  barcode->Configure();
}

void TBarcodePage::bCounClick() {
  // Mode 2 offers counters only; -1 in either field means nothing was chosen. The reference is
  // appended at the end of the text, not at the cursor.
  const TPageChoice choice = dialog_.choose_reference(2);
  if (choice.List == -1 || choice.Number == -1) return;
  eBarcode->setText(eBarcode->text() + FromCp1251(ReferenceText(choice.List, choice.Number)));
}

}  // namespace tessera
