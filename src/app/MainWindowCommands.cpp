// The main window's commands on the template as a whole and on the printer, and the
// printer inventory in the tree. The command sequences themselves live in the core
// (commands/); this file asks the user, shows the results and keeps the tree.

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <QCoreApplication>

#include <algorithm>
#include <exception>

#include "app/InventoryItem.h"
#include "app/InventoryTree.h"
#include "app/MainWindow.h"
#include "app/QtHost.h"
#include "commands/PrinterCommands.h"
#include "commands/TemplateText.h"
#include "dialogs/BatchPrintDialog.h"
#include "dialogs/PrintDialog.h"
#include "dialogs/ValueDialog.h"
#include "link/CPrinter.h"
#include "link/GraphicTransfer.h"
#include "link/Inventory.h"
#include "link/widgets/DebugWindow.h"
#include "model/PageSettings.h"
#include "platform/Host.h"
#include "qtsupport/Cp1251.h"
#include "qtsupport/PrinterJob.h"

namespace tessera {

namespace {

// Gives the node's first-column text as CP1251 bytes, the form in which the commands below send
// names to the printer and put them in messages.
std::string NodeText(const QTreeWidgetItem* node) {
  return ToCp1251(node->text(0));
}

// A stored object of the given kind; the fixed nodes of the tree are none.
bool IsStored(const QTreeWidgetItem* node, uint8_t kind) {
  // False when the node carries no file information or holds another kind; the tree's fixed nodes
  // carry none.
  const TPrinterFileInfo* info = FileInfoOf(node);
  return info && info->Kind == kind;
}

// Watches the commands sent while it lives (QtHost.h).
class TCommandWatchScope {
 public:
  // The watch is installed only when the host is a TQtHost; under any other host the scope does
  // nothing and the commands go unwatched.
  explicit TCommandWatchScope(TQtHost::TCommandWatch watch)
      : host_(dynamic_cast<TQtHost*>(&Host())) {
    if (host_) host_->SetCommandWatch(std::move(watch));
  }
  ~TCommandWatchScope() { Clear(); }
  TCommandWatchScope(const TCommandWatchScope&) = delete;
  TCommandWatchScope& operator=(const TCommandWatchScope&) = delete;
  // Hands the host an empty watch and forgets it, so a later call, including the destructor's,
  // does nothing more.
  void Clear() {
    if (host_) host_->SetCommandWatch({});
    host_ = nullptr;
  }

