#pragma once
// "Check label": the checker's findings, one row each with its line. Activating a row
// (double-click or Enter) shows that element in the drawing. The window stays open beside
// the drawing, so the user can mend a finding and check again.

#include <QDialog>
#include <functional>
#include <vector>

#include "commands/LabelCheck.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tessera {

class TfCheckLabel : public QDialog {
  Q_OBJECT
 public:
  explicit TfCheckLabel(QWidget* parent = nullptr);

  // Fills the list; `with_printer` says whether the printer's graphics were looked up.
  void SetFindings(const std::vector<TLabelFinding>& findings, bool with_printer);
  const std::vector<TLabelFinding>& Findings() const { return findings_; }

  // Runs the check again, the printer's graphics included when asked; set by the window.
  std::function<void(bool with_printer)> Recheck;
  // Shows the finding's element in the drawing; set by the window.
  std::function<void(const TLabelFinding& finding)> ShowFinding;
  // The user switched the overlap warnings of this label on or off; set by the window,
  // which remembers the choice for the label and checks again.
  std::function<void(bool on)> OverlapsChanged;
  // Shows the label's choice without reporting it as a change.
  void SetOverlaps(bool on);

  QLabel* lSummary;
  QTreeWidget* lvFindings;
  QPushButton* bRecheck;
  QPushButton* bPrinter;
  QPushButton* bClose;
  QCheckBox* cbOverlaps;

 private:
  void Activated(QTreeWidgetItem* item);
  std::vector<TLabelFinding> findings_;
};

}  // namespace tessera
