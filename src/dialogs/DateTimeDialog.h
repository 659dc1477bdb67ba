#pragma once
// "Insert Date Time": composes one printer line that declares a date ("TD") or time
// ("TT") format, with a live example of it.

#include <QDialog>

#include <ctime>
#include <string>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QWidget;

namespace tessera {

class TfDataTime : public QDialog {
  Q_OBJECT

 public:
  explicit TfDataTime(QWidget* parent = nullptr);

  // Date/time switch: fills the three field lists for the chosen kind with its default
  // selections, then rebuilds.
  void rgTDClick();
  // Rebuilds Command and Example from the current choices and updates the example label.
  void ComboBox1Change();
  // OK: the three fields must differ ("None" twice counts as equal), else an error box.
  void BitBtn2Click();

  // The time the example shows; the current time unless a test fixes it.
  void SetExampleTime(const std::tm& time);

  std::string Command;  // the printer line being built
  std::string Example;  // the date/time pattern of the example

  QRadioButton* rbDate;  // rgTD "Date"
  QRadioButton* rbTime;  // rgTD "Time"
  QComboBox* ComboBox1;
  QComboBox* ComboBox2;
  QComboBox* ComboBox3;
  QComboBox* ComboBox4;  // separator, typed freely
  QLabel* lEx;
  QPushButton* BitBtn1;  // Cancel
  QPushButton* BitBtn2;  // OK

 private:
  std::tm ExampleTime() const;

  bool fixed_time_ = false;
  std::tm example_time_{};
};

// The date or time line when the user confirms with OK, else an empty text.
std::string InsertDateTime(QWidget* parent = nullptr);

}  // namespace tessera