 private:
  TQtHost* host_;
};

}  // namespace

void TfMain::ConnectCommands() {
  connect(aSaveToPrinter, &QAction::triggered, this, &TfMain::aSaveToPrinterExecute);
  connect(aLoadFromPrinter, &QAction::triggered, this, &TfMain::aLoadFromPrinterExecute);
  connect(aPrint, &QAction::triggered, this, &TfMain::aPrintExecute);
  connect(aPPrint, &QAction::triggered, this, &TfMain::aPPrintExecute);
  connect(aActiveTemplate, &QAction::triggered, this, &TfMain::aActiveTemplateExecute);
  connect(aInitVars, &QAction::triggered, this, &TfMain::aInitVarsExecute);
  connect(aGetInfo, &QAction::triggered, this, &TfMain::aGetInfoExecute);
  connect(aDelete, &QAction::triggered, this, &TfMain::aDeleteExecute);
  // The clicked item and column are dropped: TreeView1Click reads the selection through the
  // inventory instead.
  connect(TreeView1, &QTreeWidget::itemClicked, this, [this] { TreeView1Click(); });
  const QList<QAction*> items = PopupMenu1->actions();
  // The size check keeps the piSavePcx index inside the menu's list; without enough items the
  // popup entries get no names and no handler.
  if (items.size() > TInventoryTree::piSavePcx) {
    items[TInventoryTree::piDelete]->setObjectName("Delete1");
    items[TInventoryTree::piSavePcx]->setObjectName("ImportPCXfromprinter1");
    connect(items[TInventoryTree::piSavePcx], &QAction::triggered, this,
            &TfMain::ImportPCXfromprinter1Click);
  }
}

QTreeWidgetItem* TfMain::SelectedNode() const {
  return Inventory->SelectedNode();
}

// ---------------------------------------------------------------------------------------
// Template commands.

void TfMain::aSaveToPrinterExecute() {
  if (PrinterBusy()) return;
  // Text typed in "Edit" is the template the user sees: carry it over first.
  if (EditTabActive() && !ConvertEditToDraw()) return;
  const std::string name = ToCp1251(eTName->text());
  // The template's line count is the range of the progress bar; it is taken after the "Edit" text
  // was carried over, so it counts what will be sent.
  const int lines = static_cast<int>(SplitTemplateLines(TemplateText(Editor().Template)).size());
  // A long form takes half a minute at 9600 baud: between two lines the window repaints,
  // shows how far the store got and takes Cancel or Escape.
  bool old_deleted = false, in_form = false;
  int sent = 0;
  TCommandWatchScope watch([&](const std::string& command) {
    QCoreApplication::processEvents();
    if (TPrinterActivity::Instance().CancelRequested()) throw ECancelled("Cancelled by the user.");
    const std::string line = TrimControls(command);
    old_deleted = old_deleted || line.rfind("FK", 0) == 0;
    in_form = in_form || line.rfind("FS", 0) == 0;
    if (!in_form) return;
    ++sent;
    JobProgress->setRange(0, lines);
    JobProgress->setValue(std::min(sent, lines));
    SetStatusText(kCommandPanel,
                  QString("Saving to printer ... line %1 of %2").arg(sent).arg(lines));
  });
  const TJobResult result = RunPrinterJob("Saving to printer", this, [this, &name] {
    const int refused = StoreTemplate(CPrinter(), Editor().Template, name);
    // The status is set before the throw so the panel tells of the failure while the job reports
    // the error text.
    if (refused > 0) {
      Host().SetStatus(kCommandPanel, "Saving to printer failed.");
      throw ETessera(
          Format("The printer refused %d line(s) of the template, so the form stored "
                 "in it is incomplete. Correct the lines shown and store it again.",
                 refused));
    }
  });
  // The watch goes before the clean-up commands below; otherwise they would be counted and, with
  // the cancel still requested, would throw again.
  watch.Clear();
  if (result == TJobResult::Cancelled) {
    if (in_form) {
      // The printer is still taking the form's lines: end the form so that it leaves that
      // state, then drop the incomplete copy rather than leave it to be printed.
      TPrinterJob job("Ending the cancelled store", this);
      if (job.Claimed()) {
        try {
          // Printer errors are not shown during this clean-up; a failure is only logged.
          TShowErrorsScope quiet(CPrinter(), false);
          CPrinter().SendCommand("FE");
          CPrinter().SendCommand(Format("FK\"%s\"", name.c_str()));
        } catch (const std::exception& e) {
          Host().Log(std::string("Ending the cancelled store failed: ") + e.what());
        }
      }
    }
    // Which message is shown depends on whether the "FK" delete had already gone out before the
    // cancel.
    if (old_deleted) {
      SetStatusText(kCommandPanel, "Saving to printer cancelled.");
      Host().ShowMessage(
          Format("Storing \"%s\" was cancelled after %d of %d lines. The printer's old copy "
                 "of the form had already been deleted, so the printer now holds no form "
                 "\"%s\".\r\nStore the template again to put it back.",
                 name.c_str(), sent, lines, name.c_str()));
    } else {
      SetStatusText(kCommandPanel, "Saving to printer cancelled; the printer was not changed.");
    }
    // A cancelled store can still have changed what the printer holds, so the tree is read again.
    RefreshInventory();
    return;
  }
  if (result == TJobResult::Done) {
    RefreshInventory();
    SetStatusText(kCommandPanel, "Saved to printer.");
  }
}

void TfMain::RefreshInventory() {
  // After a store, upload or delete the tree shows what the printer now holds. A failure
  // here leaves what was read in the tree; the command itself already reported.
  TPrinterJob job("Reading the printer info", this);
  if (!job.Claimed()) {
    refresh_pending_ = true;  // once the job holding the link ends
    return;
  }
  // The command panel's text is kept across the read, so the message of the command that asked for
  // the refresh stays visible.
  const QString status = StatusText(kCommandPanel);
  try {
    ReadInventoryIntoTree();
  } catch (const std::exception& e) {
    Host().Log(std::string("Printer info failed: ") + e.what());
  }
  SetStatusText(kCommandPanel, status);
}

void TfMain::aLoadFromPrinterExecute() {
  if (PrinterBusy()) return;
  QTreeWidgetItem* node = SelectedNode();
  if (!IsStored(node, TPrinterFileInfo::kForm)) {
    SetStatusText(1, "Select a template stored in the printer first (Get Printer Info, F5).");
    return;
  }
  if (!MaybeSave()) return;
  // The snapshot is taken before the job, and the step is recorded whatever the result, so any
  // change the load made before it failed or was cancelled can be undone.
  TUndoHistory::TSnapshot before = Editor().Snapshot();
  const TJobResult result = RunPrinterJob("Loading the form", this, [this, node] {
    const std::string name = LoadStoredForm(CPrinter(), Editor().Template, NodeText(node));
    Editor().Paint();
    ShowDrawTab();
    eTName->setText(FromCp1251(name));
  });
  Editor().RecordStep("Load Form", std::move(before));
  // Only a completed load clears the file path, finds previews and marks the template as
  // unmodified.
  if (result != TJobResult::Done) return;
  file_path_.clear();  // the form came from the printer, not from a file
  FindImagePreviews();
  Editor().Paint();
  MarkSaved();
}

void TfMain::aPrintExecute() {
  if (PrinterBusy()) return;
  RunPrinterJob("Printing", this, [this] {
    std::vector<std::string> memo;
    // On the "Edit" tab the memo's lines are handed over, so the label printed is the text as
    // typed, without carrying it into the drawing.
    if (EditTabActive()) memo = SplitTemplateLines(MemoText());
    if (PrintTemplate(CPrinter(), Editor().Template, EditTabActive() ? &memo : nullptr,
                      CountsSource(), ValueSource()) == TPrintOutcome::Refused)
      throw ETessera("The printer refused to print the label. Check the printer and the template.");
  });
}

void TfMain::aPPrintExecute() {
  if (PrinterBusy()) return;
  QTreeWidgetItem* node = SelectedNode();
  if (!IsStored(node, TPrinterFileInfo::kForm)) {
    SetStatusText(1, "Select a template stored in the printer first (Get Printer Info, F5).");
    return;
  }
  RunPrinterJob("Printing", this, [this, node] {
    if (PrintStoredForm(CPrinter(), NodeText(node), CountsSource(), ValueSource()) ==
        TPrintOutcome::Refused)
      throw ETessera(
          Format("The printer did not print the form \"%s\". Get Printer Info (F5) "
                 "shows the forms it holds.",
                 NodeText(node).c_str()));
  });
}

void TfMain::aActiveTemplateExecute() {
  if (PrinterBusy()) return;
  QTreeWidgetItem* node = SelectedNode();
  if (!IsStored(node, TPrinterFileInfo::kForm)) {
    SetStatusText(1, "Select a template stored in the printer first (Get Printer Info, F5).");
    return;
  }
  RunPrinterJob("Setting the active form", this, [node] {
    if (!SetActiveForm(CPrinter(), NodeText(node)))
      throw ETessera(
          Format("The printer did not make \"%s\" the active form.", NodeText(node).c_str()));
    Host().SetStatus(kCommandPanel, Format("Active form: %s", NodeText(node).c_str()));
  });
}

void TfMain::aInitVarsExecute() {
  if (PrinterBusy()) return;
  RunPrinterJob("Initializing variables", this,
                [this] { AnswerVariablePrompts(CPrinter(), ValueSource()); });
}

TCountsSource TfMain::CountsSource() {
  // A hook set by the caller (such as a test) wins over the dialogs.
  if (AskPrintCounts) return AskPrintCounts;
  return [this]() -> std::optional<TPrintCounts> {
    TPrintRequest request;
    bool data_file = false;
    ShowPrintDialog(request, this, &data_file);
    // Choosing a data file starts a batch print; it is queued so that it opens only after this job
    // has released the printer.
    if (data_file) {
      // Opened once this print has ended, so that the batch claims the printer itself.
      const TPrintCounts counts{request.Copies, request.Duplicates};
      QMetaObject::invokeMethod(
          this, [this, counts] { ShowBatchPrintDialog(Editor().Template, counts, this); },
          Qt::QueuedConnection);
    }
    if (!request.Confirmed) return std::nullopt;
    return TPrintCounts{request.Copies, request.Duplicates};
  };
}

TValueSource TfMain::ValueSource() {
  // Either the hook or the value dialog asks; the wrapper below adds the same give-up handling to
  // both.
  TValueSource ask = AskValue;
  if (!ask) {
    ask = [this](const std::string& prompt) -> std::optional<std::string> {
      std::string value;
      if (!AskVariableValue(prompt, value, this)) return std::nullopt;
      return value;
    };
  }
  return [ask](const std::string& prompt) {
    std::optional<std::string> value = ask(prompt);
    // The command ends the printer's questions itself; that is no fault to report.
    if (!value) TPrinterActivity::Instance().UserGaveUp();
    return value;
  };
}

// ---------------------------------------------------------------------------------------
// The printer inventory.

void TfMain::aGetInfoExecute() {
  if (PrinterBusy()) return;
  RunPrinterJob("Reading the printer info", this, [this] { ReadInventoryIntoTree(); });
}

void TfMain::ReadInventoryIntoTree() {
  // The tree is emptied first; whatever the read returns, even after a failure, is shown in it.
  Inventory->Clear();
  TPrinterInventory inventory;
  try {
    inventory = ReadPrinterInventory(CPrinter());
  } catch (const std::exception& e) {
    // A throw from the read is turned into a failure of the inventory, so Show still runs and the
    // error follows below.
    inventory.Failure = e.what();  // no printer link at all
  }
  // What was read before a failure stays in the tree.
  Inventory->Show(inventory);
  ShowSelectedBlocks();
  if (!inventory.Ok) {
    Host().Log("Printer info failed: " + inventory.Failure);
    // A failure caused by Cancel is raised as a cancellation; any other is reported as the printer
    // not being found.
    if (TPrinterActivity::Instance().CancelRequested()) throw ECancelled(inventory.Failure);
    throw ETessera(kPrinterNotFound);
  }
  if (!inventory.FreeSpace.empty()) {
    Host().SetStatus(kCommandPanel, Format("Free space %s blocks", inventory.FreeSpace.c_str()));
  }
}

void TfMain::TreeView1Click() {
  ShowSelectedBlocks();
}

void TfMain::ShowSelectedBlocks() {
  QTreeWidgetItem* node = SelectedNode();
  if (!node) {
    SetStatusText(0, {});  // a size shown before may belong to an object now gone
    return;
  }
  SetStatusText(
      0, FromCp1251(Format("%s: %d block(s)", NodeText(node).c_str(), Inventory->BlocksOf(node))));
}

void TfMain::PopupMenu1Popup() {
  Inventory->UpdatePopup();
}

void TfMain::aDeleteExecute() {
  if (PrinterBusy()) return;
  QTreeWidgetItem* node = SelectedNode();
  const TPrinterFileInfo* info = FileInfoOf(node);
  // Only stored objects that hang under another node are deleted; a node without file information
  // or at the top level does nothing.
  if (!info || !node->parent()) return;
  const char* what = info->Kind == TPrinterFileInfo::kGraphic ? "graphic" : "template";
  const std::string question = Format("Delete this %s (%s) ?", what, NodeText(node).c_str());
  if (Host().Confirm(question) != TConfirmResult::Yes) return;
  // Kind and name are copied now because the job clears and refills the tree, after which node and
  // info may no longer exist.
  const uint8_t kind = info->Kind;
  const std::string name = NodeText(node);
  RunPrinterJob("Deleting", this, [this, kind, &name] {
    const bool deleted = DeleteStoredObject(CPrinter(), kind, name);
    // The tree is read even when the printer refused, so it shows what is really stored before the
    // error is raised.
    ReadInventoryIntoTree();
    if (!deleted) throw ETessera(Format("The printer did not delete \"%s\".", name.c_str()));
  });
}

void TfMain::ImportPCXfromprinter1Click() {
  if (PrinterBusy()) return;
  QTreeWidgetItem* node = SelectedNode();
  if (!IsStored(node, TPrinterFileInfo::kGraphic)) {
    SetStatusText(1, "Select a graphic stored in the printer first (Get Printer Info, F5).");
    return;
  }
  // For example, a graphic node "LOGO" proposes "LOGO.PCX" in the folder used last, or the current
  // folder when none was used.
  const QString proposed = node->text(0) + ".PCX";
  QString path;
  if (AskPcxFileName) {
    path = AskPcxFileName(proposed);
  } else {
    const QString folder = last_folder_.isEmpty() ? QDir::currentPath() : last_folder_;
    QFileDialog dialog(this, "Import PCX file from printer", QDir(folder).filePath(proposed),
                       "PCX files (*.PCX)");
    dialog.setObjectName("SavePcxDialog");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
      path = dialog.selectedFiles().front();
    }
  }
  if (path.isEmpty()) return;
  // The folder chosen becomes where the next file dialog opens.
  last_folder_ = QFileInfo(path).absolutePath();
  SavePcxFromPrinter(node, path);
}

void TfMain::SavePcxFromPrinter(QTreeWidgetItem* node, const QString& path) {
  // Checked again here, since this method is public and can be called without going through the
  // menu handler.
  if (PrinterBusy()) return;
  const std::string name = NodeText(node);
  RunPrinterJob("Saving the PCX file", this, [&name, &path] {
    SaveGraphic(CPrinter(), name, QFile::encodeName(path).toStdString(), kCommandPanel);
  });
}

// Busy state comes from the one TPrinterActivity instance, so any running printer job blocks every
// command here.
bool TfMain::PrinterBusy() const {
  return TPrinterActivity::Instance().Busy();
}

}  // namespace tessera
