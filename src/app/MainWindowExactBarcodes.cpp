// View > Exact view: the page shows the label as the printer prints it (its own renderer,
// fields filled with sample values, real symbols, reversed text reversed) instead of the
// preview's sketch. Off by default; remembered in the user's settings.

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <exception>
#include <optional>

#include "app/MainWindow.h"
#include "link/widgets/DebugWindow.h"
#include "platform/SettingsStore.h"
#include "qtsupport/Cp1251.h"

namespace tessera {

namespace {

const char* const kViewKey = "Software\\NORVIK\\Tessera\\View";
const char* const kExactViewValue = "ExactView";
// The earlier option, which showed exact barcodes only: whoever had it on gets the exact view.
const char* const kExactBarcodesValue = "ExactBarcodes";

bool StoredExactView() {
  try {
    const std::optional<TSettingsKey> key =
        TSettingsKey::Open(TSettingsRoot::User, kViewKey, false);
    int32_t value = 0;
    if (!key) return false;
    if (key->ReadInteger(kExactViewValue, value) == TValueStatus::Ok) return value != 0;
    return key->ReadInteger(kExactBarcodesValue, value) == TValueStatus::Ok && value != 0;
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
  QAction* exact = view->addAction("E&xact view");
  exact->setObjectName("aExactView");
  exact->setCheckable(true);
  exact->setStatusTip(
      "Draw the label as the printer prints it: sample values in the fields, real barcodes, "
      "reversed text white on black");
  exact->setChecked(StoredExactView());
  Editor().ExactView = exact->isChecked();
  connect(exact, &QAction::toggled, this, [this](bool on) {
    Editor().ExactView = on;
    Editor().Paint();
    if (on && !Editor().ExactViewProblem.empty()) {
      statusBar()->showMessage(
          FromCp1251("The printer would refuse this label, so the page shows the preview: " +
                     Editor().ExactViewProblem));
    }
    try {
      std::optional<TSettingsKey> key = TSettingsKey::Open(TSettingsRoot::User, kViewKey, true);
      if (key) key->WriteInteger(kExactViewValue, on ? 1 : 0);
    } catch (const std::exception& error) {
      statusBar()->showMessage(QString("The view option is not remembered: ") + error.what());
    }
  });
}

}  // namespace tessera
