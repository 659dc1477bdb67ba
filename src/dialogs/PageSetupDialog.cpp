/*
 * Runs the label setup dialog over a template's TPageSettings, and loads stored defaults for new
 * templates. The constructor shows the four sizes as whole millimetres (dots / 8) and records each
 * one's unit in units_. UnitChanged converts a number when its unit list changes, and bOkClick
 * turns the shown numbers back into dots with the same units_. The variable and counter lists are
 * edited directly in the settings, and FillList renumbers each entry to its position after every
 * edit. FormShow runs once the dialog is shown and restores the stored unit choices, which go
 * through UnitChanged.
 */
#include "dialogs/PageSetupDialog.h"

#include "commands/PrinterCommands.h"

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QShowEvent>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <ctime>
#include <exception>
#include <limits>
#include <optional>

#include "commands/PrinterCommands.h"
#include "dialogs/DialogButtons.h"
#include "dialogs/DialogRules.h"
#include "dialogs/RadioGroup.h"
#include "dialogs/VariableDialog.h"
#include "link/CPrinter.h"
#include "model/PageSettings.h"
#include "platform/Host.h"
#include "platform/SettingsStore.h"
#include "qtsupport/Cp1251.h"
#include "qtsupport/PrinterJob.h"

namespace tessera {

// The single settings key that FormShow and LoadPageDefaults read and btnDefaultClick writes.
const char* const kPageSetupKey = "\\SOFTWARE\\Norvik\\Label Printer\\Page Setup";

namespace {

// Largest number before a unit is chosen: kept so that eight times it is still a 32-bit
// number of dots.
constexpr int kOpenMaximum = std::numeric_limits<int32_t>::max() / kDotsPerMm;

// Maxima per number (label length, gap, left margin, top margin) and unit (mm, points).
// The label length may reach the page's full 1,150 dots, so that no unit change clamps a
// label that the paper presets or the element positions allow.
constexpr int kMaxima[4][2] = {{143, 1150}, {143, 1150}, {48, 383}, {143, 1150}};

// The open range lets the constructor show any stored size without the spin box clamping it before
// a unit has chosen the real maximum.
QSpinBox* NumberBox(QWidget* parent, const char* name) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(name);
  box->setRange(0, kOpenMaximum);
  return box;
}

QComboBox* UnitList(QWidget* parent, const char* name) {
  auto* list = new QComboBox(parent);
  list->setObjectName(name);
  list->addItems({"mm", "points"});
  return list;
}

// Single row selection is what SelectedRow relies on: one current, selected row gives the index
// used against the settings lists.
QTreeWidget* ItemList(QWidget* parent, const char* name, const QStringList& columns,
                      int first_width) {
  auto* list = new QTreeWidget(parent);
  list->setObjectName(name);
  list->setRootIsDecorated(false);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setHeaderLabels(columns);
  list->setColumnWidth(0, first_width);
  for (int i = 1; i < columns.size(); ++i) list->setColumnWidth(i, 56);
  return list;
}

// Uses localtime_r, the POSIX reentrant form, so the result is a local copy.
std::tm LocalNow() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

int SelectedRow(const QTreeWidget* list) {
  QTreeWidgetItem* item = list->currentItem();
  // A list can have a current item that is not selected, for example after the selection is
  // cleared; that counts as no row.
  if (!item || !item->isSelected()) return -1;
  return list->indexOfTopLevelItem(item);
}

}  // namespace

