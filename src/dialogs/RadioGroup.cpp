/*
 * Lays radio buttons out row by row over the given number of columns and keeps their checked state
 * itself, so that no button at all may be checked. A click checks only its own button through
 * SetItemIndex and then emits Click with its position; setting the position from code emits
 * nothing.
 */
#include "dialogs/RadioGroup.h"

#include <QGridLayout>
#include <QRadioButton>

#include <algorithm>

namespace tessera {

TRadioGroup::TRadioGroup(const QString& title, const QStringList& items, int columns,
                         QWidget* parent)
    : QGroupBox(title, parent) {
  auto* grid = new QGridLayout(this);
  // At least one column, so the division and remainder below never see a zero divisor.
  columns = std::max(columns, 1);
  for (int i = 0; i < items.size(); ++i) {
    auto* button = new QRadioButton(items[i], this);
    // Checked state is managed here so that "none checked" can be shown.
    button->setAutoExclusive(false);
    // With 3 columns, item 4 lands in row 1, column 1.
    grid->addWidget(button, i / columns, i % columns);
    buttons_.push_back(button);
    connect(button, &QRadioButton::clicked, this, [this, i] {
      SetItemIndex(i);
      emit Click(i);
    });
  }
}

int TRadioGroup::ItemIndex() const {
  for (int i = 0; i < Count(); ++i)
    if (buttons_[i]->isChecked()) return i;
  return -1;
}

void TRadioGroup::SetItemIndex(int index) {
  index = std::clamp(index, -1, Count() - 1);
  for (int i = 0; i < Count(); ++i) buttons_[i]->setChecked(i == index);
}

}  // namespace tessera
