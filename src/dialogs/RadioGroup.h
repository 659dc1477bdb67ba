#pragma once
// A titled group of radio buttons known by the position of the checked one, which may be
// none (-1). Setting a position clamps it into the list, as the dialogs' stored defaults
// expect; only the user's clicks are reported.

#include <QGroupBox>
#include <QStringList>

#include <vector>

class QRadioButton;

namespace tessera {

class TRadioGroup : public QGroupBox {
  Q_OBJECT

 public:
  TRadioGroup(const QString& title, const QStringList& items, int columns,
              QWidget* parent = nullptr);

  int ItemIndex() const;
  // Below -1 gives -1 (none checked), past the end gives the last entry.
  void SetItemIndex(int index);
  int Count() const { return static_cast<int>(buttons_.size()); }
  QRadioButton* Button(int index) const { return buttons_.at(index); }

 signals:
  void Click(int index);

 private:
  std::vector<QRadioButton*> buttons_;
};

}  // namespace tessera
