#pragma once
// TfCommSetup, "Communication Setup": the port and speed of the printer link, which
// device each port opens, and the auto-probe that searches the ports for the printer.

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cstdint>

namespace tessera {

class TfCommSetup : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kPorts = 4;

  explicit TfCommSetup(QWidget* parent = nullptr);

  // Runs the dialog modally on a port and speed; with OK they take the chosen values.
  static void Setup(int32_t& port, int32_t& speed, QWidget* parent = nullptr);

  // Selects port - 1 and the speed's item; nothing for values the lists do not hold.
  void SelectSettings(int32_t port, int32_t speed);
  // What OK does: the port first, then the speed (a missing speed raises the
  // conversion error and leaves `speed` alone), and the device paths the user changed.
  void ApplyTo(int32_t& port, int32_t& speed);
  // Stores the device paths typed for the ports (an empty path restores the default).
  void StoreDevicePaths();

  QComboBox* ComboBox1;  // port
  QComboBox* ComboBox2;  // speed
  QPushButton* btnAuto;
  QPlainTextEdit* AutoProbeResults;
  QLineEdit* eDevice[kPorts];
  QPushButton* BitBtn1;  // Cancel
  QPushButton* BitBtn2;  // OK

 public slots:
  void btnAutoClick();

 private:
  void LoadDevicePaths();
  void BrowseDevice(int index);
};

// A probe's report as shown: the printer's own name on its own line.
QString ProbeResultText(const QString& text);

}  // namespace tessera
