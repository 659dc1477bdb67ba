#pragma once
// "Line": a line's corner, extent and ink.

#include "dialogs/pages/ElementPage.h"

class QCheckBox;
class QSpinBox;

namespace tessera {

class TLinePage : public TElementPage {
 public:
  explicit TLinePage(TfProp& dialog);

  void Fill(TPrinterAbstract* element) override;
  void WriteBack(TPrinterAbstract* element) override;

  QSpinBox *seLL, *seLT, *seLW, *seLH;
  QCheckBox* chbisXor;
};

}  // namespace tessera
