#pragma once
// The printer inventory of the main window: a tree with the printer, its stored templates
// and its stored graphics, the block counts of its nodes and the context menu whose items
// apply to the node chosen.

#include <QMenu>
#include <QTreeWidget>
#include <QWidget>

#include <array>
#include <cstdint>

#include "link/Inventory.h"

class QAction;

namespace tessera {

class TInventoryTree : public QWidget {
 public:
  // The context menu's items in order; each of the first four triggers the window's action.
  enum TPopupItem { piActive = 0, piPrint, piView, piDelete, piSavePcx, piCount };

  // `commands`: the actions of "Set Active form", "Print this", "View" and "Delete".
  TInventoryTree(const std::array<QAction*, 4>& commands, QWidget* parent = nullptr);

  // Replaces the stored objects by the listing; what was read before a failure is shown.
  void Show(const TPrinterInventory& inventory);
  void Clear();
  // The selected node, or null.
  QTreeWidgetItem* SelectedNode() const;
  // The blocks a node stands for: one object's, or the sum of those below a fixed node.
  int32_t BlocksOf(const QTreeWidgetItem* node) const;
  // Enables and names the context menu's items for the selected node.
  void UpdatePopup();

  QTreeWidget* TreeView1;
  QTreeWidgetItem* RootNode;
  QTreeWidgetItem* TemplatesNode;
  QTreeWidgetItem* GraphicsNode;
  QMenu* PopupMenu1;
};

}  // namespace tessera
