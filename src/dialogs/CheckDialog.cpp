/*
 * Builds the check window and fills it with the checker's findings. SetFindings keeps a copy of
 * the list and stores each row's index into that copy as item data, so Activated can hand the
 * matching finding to ShowFinding. The two check buttons and the overlap box only report through
 * the Recheck and OverlapsChanged callbacks; when a callback is unset, the control does nothing.
 * While the shared printer activity reports busy, both check buttons are disabled.
 */
#include "dialogs/CheckDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "qtsupport/Cp1251.h"
#include "qtsupport/PrinterJob.h"

namespace tessera {

TfCheckLabel::TfCheckLabel(QWidget* parent) : QDialog(parent) {
  setObjectName("fCheckLabel");
  setWindowTitle("Check label");
  resize(560, 320);

  lSummary = new QLabel(this);
  lSummary->setObjectName("lSummary");
  lSummary->setWordWrap(true);

  lvFindings = new QTreeWidget(this);
  lvFindings->setObjectName("lvFindings");
  lvFindings->setColumnCount(2);
  lvFindings->setHeaderLabels({"Line", "What would print wrong"});
  lvFindings->setRootIsDecorated(false);
  lvFindings->setWordWrap(true);
  lvFindings->setUniformRowHeights(false);
  lvFindings->setTextElideMode(Qt::ElideNone);
  lvFindings->header()->setStretchLastSection(true);
  lvFindings->setColumnWidth(0, 48);
  lvFindings->setToolTip("Double-click a finding to show its element in the drawing");
  // itemActivated fires on double-click or Enter; the column argument is not needed, since the
  // index is read from column 0.
  connect(lvFindings, &QTreeWidget::itemActivated, this,
          [this](QTreeWidgetItem* item, int) { Activated(item); });

  bRecheck = new QPushButton("Check again", this);
  bRecheck->setObjectName("bRecheck");
  connect(bRecheck, &QPushButton::clicked, this, [this] {
    // False asks for a check without listing the printer's stored graphics; the Look up button
    // below passes true.
    if (Recheck) Recheck(false);
  });
  bPrinter = new QPushButton("Look up graphics in printer", this);
  bPrinter->setObjectName("bPrinter");
  bPrinter->setToolTip("Lists the printer's stored graphics and checks every image against them");
  connect(bPrinter, &QPushButton::clicked, this, [this] {
    if (Recheck) Recheck(true);
  });
  cbOverlaps = new QCheckBox("&Warn when elements print over each other once filled", this);
  cbOverlaps->setObjectName("cbOverlaps");
  cbOverlaps->setChecked(true);
  cbOverlaps->setToolTip(
      "Variables and counters are filled at their full length; for this label only, switch "
      "it off when its elements overlap on purpose");
  // toggled also fires when the box is changed from code, which is why SetOverlaps blocks its
  // signals.
  connect(cbOverlaps, &QCheckBox::toggled, this, [this](bool on) {
    if (OverlapsChanged) OverlapsChanged(on);
  });
  bClose = new QPushButton("Close", this);
  bClose->setObjectName("bClose");
  connect(bClose, &QPushButton::clicked, this, &QDialog::close);

  // One printer command at a time: while one runs, nothing here starts another check.
  connect(&TPrinterActivity::Instance(), &TPrinterActivity::busyChanged, this, [this](bool busy) {
    // The buttons keep their state until the activity next reports a change.
    bRecheck->setEnabled(!busy);
    bPrinter->setEnabled(!busy);
  });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lSummary);
  layout->addWidget(lvFindings, 1);
  layout->addWidget(cbOverlaps);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(bRecheck);
  buttons->addWidget(bPrinter);
  buttons->addStretch(1);
  buttons->addWidget(bClose);
  layout->addLayout(buttons);
}

void TfCheckLabel::SetFindings(const std::vector<TLabelFinding>& findings, bool with_printer) {
  // The copy lets Activated look findings up by index after the caller's vector is gone.
  findings_ = findings;
  lvFindings->clear();
  for (size_t i = 0; i < findings.size(); ++i) {
    auto* item = new QTreeWidgetItem(lvFindings);
    // A line of 0 or less shows "-", so findings that belong to no line still get a row.
    item->setText(0, findings[i].Line > 0 ? QString::number(findings[i].Line) : QString("-"));
    item->setText(
        1, (findings[i].Warning ? QString("Warning: ") : QString()) + FromCp1251(findings[i].Text));
    item->setToolTip(1, item->text(1));
    // The row's position in findings_ is stored here and read back by Activated.
    item->setData(0, Qt::UserRole, static_cast<int>(i));
  }
  const QString printer = with_printer ? " Graphics were looked up in the printer."
                                       : " Graphics were not looked up in the printer.";
  // For example, three findings without the printer read: "3 finding(s). Double-click one to show
  // its element. Graphics were not looked up in the printer."
  lSummary->setText(
      findings.empty()
          ? "Nothing on this label would print wrong." + printer
          : QString("%1 finding(s). Double-click one to show its element.").arg(findings.size()) +
                printer);
  // Making the first row current lets Enter activate it at once.
  if (!findings.empty()) lvFindings->setCurrentItem(lvFindings->topLevelItem(0));
}

void TfCheckLabel::SetOverlaps(bool on) {
  // The blocker keeps toggled from calling OverlapsChanged for a value the window already holds.
  const QSignalBlocker quiet(cbOverlaps);
  cbOverlaps->setChecked(on);
}

void TfCheckLabel::Activated(QTreeWidgetItem* item) {
  if (!item || !ShowFinding) return;
  const int index = item->data(0, Qt::UserRole).toInt();
  // Rejects an index that does not point into the current findings_ copy.
  if (index < 0 || static_cast<size_t>(index) >= findings_.size()) return;
  ShowFinding(findings_[static_cast<size_t>(index)]);
}

}  // namespace tessera
