#pragma once
// "Label Setup": the page settings of the template (label length, gap, margins, code
// page, darkness), its variables and counters, and the printer clock. With most pages
// hidden it also lets the property dialog choose a variable or counter to insert.

#include <QDialog>

#include <cstdint>
#include <ctime>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QShowEvent;
class QSlider;
class QSpinBox;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QWidget;

namespace tessera {

class TCPrinter;
class TPageSettings;
class TRadioGroup;
class TVariable;

extern const char* const kPageSetupKey;  // "\SOFTWARE\Norvik\Label Printer\Page Setup"

enum TPageSetupMode : int {
  psmFull = 0,        // the whole page setup
  psmAnyItem = 1,     // choose a variable or a counter
  psmCounterOnly = 2  // choose a counter
};

// What a choosing mode answers: List 1 variables, 2 counters; -1 for nothing chosen.
struct TPageChoice {
  int32_t List = -1;
  int32_t Number = -1;
};

class TfPageSetup : public QDialog {
  Q_OBJECT

 public:
  // Fills the size and code-page pages from the settings (sizes in millimetres), picks
  // the pages of the mode and fills the variable and counter lists.
  TfPageSetup(TPageSettings& settings, int mode, QWidget* parent = nullptr);

  // Loads the stored defaults over the controls; runs on showing.
  void FormShow();
  // OK: writes the size and code-page pages back into the settings and, in the choosing
  // modes, sets the choice.
  void bOkClick();
  void bAddClick();
  void bDelClick();
  void ListView1DblClick();
  void btnDefaultClick();
  void UpdateClick();
  void Timer1Timer();
  // Converts the number beside unit list `index` (0-3) to the unit the list now shows.
  void UnitChanged(int index);
  // Reached when loading the defaults changes the hidden paper type.
  void rgPageKindClick();

  TPageChoice Choice() const { return choice_; }

  // Edits one variable or counter; answers mrOk when confirmed. Tests replace it.
  std::function<int(bool is_counter, TVariable* item)> edit_variable;
  // The time the clock and the clock update use; the computer's own unless replaced.
  std::function<std::tm()> now;
  // The link the clock update uses; the program-wide one when none is set.
  TCPrinter* printer = nullptr;

  QTabWidget* PageControl1;
  QWidget *TabSheet1, *TabSheet2, *TabSheet3, *TabSheet4, *TabSheet5;
  QLabel* lbYSize;
  QSpinBox *seMX, *seMY, *seMargin1, *seMargin2;
  QComboBox *cbMetrix1, *cbMetrix2, *cbMetrix3, *cbMetrix4;
  TRadioGroup* rgPageKind;
  TRadioGroup* rgCodePage;
  QSlider* tbBrightness;
  QTreeWidget* ListView1;  // variables
  QTreeWidget* ListView2;  // counters
  QPushButton *bAdd, *bDel, *BitBtn3, *BitBtn4;
  QLabel* lTime;
  QPushButton* Update;
  QTimer* Timer1;
  QPushButton *btnDefault, *bOk, *bCancel;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool CountersActive() const;
  void FillList(bool counters);
  QSpinBox* Number(int index) const;
  QComboBox* Unit(int index) const;

  TPageSettings& settings_;
  int mode_;
  TPageChoice choice_;
  int units_[4] = {0, 0, 0, 0};  // the unit each number is shown in
};

// Runs the dialog on the settings; `choice` gets (-1, -1) first and, in modes 1 and 2,
// the chosen entry on OK. Changes to the variable and counter lists stay even on Cancel.
void ShowPageSetup(TPageSettings& settings, int mode, TPageChoice& choice,
                   QWidget* parent = nullptr);

// The stored defaults for a new template, taken as millimetres whatever unit they were
// stored in. Without a stored key the settings keep their own defaults.
void LoadPageDefaults(TPageSettings& settings);

}  // namespace tessera