TfPageSetup::TfPageSetup(TPageSettings& settings, int mode, QWidget* parent)
    : QDialog(parent), settings_(settings), mode_(mode) {
  setObjectName("fPageSetup");
  setWindowTitle("Label Setup");
  // Defaults that tests replace: editing goes through EditVariable, and the clock reads the
  // computer's local time.
  edit_variable = [this](bool is_counter, TVariable* item) {
    return EditVariable(is_counter, item, this);
  };
  now = LocalNow;

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  // Every page's tab in sight: the dialog grows to fit them instead of scrolling.
  PageControl1->setUsesScrollButtons(false);

  // Page 0: size and margins.
  TabSheet1 = new QWidget;
  TabSheet1->setObjectName("TabSheet1");
  seMX = NumberBox(TabSheet1, "seMX");
  seMY = NumberBox(TabSheet1, "seMY");
  seMargin1 = NumberBox(TabSheet1, "seMargin1");
  seMargin2 = NumberBox(TabSheet1, "seMargin2");
  cbMetrix1 = UnitList(TabSheet1, "cbMetrix1");
  cbMetrix2 = UnitList(TabSheet1, "cbMetrix2");
  cbMetrix3 = UnitList(TabSheet1, "cbMetrix3");
  cbMetrix4 = UnitList(TabSheet1, "cbMetrix4");
  auto* size_group = new QGroupBox("Page size", TabSheet1);
  auto* size_grid = new QGridLayout(size_group);
  lbYSize = new QLabel("YSize", size_group);
  lbYSize->setObjectName("lbYSize");
  lbYSize->setToolTip("Page YSize / YOffset information");
  size_grid->addWidget(lbYSize, 0, 0);
  size_grid->addWidget(seMX, 0, 1);
  size_grid->addWidget(cbMetrix1, 0, 2);
  size_grid->addWidget(new QLabel("Distance", size_group), 1, 0);
  size_grid->addWidget(seMY, 1, 1);
  size_grid->addWidget(cbMetrix2, 1, 2);
  auto* margin_group = new QGroupBox(" Page margins", TabSheet1);
  auto* margin_grid = new QGridLayout(margin_group);
  margin_grid->addWidget(new QLabel("Left", margin_group), 0, 0);
  margin_grid->addWidget(seMargin1, 0, 1);
  margin_grid->addWidget(cbMetrix3, 0, 2);
  margin_grid->addWidget(new QLabel("Top", margin_group), 1, 0);
  margin_grid->addWidget(seMargin2, 1, 1);
  margin_grid->addWidget(cbMetrix4, 1, 2);
  rgPageKind = new TRadioGroup("Paper type", {"&Labels", "&Continuous"}, 1, TabSheet1);
  rgPageKind->setObjectName("rgPageKind");
  rgPageKind->setVisible(false);
  auto* page0 = new QVBoxLayout(TabSheet1);
  page0->addWidget(size_group);
  page0->addWidget(margin_group);
  page0->addStretch();

  // Page 1: code page and darkness.
  TabSheet2 = new QWidget;
  TabSheet2->setObjectName("TabSheet2");
  rgCodePage = new TRadioGroup(
      "  CodePage ", {" IBM codepage", " BUL codepage", " RUS Russian && Latvian codepage"}, 1,
      TabSheet2);
  rgCodePage->setObjectName("rgCodePage");
  auto* brightness = new QGroupBox(" Brightness", TabSheet2);
  tbBrightness = new QSlider(Qt::Horizontal, brightness);
  tbBrightness->setObjectName("tbBrightness");
  tbBrightness->setRange(0, 9);
  tbBrightness->setTickPosition(QSlider::TicksBelow);
  tbBrightness->setTickInterval(1);
  tbBrightness->setPageStep(1);
  auto* brightness_row = new QHBoxLayout(brightness);
  brightness_row->addWidget(new QLabel("Light", brightness));
  brightness_row->addWidget(tbBrightness, 1);
  brightness_row->addWidget(new QLabel("Dark", brightness));
  auto* page1 = new QVBoxLayout(TabSheet2);
  page1->addWidget(rgCodePage);
  page1->addWidget(brightness);
  page1->addStretch();

  // Pages 2 and 3: variables and counters.
  auto list_page = [](QWidget* page, const char* caption, QTreeWidget* list, QPushButton* add,
                      QPushButton* del) {
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(del);
    buttons->addStretch();
    auto* row = new QHBoxLayout;
    row->addWidget(list, 1);
    row->addLayout(buttons);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(caption, page));
    layout->addLayout(row);
  };
  TabSheet3 = new QWidget;
  TabSheet3->setObjectName("TabSheet3");
  ListView1 = ItemList(TabSheet3, "ListView1", {"Name", "Size", "Align", "Number"}, 100);
  bAdd = new QPushButton("&Add", TabSheet3);
  bAdd->setObjectName("bAdd");
  bDel = new QPushButton("&Delete", TabSheet3);
  bDel->setObjectName("bDel");
  list_page(TabSheet3, "List of variables", ListView1, bAdd, bDel);
  TabSheet4 = new QWidget;
  TabSheet4->setObjectName("TabSheet4");
  ListView2 =
      ItemList(TabSheet4, "ListView2", {"Name", "Size", "Align", "Increment", "Number"}, 60);
  BitBtn3 = new QPushButton("&Add", TabSheet4);
  BitBtn3->setObjectName("BitBtn3");
  BitBtn4 = new QPushButton("&Delete", TabSheet4);
  BitBtn4->setObjectName("BitBtn4");
  list_page(TabSheet4, "List of counters", ListView2, BitBtn3, BitBtn4);

  // Page 4: clock.
  TabSheet5 = new QWidget;
  TabSheet5->setObjectName("TabSheet5");
  lTime = new QLabel(TabSheet5);
  lTime->setObjectName("lTime");
  Update = new QPushButton("Update", TabSheet5);
  Update->setObjectName("Update");
  auto* clock = new QGridLayout(TabSheet5);
  clock->addWidget(new QLabel("Now is :", TabSheet5), 0, 0);
  clock->addWidget(lTime, 0, 1);
  clock->addWidget(new QLabel("Press to update printer clock", TabSheet5), 1, 0);
  clock->addWidget(Update, 1, 1);
  clock->setRowStretch(2, 1);
  Timer1 = new QTimer(this);
  Timer1->setInterval(1000);

  PageControl1->addTab(TabSheet1, "Kind && Size");
  PageControl1->addTab(TabSheet2, "Codepage");
  PageControl1->addTab(TabSheet3, "Variables");
  PageControl1->addTab(TabSheet4, "Counters");
  PageControl1->addTab(TabSheet5, "Time");

  LayOutPagesWithButtons(this, PageControl1, btnDefault, bOk, bCancel);

  // Filled before the change handlers are connected: filling is not a user's change.
  seMX->setValue(std::clamp(settings_.YSize / kDotsPerMm, 0, kOpenMaximum));
  seMY->setValue(std::clamp(settings_.Distance / kDotsPerMm, 0, kOpenMaximum));
  seMargin1->setValue(std::clamp(settings_.MarginLeft / kDotsPerMm, 0, kOpenMaximum));
  seMargin2->setValue(std::clamp(settings_.MarginTop / kDotsPerMm, 0, kOpenMaximum));
  rgCodePage->SetItemIndex(settings_.CodePage);
  tbBrightness->setValue(settings_.Brightness);

  // Choosing modes leave only the list pages: psmAnyItem keeps variables and counters and opens on
  // counters, psmCounterOnly keeps counters alone. psmFull and any other value show every page.
  switch (mode_) {
    case psmAnyItem:
      PageControl1->setCurrentWidget(TabSheet4);
      for (QWidget* hidden : {TabSheet1, TabSheet2, TabSheet5})
        PageControl1->setTabVisible(PageControl1->indexOf(hidden), false);
      break;
    case psmCounterOnly:
      PageControl1->setCurrentWidget(TabSheet4);
      for (QWidget* hidden : {TabSheet1, TabSheet2, TabSheet3, TabSheet5})
        PageControl1->setTabVisible(PageControl1->indexOf(hidden), false);
      break;
    default:
      PageControl1->setCurrentWidget(TabSheet1);
      break;
  }
  // Filling also renumbers the entries, so each Number equals its row before any Add, Delete or
  // choice uses it.
  FillList(true);
  FillList(false);
  // One call now so the clock label is not empty during the first second.
  Timer1Timer();

  // Connected after the values are filled, so filling never runs UnitChanged; the lambda captures
  // i so each list converts its own number.
  for (int i = 0; i < 4; ++i)
    connect(Unit(i), &QComboBox::currentIndexChanged, this, [this, i] { UnitChanged(i); });
  // Both pages' Add, Delete and double click share a single handler, which picks the list by the
  // current tab.
  connect(bAdd, &QPushButton::clicked, this, &TfPageSetup::bAddClick);
  connect(BitBtn3, &QPushButton::clicked, this, &TfPageSetup::bAddClick);
  connect(bDel, &QPushButton::clicked, this, &TfPageSetup::bDelClick);
  connect(BitBtn4, &QPushButton::clicked, this, &TfPageSetup::bDelClick);
  connect(ListView1, &QTreeWidget::itemDoubleClicked, this, &TfPageSetup::ListView1DblClick);
  connect(ListView2, &QTreeWidget::itemDoubleClicked, this, &TfPageSetup::ListView1DblClick);
  connect(btnDefault, &QPushButton::clicked, this, &TfPageSetup::btnDefaultClick);
  connect(bOk, &QPushButton::clicked, this, &TfPageSetup::bOkClick);
  connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(Update, &QPushButton::clicked, this, &TfPageSetup::UpdateClick);
  connect(Timer1, &QTimer::timeout, this, &TfPageSetup::Timer1Timer);
  Timer1->start();
}

