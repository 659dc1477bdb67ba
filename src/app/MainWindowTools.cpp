// The drawing tools of the main window: one checkable action per row of the tool table,
// shown on the tool bar and in the "Draw" menu, so a new tool needs no change here.

#include "app/MainWindow.h"

#include <QActionGroup>
#include <QKeySequence>

#include "editor/EditTools.h"
#include "editor/widgets/ToolCursors.h"
#include "link/widgets/DebugWindow.h"

namespace tessera {

void TfMain::CreateToolActions() {
  // One group of toggle buttons: pressing one releases the others.
  auto* group = new QActionGroup(this);
  group->setExclusive(true);
  for (const TEditToolInfo& info : EditTools()) {
    auto* action = new QAction(info.Caption, this);
    action->setObjectName(info.Action);
    action->setToolTip(info.Hint);
    action->setStatusTip(info.Hint);
    if (*info.Shortcut) action->setShortcut(QKeySequence(info.Shortcut));
    action->setCheckable(true);
    // Each button shows its tool's cursor picture.
    action->setIcon(ToolIcon(info.Cursor, info.Letter));
    group->addAction(action);
    // Shortcuts work wherever the focus is.
    addAction(action);
    const TEditTool tool = info.Tool;
    connect(action, &QAction::triggered, this, [this, tool] { Editor().SetTool(tool); });
    tool_actions_.push_back(action);
  }
  aClear = ToolAction(etNone);
  aLabel = ToolAction(etText);
  aBarcode = ToolAction(etBarcode);
  aLine = ToolAction(etLine);
  aBox = ToolAction(etBox);
  aImage = ToolAction(etImage);
  aClear->setChecked(true);
}

QAction* TfMain::ToolAction(TEditTool tool) const {
  const auto tools = EditTools();
  for (size_t i = 0; i < tools.size(); ++i)
    if (tools[i].Tool == tool) return tool_actions_[i];
  return nullptr;
}

QList<QAction*> TfMain::DrawingToolActions() const {
  QList<QAction*> actions;
  const auto tools = EditTools();
  for (size_t i = 0; i < tools.size(); ++i)
    if (tools[i].Tool != etNone) actions << tool_actions_[i];
  return actions;
}

void TfMain::AddDrawingToolsToMenu(QMenu* draw) {
  const auto tools = EditTools();
  for (size_t i = 0; i < tools.size(); ++i) {
    const TEditToolInfo& info = tools[i];
    QAction* action = tool_actions_[i];
    if (info.Tool == etNone) continue;
    if (!info.MenuItem) {
      draw->addAction(action);
      continue;
    }
    // An item of its own carries a shortcut besides the action's.
    QAction* item = draw->addAction(action->icon(), action->text());
    item->setObjectName(info.MenuItem);
    item->setShortcut(QKeySequence(info.MenuShortcut));
    item->setStatusTip(action->statusTip());
    connect(item, &QAction::triggered, action, &QAction::trigger);
  }
}

}  // namespace tessera
