#pragma once
// "Box": a box's corners and line thickness.

#include "dialogs/pages/ElementPage.h"

class QSpinBox;

namespace tessera {

class TBoxPage : public TElementPage {
 public:
  explicit TBoxPage(TfProp& dialog);

  void Fill(TPrinterAbstract* element) override;
  void WriteBack(TPrinterAbstract* element) override;

  QSpinBox *seLeft, *seTop, *seRight, *seBottom, *seWidth;
};

}  // namespace tessera
