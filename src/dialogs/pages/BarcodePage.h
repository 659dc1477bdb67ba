#pragma once
// "Barcode": a barcode's data, position, style, rotation, bar widths and height.

#include <cstdint>

#include "dialogs/pages/ElementPage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;

namespace tessera {

class TBarcodePage : public TElementPage {
 public:
  explicit TBarcodePage(TfProp& dialog);

  void Fill(TPrinterAbstract* element) override;
  void WriteBack(TPrinterAbstract* element) override;
  bool StoresDefaults() const override { return true; }
  void StoreDefaults(TSettingsKey& key) const override;
  static void ApplyDefaults(TPrinterAbstract& element);

  // Inserts a counter reference into the data.
  void bCounClick();

  QLineEdit* eBarcode;
  QToolButton* BitBtn3;
  QCheckBox* chbD;
  QSpinBox *seBX, *seBY, *seW1, *seW2, *seH;
  QComboBox *sbBar, *cbBarRot;
  QLabel* Image2;
};

// The list position of a barcode kind in the style list, and back (-1 when unknown).
int BarcodeStylePosition(int32_t kind);
int32_t BarcodeStyleKind(int position);

}  // namespace tessera
