#pragma once
// "Enter info": edits one variable or counter of the template in place.

#include <QDialog>

class QComboBox;
class QLineEdit;
class QSpinBox;
class QWidget;
class QPushButton;

namespace tessera {

class TVariable;

// Modal results as the callers count them.
enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2 };

class TfVariable : public QDialog {
  Q_OBJECT

 public:
  // Fills the controls from the item; the increment row is shown only for counters.
  TfVariable(bool is_counter, TVariable& item, QWidget* parent = nullptr);

  // OK: refuses a name the printer's quoted command line cannot carry, else writes the
  // controls back into the item and closes with OK.
  void BitBtn1Click();

  QLineEdit* eName;
  QSpinBox* seLength;
  QComboBox* cbAlign;
  QWidget* Panel1;
  QSpinBox* seInc;
  QPushButton* BitBtn1;  // OK
  QPushButton* BitBtn2;  // Cancel

 private:
  bool is_counter_;
  TVariable& item_;
};

// Edits the item in a modal dialog; returns mrOk or mrCancel, or mrNone at once (showing
// nothing) when there is no item. Number and PadChar are never touched.
int EditVariable(bool is_counter, TVariable* item, QWidget* parent = nullptr);

}  // namespace tessera