QSpinBox* TfPageSetup::Number(int index) const {
  // index must be 0 to 3; there is no bounds check. The order matches Unit, kMaxima and units_.
  QSpinBox* const numbers[4] = {seMX, seMY, seMargin1, seMargin2};
  return numbers[index];
}

QComboBox* TfPageSetup::Unit(int index) const {
  QComboBox* const units[4] = {cbMetrix1, cbMetrix2, cbMetrix3, cbMetrix4};
  return units[index];
}

void TfPageSetup::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, for example on restoring a minimised
  // window; only the dialog's own show restores the units.
  if (event->spontaneous()) return;
  FormShow();
  bOk->setFocus();
}

void TfPageSetup::FormShow() {
  // The dialog shows the template's own page: stored defaults are for new templates and
  // would otherwise rewrite this one on OK. Only how the page is shown comes back: the
  // page kind and the units last chosen.
  std::optional<TSettingsKey> key;
  try {
    // Opened without creating it; a missing key or a failing store leaves the controls as the
    // template filled them.
    key = TSettingsKey::Open(TSettingsRoot::User, kPageSetupKey, false);
  } catch (const std::exception&) {
    return;
  }
  if (!key) return;
  int32_t value = 0;
  // Every read writes the shared value, so each one is used right after its own read.
  auto read = [&](const char* name) { return key->ReadInteger(name, value) == TValueStatus::Ok; };
  if (read("PK")) {
    // Keeps rgPageKind's signals quiet while the stored page kind is set.
    const QSignalBlocker quiet(rgPageKind);
    rgPageKind->SetItemIndex(value);
  }
  const char* const units[4] = {"Mx1", "Mx2", "Mx3", "Mx4"};
  for (int i = 0; i < 4; ++i) {
    // A change of unit converts the template's value into it.
    if (read(units[i])) Unit(i)->setCurrentIndex(std::clamp(value, 0, 1));
  }
}

