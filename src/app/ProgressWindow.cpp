/*
 * Builds a fixed-size 445 by 95 dialog with an 11-pixel Tahoma font, holding a status label above
 * a thin progress bar that runs from 0 to 100 without text.
 */
#include "app/ProgressWindow.h"

#include <QFont>

namespace tessera {

TformProgress::TformProgress(QWidget* parent) : QWidget(parent, Qt::Dialog) {
  setObjectName("formProgress");
  setWindowTitle("Printing ...");
  setFixedSize(445, 95);
  QFont font("Tahoma");
  font.setPixelSize(11);
  setFont(font);

  lbStatus = new QLabel(this);
  lbStatus->setObjectName("lbStatus");
  lbStatus->move(8, 24);
  lbStatus->resize(417, 16);

  progressBar = new QProgressBar(this);
  progressBar->setObjectName("progressBar");
  progressBar->setGeometry(8, 48, 417, 9);
  progressBar->setRange(0, 100);
  progressBar->setTextVisible(false);
}

}  // namespace tessera
