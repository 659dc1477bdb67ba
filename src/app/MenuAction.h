#pragma once
// One way to make a menu command: its object name (what tests and settings find it by),
// caption, hint in the tool tip and the status bar, and shortcuts.

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QString>

namespace tessera {

inline QAction* MakeMenuAction(QObject* owner, const char* name, const QString& caption,
                               const QString& hint, const QList<QKeySequence>& shortcuts = {}) {
  auto* action = new QAction(caption, owner);
  action->setObjectName(name);
  action->setToolTip(hint);
  action->setStatusTip(hint);
  action->setShortcuts(shortcuts);
  return action;
}

}  // namespace tessera