void TfPageSetup::UnitChanged(int index) {
  QSpinBox* number = Number(index);
  const int to = std::clamp(Unit(index)->currentIndex(), 0, 1);
  // The old value is read before setMaximum, which would clamp it. Example: 50 mm to points gives
  // a maximum of 1150 and the value 400; back to mm, reading after a maximum of 143 would turn 400
  // into 143 instead of 50.
  const int32_t old_value = number->value();
  number->setMaximum(kMaxima[index][to]);
  number->setValue(ConvertPageUnit(old_value, units_[index], to));
  // Updated last, because the conversion above needs the unit the number was shown in.
  units_[index] = to;
}

void TfPageSetup::rgPageKindClick() {
  lbYSize->setText("Y SIze");
  // Index 1 (Continuous) and index 0 (Labels) set preset values in whatever unit the boxes show;
  // any other index only changes the label text.
  if (rgPageKind->ItemIndex() == 1) {
    Host().ShowMessage("Turn ON SW1 by hand !");
    seMX->setValue(40);
    seMY->setValue(10);
  } else if (rgPageKind->ItemIndex() == 0) {
    Host().ShowMessage("Turn OFF SW1 by hand !");
    seMX->setValue(25);
    seMY->setValue(3);
  }
}

void TfPageSetup::btnDefaultClick() {
  try {
    // Created if missing. The sizes are stored as shown, in the unit shown, while LoadPageDefaults
    // reads them as millimetres.
    std::optional<TSettingsKey> key = TSettingsKey::Open(TSettingsRoot::User, kPageSetupKey, true);
    if (!key) return;
    key->WriteInteger("PK", rgPageKind->ItemIndex());
    key->WriteInteger("MX", seMX->value());
    key->WriteInteger("MY", seMY->value());
    key->WriteInteger("M1", seMargin1->value());
    key->WriteInteger("M2", seMargin2->value());
    key->WriteInteger("Mx1", cbMetrix1->currentIndex());
    key->WriteInteger("Mx2", cbMetrix2->currentIndex());
    key->WriteInteger("Mx3", cbMetrix3->currentIndex());
    key->WriteInteger("Mx4", cbMetrix4->currentIndex());
    key->WriteInteger("CP", rgCodePage->ItemIndex());
    key->WriteInteger("Br", tbBrightness->value());
  } catch (const std::exception& e) {
    // Any store failure is shown to the user; values written before it stay stored.
    Host().ShowError(e.what());
  }
}

