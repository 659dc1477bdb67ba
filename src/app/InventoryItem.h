#pragma once
// A node of the inventory tree that stands for one stored form or graphic and carries its
// listing record. The tree owns the node and the node owns the record.

#include <QTreeWidgetItem>

#include "link/PrinterFileInfo.h"

namespace tessera {

class TPrinterFileItem : public QTreeWidgetItem {
 public:
  static constexpr int kType = QTreeWidgetItem::UserType + 31;

  TPrinterFileItem(QTreeWidgetItem* parent, TPrinterFileInfo info);

  TPrinterFileInfo Info;
};

// The record of a node, or null for the fixed nodes.
const TPrinterFileInfo* FileInfoOf(const QTreeWidgetItem* node);

}  // namespace tessera
