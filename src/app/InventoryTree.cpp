/*
 * Shows a printer's stored forms and graphics as a tree and offers a context menu of commands for
 * the selected node. Show rebuilds the children of the two fixed nodes from an inventory listing.
 * Each child carries its listing record, and FileInfoOf recognises such children by their item
 * type. BlocksOf and UpdatePopup use that record to tell stored objects from the fixed nodes, to
 * add up sizes and to decide which commands apply.
 */
#include "app/InventoryTree.h"

#include <QAction>
#include <QStyle>
#include <QVBoxLayout>

#include "app/InventoryItem.h"
#include "qtsupport/Cp1251.h"

namespace tessera {

// The record is moved into the node, and only its name is shown, converted from the code page 1251
// bytes of the listing.
TPrinterFileItem::TPrinterFileItem(QTreeWidgetItem* parent, TPrinterFileInfo info)
    : QTreeWidgetItem(parent, kType), Info(std::move(info)) {
  setText(0, FromCp1251(Info.Name));
}

const TPrinterFileInfo* FileInfoOf(const QTreeWidgetItem* node) {
  // Only nodes created with kType hold a record, so the static cast is valid. The root and the two
  // fixed nodes have the default type and give null.
  if (!node || node->type() != TPrinterFileItem::kType) return nullptr;
  return &static_cast<const TPrinterFileItem*>(node)->Info;
}

namespace {

// A stored object of the given kind; the fixed nodes of the tree are none.
bool IsStored(const QTreeWidgetItem* node, uint8_t kind) {
  const TPrinterFileInfo* info = FileInfoOf(node);
  return info && info->Kind == kind;
}

// Adds up the sizes of direct children only, skipping any child without a record.
int32_t SumBelow(const QTreeWidgetItem* parent) {
  int32_t total = 0;
  for (int i = 0; i < parent->childCount(); ++i) {
    if (const TPrinterFileInfo* info = FileInfoOf(parent->child(i))) total += info->Size;
  }
  return total;
}

}  // namespace

TInventoryTree::TInventoryTree(const std::array<QAction*, 4>& commands, QWidget* parent)
    : QWidget(parent) {
  setObjectName("Panel1");
  TreeView1 = new QTreeWidget(this);
  TreeView1->setObjectName("TreeView1");
  TreeView1->setAccessibleName("Printer contents");
  TreeView1->setHeaderHidden(true);
  TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TreeView1->setRootIsDecorated(false);
  TreeView1->setAllColumnsShowFocus(true);
  TreeView1->setMouseTracking(true);  // hot tracking
  TreeView1->setItemsExpandable(true);
  TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);

  QStyle* s = style();
  RootNode = new QTreeWidgetItem(TreeView1, {"Label printer NORVIK RK31"});
  RootNode->setIcon(0, s->standardIcon(QStyle::SP_ComputerIcon));
  TemplatesNode = new QTreeWidgetItem(RootNode, {"Templates "});
  TemplatesNode->setIcon(0, s->standardIcon(QStyle::SP_FileDialogContentsView));
  GraphicsNode = new QTreeWidgetItem(RootNode, {"Graphics "});
  GraphicsNode->setIcon(0, s->standardIcon(QStyle::SP_DirIcon));
  TreeView1->expandAll();
  // Nodes added later expand by themselves.
  connect(TreeView1->model(), &QAbstractItemModel::rowsInserted, TreeView1,
          [this] { TreeView1->expandAll(); });

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  // Commands are matched to menu items by position. An item whose position has no command stays
  // unconnected.
  const char* captions[piCount] = {"Set Active form", "Print &this", "&View", "&Delete",
                                   "&Save PCX to ..."};
  for (int i = 0; i < piCount; ++i) {
    QAction* item = PopupMenu1->addAction(captions[i]);
    item->setEnabled(false);
    if (i < static_cast<int>(commands.size()) && commands[i])
      connect(item, &QAction::triggered, commands[i], &QAction::trigger);
  }
  PopupMenu1->addSeparator();
  PopupMenu1->addAction("Cancel");
  connect(TreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    // The request position is in viewport coordinates, so it is mapped from the viewport to place
    // the menu under the cursor.
    PopupMenu1->popup(TreeView1->viewport()->mapToGlobal(pos));
  });
  connect(PopupMenu1, &QMenu::aboutToShow, this, &TInventoryTree::UpdatePopup);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(TreeView1);
  setMinimumWidth(60);
}

void TInventoryTree::Clear() {
  // takeChildren detaches the stored-object nodes and qDeleteAll frees them, while the fixed nodes
  // themselves stay.
  for (QTreeWidgetItem* fixed : {TemplatesNode, GraphicsNode}) qDeleteAll(fixed->takeChildren());
}

void TInventoryTree::Show(const TPrinterInventory& inventory) {
  // Clearing first keeps a repeated Show from duplicating nodes. Each new node is owned by the
  // fixed node it is given.
  Clear();
  for (const TPrinterFileInfo& info : inventory.Graphics) new TPrinterFileItem(GraphicsNode, info);
  for (const TPrinterFileInfo& info : inventory.Forms) new TPrinterFileItem(TemplatesNode, info);
}

QTreeWidgetItem* TInventoryTree::SelectedNode() const {
  const QList<QTreeWidgetItem*> selected = TreeView1->selectedItems();
  return selected.isEmpty() ? nullptr : selected.front();
}

int32_t TInventoryTree::BlocksOf(const QTreeWidgetItem* node) const {
  if (!node) return 0;
  // Fixed nodes are known by their caption, as the listing's own names could not be.
  const QString text = node->text(0);
  // Say the forms have sizes 3 and 5 and one graphic has size 2. The root gives 3+5+2 = 10,
  // Templates gives 8 and Graphics gives 2.
  if (text == RootNode->text(0)) return SumBelow(TemplatesNode) + SumBelow(GraphicsNode);
  if (text == TemplatesNode->text(0)) return SumBelow(TemplatesNode);
  if (text == GraphicsNode->text(0)) return SumBelow(GraphicsNode);
  if (const TPrinterFileInfo* info = FileInfoOf(node)) return info->Size;
  return 0;
}

void TInventoryTree::UpdatePopup() {
  const QList<QAction*> items = PopupMenu1->actions();
  // A menu with fewer actions than expected is left as it is rather than indexed out of range.
  if (items.size() < piCount) return;
  // Every item is disabled first, so nothing enabled for an earlier selection carries over.
  for (int i = 0; i < piCount; ++i) items[i]->setEnabled(false);
  QTreeWidgetItem* node = SelectedNode();
  // Commands apply to one stored object, named as it is; the fixed nodes have none.
  if (IsStored(node, TPrinterFileInfo::kForm)) {
    items[piDelete]->setText(QString("&Delete template %1 from Printer").arg(node->text(0)));
    for (int i : {piActive, piPrint, piView, piDelete}) items[i]->setEnabled(true);
  } else if (IsStored(node, TPrinterFileInfo::kGraphic)) {
    items[piDelete]->setText(QString("&Delete graphic %1 from Printer").arg(node->text(0)));
    for (int i : {piDelete, piSavePcx}) items[i]->setEnabled(true);
  } else {
    // Restores the plain caption that an earlier stored-object selection may have replaced.
    items[piDelete]->setText("&Delete");
  }
}

}  // namespace tessera
