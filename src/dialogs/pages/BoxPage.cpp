/*
 * Edits a box element's four edges and line thickness: Fill shows them and WriteBack copies the
 * spin boxes back field for field.
 */
#include "dialogs/pages/BoxPage.h"

#include <QFormLayout>
#include <QSpinBox>

#include <limits>

#include "model/PrinterBox.h"

namespace tessera {

namespace {

// The edge boxes accept any int, so no coordinate is clamped; only the thickness box has a range,
// which ShowKept widens for a value already outside it.
constexpr int kUnbounded = std::numeric_limits<int>::max();

}  // namespace

TBoxPage::TBoxPage(TfProp& dialog) : TElementPage(dialog, ppBox, "tsBox", "Box") {
  seLeft = Spin(this, "seLeft", -kUnbounded, kUnbounded);
  seTop = Spin(this, "seTop", -kUnbounded, kUnbounded);
  seRight = Spin(this, "seRight", -kUnbounded, kUnbounded);
  seBottom = Spin(this, "seBottom", -kUnbounded, kUnbounded);
  seWidth = Spin(this, "seWidth", 1, 80);
  auto* grid = new QFormLayout(this);
  grid->addRow("Left", seLeft);
  grid->addRow("Top", seTop);
  grid->addRow("Right", seRight);
  grid->addRow("Bottom", seBottom);
  grid->addRow("Line thickness", seWidth);
}

void TBoxPage::Fill(TPrinterAbstract* element) {
  auto& box = Expect<TPrinterBox>(element);
  ShowKept(seWidth, box.Thickness);
  ShowKept(seTop, box.Y);
  ShowKept(seLeft, box.X);
  ShowKept(seRight, box.Right);
  ShowKept(seBottom, box.Bottom);
}

void TBoxPage::WriteBack(TPrinterAbstract* element) {
  // The cast relies on WriteBack coming after Fill, whose Expect already checked that this is a
  // box.
  auto& box = static_cast<TPrinterBox&>(*element);
  box.Thickness = seWidth->value();
  box.Y = seTop->value();
  box.X = seLeft->value();
  box.Right = seRight->value();
  box.Bottom = seBottom->value();
}

}  // namespace tessera
