#pragma once
// TformProgress: created hidden at start-up with the other windows. No command shows it;
// progress texts of the printer commands go to the main window's status bar.

#include <QLabel>
#include <QProgressBar>
#include <QWidget>

namespace tessera {

class TformProgress : public QWidget {
  Q_OBJECT

 public:
  explicit TformProgress(QWidget* parent = nullptr);

  QLabel* lbStatus;
  QProgressBar* progressBar;
};

}  // namespace tessera
