/*
 * Lays a dialog out with its page tabs above a row of buttons: Set Default at the left, then OK
 * and Cancel at the right. The buttons are created here and returned through the reference
 * parameters; the caller connects them.
 */
#include "dialogs/DialogButtons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tessera {

void LayOutPagesWithButtons(QDialog* dialog, QTabWidget* pages, QPushButton*& btnDefault,
                            QPushButton*& bOk, QPushButton*& bCancel) {
  btnDefault = new QPushButton("Set Default", dialog);
  btnDefault->setObjectName("btnDefault");
  bOk = new QPushButton("OK", dialog);
  bOk->setObjectName("bOk");
  bOk->setDefault(true);
  bCancel = new QPushButton("Cancel", dialog);
  bCancel->setObjectName("bCancel");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnDefault);
  buttons->addStretch();
  buttons->addWidget(bOk);
  buttons->addWidget(bCancel);
  auto* layout = new QVBoxLayout(dialog);
  layout->addWidget(pages);
  layout->addLayout(buttons);
}

}  // namespace tessera