bool TfPageSetup::CountersActive() const {
  // Add, Delete and double click act on the counters only when their tab is current; every other
  // page means variables.
  return PageControl1->currentWidget() == TabSheet4;
}

void TfPageSetup::FillList(bool counters) {
  QTreeWidget* list = counters ? ListView2 : ListView1;
  // The counters list is viewed through its TVariableList base, so one loop serves both lists.
  TVariableList& items =
      counters ? static_cast<TVariableList&>(settings_.Counters) : settings_.Variables;
  list->clear();
  for (int i = 0; i < items.Count(); ++i) {
    TVariable& item = items.Items(i);
    QStringList columns{FromCp1251(item.Name), QString::number(item.Length),
                        FromCp1251(std::string{item.Align, item.PadChar})};
    if (counters) columns << QString::number(static_cast<TCounter&>(item).Step);
    // The row shows the number the entry had; the entry then takes its position.
    columns << QString::number(item.Number);
    list->addTopLevelItem(new QTreeWidgetItem(columns));
    item.Number = i;
  }
}

void TfPageSetup::bAddClick() {
  const bool counters = CountersActive();
  TVariableList& items =
      counters ? static_cast<TVariableList&>(settings_.Counters) : settings_.Variables;
  // The new entry is owned here until Add takes it; a cancelled edit drops it.
  std::unique_ptr<TVariable> item = items.NewItem();
  if (edit_variable(counters, item.get()) == mrOk) {
    // The entry gets the count before it is added; FillList below renumbers every entry to its row
    // anyway.
    item->Number = items.Count();
    items.Add(std::move(item));
  }
  // Refilled even after a cancelled edit, which also keeps the Numbers equal to the rows.
  FillList(counters);
}

void TfPageSetup::bDelClick() {
  const bool counters = CountersActive();
  TVariableList& items =
      counters ? static_cast<TVariableList&>(settings_.Counters) : settings_.Variables;
  const int row = SelectedRow(counters ? ListView2 : ListView1);
  // Deleting shifts later entries up; the refill renumbers them so Number still equals the row.
  if (row >= 0 && row < items.Count()) items.Delete(row);
  FillList(counters);
}

void TfPageSetup::ListView1DblClick() {
  const bool counters = CountersActive();
  TVariableList& items =
      counters ? static_cast<TVariableList&>(settings_.Counters) : settings_.Variables;
  const int row = SelectedRow(counters ? ListView2 : ListView1);
  // The edit works on the stored entry itself and its answer is ignored, so the list is refilled
  // either way. Both lists reach this slot; the current tab decides which list is used, not the
  // list that sent the signal.
  if (row >= 0 && row < items.Count()) edit_variable(counters, &items.Items(row));
  FillList(counters);
}

