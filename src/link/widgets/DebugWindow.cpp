/*
 * A free-standing monitor window whose read-only, unwrapped, monospaced log receives the printer
 * traffic through Log, decoded from Windows-1251. The view follows new lines only when the user
 * was already at the bottom. ShowOnTop raises the window above others and centres it the first
 * time only.
 */
#include "link/widgets/DebugWindow.h"

#include <QGuiApplication>
#include <QScreen>

#include <QFont>
#include <QScrollBar>
#include <QVBoxLayout>

#include "qtsupport/Cp1251.h"

namespace tessera {

TfDebug::TfDebug(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("fDebug");
  setWindowTitle("Printer monitor");
  resize(468, 397);
  QFont font("Lucida Console");
  font.setStyleHint(QFont::Monospace);
  setFont(font);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Memo1);
}

void TfDebug::Log(const std::string& text) {
  QString lines = FromCp1251(text);
  // Printer answers end their lines with CR LF or a lone CR; the log shows each as a line.
  lines.replace("\r\n", "\n");
  lines.replace('\r', '\n');
  QScrollBar* bar = Memo1->verticalScrollBar();
  // Measured before appending, so a user scrolled up to read older lines is not pulled to the end.
  const bool at_end = bar->value() == bar->maximum();
  Memo1->appendPlainText(lines);
  if (at_end) bar->setValue(bar->maximum());
}

void TfDebug::ShowOnTop(const QWidget* centre_on) {
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  // Only the first showing is placed; later ones keep wherever the user moved the window.
  if (!shown_once_) {
    shown_once_ = true;
    if (centre_on) {
      // rect().center() is in the window's own coordinates, so subtracting it puts the window's
      // centre on the target's centre.
      move(centre_on->frameGeometry().center() - rect().center());
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      move(screen->availableGeometry().center() - rect().center());
    }
  }
  show();
  raise();
}

}  // namespace tessera
