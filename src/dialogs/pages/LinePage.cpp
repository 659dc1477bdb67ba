/*
 * Edits a line element's corner, extent and ink. Fill copies X, Y, DX and DY into four spin boxes
 * and sets the check box from XorMode; WriteBack copies them back in the same order.
 */
#include "dialogs/pages/LinePage.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QSpinBox>

#include <limits>

#include "model/PrinterLine.h"

namespace tessera {

namespace {

// The spin boxes take the whole int range, negatives included, so an extent may point left or up.
constexpr int kUnbounded = std::numeric_limits<int>::max();

}  // namespace

TLinePage::TLinePage(TfProp& dialog) : TElementPage(dialog, ppLine, "tsLine", "Line") {
  seLL = Spin(this, "seLL", -kUnbounded, kUnbounded);
  seLT = Spin(this, "seLT", -kUnbounded, kUnbounded);
  seLW = Spin(this, "seLW", -kUnbounded, kUnbounded);
  seLH = Spin(this, "seLH", -kUnbounded, kUnbounded);
  chbisXor = new QCheckBox("Black line", this);
  chbisXor->setObjectName("chbisXor");
  auto* grid = new QFormLayout(this);
  grid->addRow("Left", seLL);
  grid->addRow("Top", seLT);
  grid->addRow("Width", seLW);
  grid->addRow("Height", seLH);
  grid->addRow("", chbisXor);
}

void TLinePage::Fill(TPrinterAbstract* element) {
  auto& line = Expect<TPrinterLine>(element);
  ShowKept(seLT, line.Y);
  ShowKept(seLL, line.X);
  ShowKept(seLW, line.DX);
  ShowKept(seLH, line.DY);
  // The box shows the opposite of XorMode: checked means a black line, not XOR.
  chbisXor->setChecked(!line.XorMode);
}

void TLinePage::WriteBack(TPrinterAbstract* element) {
  auto& line = static_cast<TPrinterLine&>(*element);
  line.Y = seLT->value();
  line.X = seLL->value();
  line.DX = seLW->value();
  line.DY = seLH->value();
  line.XorMode = !chbisXor->isChecked();
}

}  // namespace tessera
