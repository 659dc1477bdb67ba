// View > Exact barcodes: the page shows EAN-13, EAN-8 and UPC-A as the printer prints
// them instead of the preview's sketch. Off by default; remembered in the user's settings.

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <exception>
#include <optional>

#include "app/MainWindow.h"
#include "link/widgets/DebugWindow.h"
#include "platform/SettingsStore.h"

namespace tessera {

namespace {

const char* const kViewKey = "Software\\NORVIK\\Tessera\\View";
const char* const kExactBarcodesValue = "ExactBarcodes";

bool StoredExactBarcodes() {
  try {
    const std::optional<TSettingsKey> key =
        TSettingsKey::Open(TSettingsRoot::User, kViewKey, false);
    int32_t value = 0;
    return key && key->ReadInteger(kExactBarcodesValue, value) == TValueStatus::Ok && value != 0;
  } catch (const std::exception&) {
    return false;  // unreadable settings: the default view
  }
}

// The menu bar's View menu, made before the Setup menu when there is none yet.
QMenu* ViewMenu(QMenuBar* bar) {
  QAction* before = nullptr;
  for (QAction* action : bar->actions()) {
    if (!action->menu()) continue;
    if (action->menu()->objectName() == "ViewMenu") return action->menu();
    if (action->menu()->title() == "&Setup") before = action;
  }
  auto* view = new QMenu("&View", bar);
  view->setObjectName("ViewMenu");
  bar->insertMenu(before, view);
  return view;
}

}  // namespace

void TfMain::CreateViewOptions() {
  QMenu* view = ViewMenu(menuBar());
  if (!view->isEmpty()) view->addSeparator();
  QAction* exact = view->addAction("E&xact barcodes");
  exact->setObjectName("aExactBarcodes");
  exact->setCheckable(true);
  exact->setStatusTip(
      "Draw EAN-13, EAN-8 and UPC-A as the printer prints them, with parity and check digit");
  exact->setChecked(StoredExactBarcodes());
  Editor().ExactBarcodes = exact->isChecked();
  connect(exact, &QAction::toggled, this, [this](bool on) {
    Editor().ExactBarcodes = on;
    Editor().Paint();
    try {
      std::optional<TSettingsKey> key = TSettingsKey::Open(TSettingsRoot::User, kViewKey, true);
      if (key) key->WriteInteger(kExactBarcodesValue, on ? 1 : 0);
    } catch (const std::exception& error) {
      statusBar()->showMessage(QString("The view option is not remembered: ") + error.what());
    }
  });
}

}  // namespace tessera
