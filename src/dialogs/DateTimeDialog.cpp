/*
 * Builds the date/time dialog and keeps Command and Example in step with its controls. Choosing
 * Date or Time reloads the three field lists with that kind's default selections. Any change to a
 * field or to the separator then rebuilds the printer line and the example text through
 * ComboBox1Change. OK accepts only when the three chosen texts differ. InsertDateTime runs the
 * dialog modally and returns Command, or empty text on Cancel.
 */
#include "dialogs/DateTimeDialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "dialogs/DateTimeFields.h"
#include "platform/Host.h"
#include "qtsupport/Cp1251.h"

namespace tessera {

TfDataTime::TfDataTime(QWidget* parent) : QDialog(parent) {
  setObjectName("fDataTime");
  setWindowTitle("Insert Date Time");
  resize(354, 359);

  auto* tabs = new QTabWidget(this);
  auto* ts = new QWidget;
  ts->setObjectName("ts");
  tabs->addTab(ts, "Date && Time");

  auto* rgTD = new QGroupBox(ts);
  rgTD->setObjectName("rgTD");
  rbDate = new QRadioButton("Date", rgTD);
  rbTime = new QRadioButton("Time", rgTD);
  auto* kinds = new QButtonGroup(this);
  kinds->addButton(rbDate, 0);
  kinds->addButton(rbTime, 1);
  auto* kind_row = new QHBoxLayout(rgTD);
  kind_row->addWidget(rbDate);
  kind_row->addWidget(rbTime);

  auto* grid = new QGridLayout;
  // Pointers to the member pointers let one loop create each box and store it into its member.
  QComboBox** boxes[3] = {&ComboBox1, &ComboBox2, &ComboBox3};
  for (int i = 0; i < 3; ++i) {
    *boxes[i] = new QComboBox(ts);
    (*boxes[i])->setObjectName(QString("ComboBox%1").arg(i + 1));
    auto* label = new QLabel(QString("Field %1").arg(i + 1), ts);
    label->setBuddy(*boxes[i]);
    grid->addWidget(label, i, 0);
    grid->addWidget(*boxes[i], i, 1);
  }
  ComboBox4 = new QComboBox(ts);
  ComboBox4->setObjectName("ComboBox4");
  // Editable, so the separator may be any typed text, not only the three offered.
  ComboBox4->setEditable(true);
  ComboBox4->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  ComboBox4->addItems({"-", ".", " "});
  auto* Label6 = new QLabel("Separator", ts);
  Label6->setBuddy(ComboBox4);
  grid->addWidget(Label6, 3, 0);
  grid->addWidget(ComboBox4, 3, 1);

  auto* GroupBox1 = new QGroupBox(" Example ", ts);
  lEx = new QLabel(GroupBox1);
  lEx->setObjectName("lEx");
  (new QVBoxLayout(GroupBox1))->addWidget(lEx);

  auto* page = new QVBoxLayout(ts);
  page->addWidget(rgTD);
  page->addLayout(grid);
  page->addWidget(GroupBox1);
  page->addStretch();

  BitBtn2 = new QPushButton("OK", this);
  BitBtn2->setObjectName("BitBtn2");
  BitBtn2->setDefault(true);
  BitBtn1 = new QPushButton("Cancel", this);
  BitBtn1->setObjectName("BitBtn1");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs);
  layout->addLayout(buttons);

  // FormCreate: separator "-", kind "Date", then the switch.
  ComboBox4->setCurrentIndex(0);
  rbDate->setChecked(true);
  rgTDClick();

  // idClicked reports user clicks only; setChecked in code does not reach it.
  connect(kinds, &QButtonGroup::idClicked, this, [this] { rgTDClick(); });
  for (QComboBox* box : {ComboBox1, ComboBox2, ComboBox3})
    connect(box, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
  // currentTextChanged rebuilds the line on every typed character of the separator.
  connect(ComboBox4, &QComboBox::currentTextChanged, this, [this] { ComboBox1Change(); });
  connect(BitBtn2, &QPushButton::clicked, this, &TfDataTime::BitBtn2Click);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
}

void TfDataTime::rgTDClick() {
  const auto kind = rbTime->isChecked() ? TDateTimeKind::Time : TDateTimeKind::Date;
  QStringList items;
  for (int i = 0; i < DateTimeFieldCount(kind); ++i)
    items << QString::fromStdString(DateTimeFieldText(kind, i));
  // Date: Day, M with digits, Year 2 digit. Time: Hour, Min, Sec.
  const int defaults[2][3] = {{5, 3, 1}, {1, 2, 3}};
  QComboBox* boxes[3] = {ComboBox1, ComboBox2, ComboBox3};
  for (int i = 0; i < 3; ++i) {
    // Blocking stops clear and addItems from calling ComboBox1Change on half-filled lists; it runs
    // once after the loop.
    const QSignalBlocker quiet(boxes[i]);
    boxes[i]->clear();
    boxes[i]->addItems(items);
    boxes[i]->setCurrentIndex(defaults[static_cast<int>(kind)][i]);
  }
  ComboBox1Change();
}

void TfDataTime::ComboBox1Change() {
  const auto kind = rbTime->isChecked() ? TDateTimeKind::Time : TDateTimeKind::Date;
  // The command and example are Windows-1251 byte strings; the formatted example is converted back
  // for display.
  const std::string separator = ToCp1251(ComboBox4->currentText());
  const int i1 = ComboBox1->currentIndex(), i2 = ComboBox2->currentIndex(),
            i3 = ComboBox3->currentIndex();
  Command = DateTimeCommand(kind, i1, i2, i3, separator);
  Example = DateTimeExample(kind, i1, i2, i3, separator);
  lEx->setText(FromCp1251(FormatDateTimePattern(Example, ExampleTime())));
}

void TfDataTime::BitBtn2Click() {
  const QString t1 = ComboBox1->currentText(), t2 = ComboBox2->currentText(),
                t3 = ComboBox3->currentText();
  // Texts are compared, so two "None" selections also count as equal and block OK.
  if (t1 == t2 || t1 == t3 || t2 == t3) {
    Host().ShowError("Each field must be unique");
    return;
  }
  accept();
}

void TfDataTime::SetExampleTime(const std::tm& time) {
  // A fixed time gives a repeatable example, and the label is rebuilt at once.
  fixed_time_ = true;
  example_time_ = time;
  ComboBox1Change();
}

std::tm TfDataTime::ExampleTime() const {
  if (fixed_time_) return example_time_;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

std::string InsertDateTime(QWidget* parent) {
  TfDataTime dialog(parent);
  // Any result other than Accepted gives an empty string, so callers test for emptiness.
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.Command;
}

}  // namespace tessera