void TfPageSetup::bOkClick() {
  // Millimetres are multiplied by 8 and points pass through: 50 mm becomes 400 dots.
  settings_.YSize = PageValueToDots(seMX->value(), units_[0]);
  settings_.Distance = PageValueToDots(seMY->value(), units_[1]);
  settings_.MarginLeft = PageValueToDots(seMargin1->value(), units_[2]);
  settings_.MarginTop = PageValueToDots(seMargin2->value(), units_[3]);
  // A code page that was never chosen keeps the template's own.
  if (rgCodePage->ItemIndex() >= 0) settings_.CodePage = rgCodePage->ItemIndex();
  settings_.Brightness = tbBrightness->value();
  if (mode_ == psmAnyItem || mode_ == psmCounterOnly) {
    // Any tab other than variables counts as counters, list 2.
    const bool variables = PageControl1->currentWidget() == TabSheet3;
    choice_.List = variables ? 1 : 2;
    const TVariableList& items =
        variables ? settings_.Variables : static_cast<TVariableList&>(settings_.Counters);
    const int row = SelectedRow(variables ? ListView1 : ListView2);
    // Number was set to the row by FillList, so it equals row. With no selection, List is still
    // set but Number is -1.
    choice_.Number = row >= 0 && row < items.Count() ? items.Items(row).Number : -1;
  }
  accept();
}

void TfPageSetup::Timer1Timer() {
  const std::tm t = now();
  // std::tm counts months from 0 and years from 1900. The locale's short date is followed by a
  // 24-hour time.
  const QDateTime shown(QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday),
                        QTime(t.tm_hour, t.tm_min, t.tm_sec));
  const QLocale locale;
  lTime->setText(locale.toString(shown.date(), QLocale::ShortFormat) + " " +
                 shown.time().toString("HH:mm:ss"));
}

void TfPageSetup::UpdateClick() {
  // Read once, so the command sent and the confirmation show the same second.
  const std::tm time = now();
  const TJobResult result = RunPrinterJob("Setting the printer clock", this, [this, &time] {
    // Checked: no answer or a refusal raises, and says so once.
    SetPrinterClock(printer ? *printer : CPrinter(), PrinterClockLine(time));
  });
  // Only a finished job reports success; failures and cancels have already been handled inside the
  // job.
  if (result != TJobResult::Done) return;
  char shown[32];
  std::strftime(shown, sizeof shown, "%Y-%m-%d %H:%M:%S", &time);
  Host().ShowMessage(Format("The printer clock was set to %s.", shown));
}

void ShowPageSetup(TPageSettings& settings, int mode, TPageChoice& choice, QWidget* parent) {
  // Reset first, so Cancel or closing leaves (-1, -1). The dialog writes the sizes only on OK, but
  // its list edits have already changed the settings.
  choice = TPageChoice{};
  TfPageSetup dialog(settings, mode, parent);
  if (dialog.exec() == QDialog::Accepted) choice = dialog.Choice();
}

void LoadPageDefaults(TPageSettings& settings) {
  std::optional<TSettingsKey> key;
  try {
    key = TSettingsKey::Open(TSettingsRoot::User, kPageSetupKey, false);
  } catch (const std::exception&) {
    return;  // an unreadable store is no reason not to start
  }
  if (!key) return;
  // Stored numbers are taken as millimetres and multiplied by 8. The fallbacks are already dots,
  // and a failed read clears ok.
  auto dots = [&](const char* name, int32_t fallback, bool* ok = nullptr) {
    int32_t mm = 0;
    if (key->ReadInteger(name, mm) != TValueStatus::Ok) {
      if (ok) *ok = false;
      return fallback;
    }
    return PageValueToDots(mm, puMillimetres);
  };
  // A missing MX or MY gives 400 or 24 dots.
  settings.YSize = dots("MX", 400);
  settings.Distance = dots("MY", 24);
  // The margins count as one pair: if either read fails, both become 0. The code page and
  // brightness are not loaded here.
  bool margins_ok = true;
  const int32_t left = dots("M1", 0, &margins_ok);
  const int32_t top = dots("M2", 0, &margins_ok);
  settings.MarginLeft = margins_ok ? left : 0;
  settings.MarginTop = margins_ok ? top : 0;
}

}  // namespace tessera
