/*
 * Builds the Communication Setup dialog: port and speed lists, a device-path field with a browse
 * button for each port, and an auto-probe button whose reports fill a read-only text box. Setup
 * selects the caller's values and runs the dialog modally. On OK it stores the changed device
 * paths, then writes the chosen port and speed back. The probe stores the typed paths before it
 * starts, so it opens the devices the fields show.
 */
#include "link/widgets/CommSetupDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

#include "link/Probe.h"
#include "platform/Convert.h"
#include "platform/Errors.h"
#include "platform/Host.h"
#include "platform/SerialDevice.h"
#include "qtsupport/Cp1251.h"
#include "qtsupport/PrinterJob.h"

namespace tessera {

TfCommSetup::TfCommSetup(QWidget* parent) : QDialog(parent) {
  setObjectName("fCommSetup");
  setWindowTitle("Communication Setup");
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  resize(295, 302);

  auto* PageControl1 = new QTabWidget;
  auto* TabSheet1 = new QWidget;
  PageControl1->addTab(TabSheet1, "Port");

  auto* Label1 = new QLabel("Port");
  ComboBox1 = new QComboBox;
  ComboBox1->setObjectName("ComboBox1");
  ComboBox1->addItems({"COM1", "COM2", "COM3", "COM4"});
  Label1->setBuddy(ComboBox1);
  auto* Label2 = new QLabel("Speed");
  ComboBox2 = new QComboBox;
  ComboBox2->setObjectName("ComboBox2");
  ComboBox2->addItems({"2400", "4800", "9600", "19200"});
  Label2->setBuddy(ComboBox2);

  // Which device each port opens: a serial adapter on this system is a device path.
  auto* devices = new QGroupBox("Devices");
  auto* device_grid = new QGridLayout(devices);
  device_grid->setContentsMargins(6, 4, 6, 4);
  device_grid->setVerticalSpacing(2);
  for (int i = 0; i < kPorts; ++i) {
    eDevice[i] = new QLineEdit;
    eDevice[i]->setObjectName(QString("eDevice%1").arg(i + 1));
    // The placeholder shows the default path, so an empty field visibly means that default.
    eDevice[i]->setPlaceholderText(QString::fromStdString(DefaultSerialDevicePath(i + 1)));
    eDevice[i]->setToolTip("The device COM" + QString::number(i + 1) +
                           " opens; leave empty for the default");
    auto* browse = new QToolButton;
    browse->setText("...");
    browse->setToolTip("Choose a device file");
    // `i` is captured by value, so each button browses its own row's field.
    connect(browse, &QToolButton::clicked, this, [this, i] { BrowseDevice(i); });
    device_grid->addWidget(new QLabel(QString("COM%1").arg(i + 1)), i, 0);
    device_grid->addWidget(eDevice[i], i, 1);
    device_grid->addWidget(browse, i, 2);
  }

  btnAuto = new QPushButton("Auto Probe");
  btnAuto->setObjectName("btnAuto");
  connect(btnAuto, &QPushButton::clicked, this, &TfCommSetup::btnAutoClick);
  AutoProbeResults = new QPlainTextEdit("Auto probe results");
  AutoProbeResults->setObjectName("AutoProbeResults");
  AutoProbeResults->setReadOnly(true);

  auto* grid = new QGridLayout(TabSheet1);
  grid->addWidget(Label1, 0, 0);
  grid->addWidget(ComboBox1, 0, 1);
  grid->addWidget(Label2, 1, 0);
  grid->addWidget(ComboBox2, 1, 1);
  grid->addWidget(devices, 2, 0, 1, 2);
  grid->addWidget(btnAuto, 3, 0, 1, 2, Qt::AlignLeft);
  grid->addWidget(AutoProbeResults, 4, 0, 1, 2);
  grid->setRowStretch(4, 1);

  BitBtn2 = new QPushButton("OK");
  BitBtn2->setObjectName("BitBtn2");
  BitBtn2->setDefault(true);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::accept);
  BitBtn1 = new QPushButton("Cancel");
  BitBtn1->setObjectName("BitBtn1");
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(BitBtn2);
  buttons->addWidget(BitBtn1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(5, 5, 5, 5);
  layout->addWidget(PageControl1, 1);
  layout->addLayout(buttons);

  LoadDevicePaths();
}

void TfCommSetup::LoadDevicePaths() {
  for (int i = 0; i < kPorts; ++i) {
    try {
      // SerialDeviceOverride may raise; the catch then leaves that one field empty rather than
      // failing the whole dialog.
      eDevice[i]->setText(QString::fromStdString(SerialDeviceOverride(i + 1)));
    } catch (const std::exception&) {
      eDevice[i]->clear();  // an unreadable store shows the defaults
    }
  }
}

void TfCommSetup::BrowseDevice(int index) {
  // The file dialog opens at the typed path, or at the default shown as placeholder when nothing
  // is typed.
  const QString start =
      eDevice[index]->text().isEmpty() ? eDevice[index]->placeholderText() : eDevice[index]->text();
  const QString path =
      QFileDialog::getOpenFileName(this, "Device of COM" + QString::number(index + 1), start,
                                   QString(), nullptr, QFileDialog::DontResolveSymlinks);
  if (!path.isEmpty()) eDevice[index]->setText(path);
}

void TfCommSetup::StoreDevicePaths() {
  for (int i = 0; i < kPorts; ++i) {
    const std::string path = eDevice[i]->text().trimmed().toStdString();
    // Only paths whose trimmed text differs from the stored override are written; an error from
    // reading or writing the store passes to the caller, which shows it.
    if (path != SerialDeviceOverride(i + 1)) SetSerialDeviceOverride(i + 1, path);
  }
}

void TfCommSetup::SelectSettings(int32_t port, int32_t speed) {
  // Out-of-range values give index -1, which clears the selection: port 5 gives -1, and speed
  // 115200 is not listed, so findText also gives -1.
  ComboBox1->setCurrentIndex(port >= 1 && port <= kPorts ? port - 1 : -1);
  ComboBox2->setCurrentIndex(ComboBox2->findText(QString::number(speed)));
}

void TfCommSetup::ApplyTo(int32_t& port, int32_t& speed) {
  // With no port selected currentIndex is -1, so port becomes 0; `port` is already written when an
  // empty speed makes StrToInt raise.
  port = ComboBox1->currentIndex() + 1;
  speed = StrToInt(ComboBox2->currentText().toStdString());
}

// Example: "Device found at COM2 at 9600O\r\nNAME\r\n>" splits into "Device found at COM2 at 9600"
// and "O\r\nNAME\r\n>". "O" and ">" are dropped, giving "Device found at COM2 at 9600\nNAME".
// Texts that do not match are returned unchanged.
QString ProbeResultText(const QString& text) {
  // The printer's name follows the speed directly; it goes on a line of its own.
  static const QRegularExpression found("^(Device found at COM\\d+ at \\d+)\\s*(.*)$",
                                        QRegularExpression::DotMatchesEverythingOption);
  const QRegularExpressionMatch match = found.match(text);
  if (!match.hasMatch()) return text;
  // The answer to "O" carries the echo of the command and the prompt around the name.
  QStringList lines;
  for (QString line : match.captured(2).split(QRegularExpression("[\r\n]+"))) {
    line = line.trimmed();
    // "O" is skipped only while no line is kept yet, so a later line reading "O" stays.
    if (line.isEmpty() || line == ">" || (lines.isEmpty() && line == "O")) continue;
    lines << line;
  }
  lines.prepend(match.captured(1));
  return lines.join('\n');
}

void TfCommSetup::btnAutoClick() {
  // While the printer activity reports busy, the click does nothing and shows no message.
  if (TPrinterActivity::Instance().Busy()) return;
  // The probe opens the ports through the device mapping: let it see what was typed.
  try {
    // If the typed paths cannot be stored, the error is shown and no probe runs.
    StoreDevicePaths();
  } catch (const std::exception& e) {
    Host().ShowError(e.what());
    return;
  }
  // OK and Cancel would close the dialog under the probe; they wait for its end.
  for (QPushButton* button : {btnAuto, BitBtn1, BitBtn2}) button->setEnabled(false);
  RunPrinterJob("Probing the ports", this, [this] {
    AutoProbe([this](const std::string& text) {
      AutoProbeResults->setPlainText(ProbeResultText(FromCp1251(text)));
      // repaint draws each report at once, so every step is visible while the probe keeps running.
      AutoProbeResults->repaint();
    });
  });
  for (QPushButton* button : {btnAuto, BitBtn1, BitBtn2}) button->setEnabled(true);
}

void TfCommSetup::Setup(int32_t& port, int32_t& speed, QWidget* parent) {
  TfCommSetup dialog(parent);
  dialog.SelectSettings(port, speed);
  // Cancel leaves port, speed and the stored device paths as they were.
  if (dialog.exec() != QDialog::Accepted) return;
  try {
    dialog.StoreDevicePaths();
  } catch (const std::exception& e) {
    // A failure to store the paths is only shown; port and speed are still applied.
    Host().ShowError(e.what());
  }
  // If ApplyTo raises on an empty speed, the exception leaves Setup with `port` already changed.
  dialog.ApplyTo(port, speed);
}

}  // namespace tessera
