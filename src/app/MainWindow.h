#pragma once
// TfMain, the main window: tool bars, menus and actions, the printer inventory tree, and
// the two views of the template: the page editor ("Draw") and its command text ("Edit").

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/VersionInfo.h"
#include "commands/PrinterCommands.h"
#include "editor/widgets/PageEditorWidget.h"

namespace tessera {

class TfDebug;
class TInventoryTree;
class TQtHost;

class TfMain : public QMainWindow {
  Q_OBJECT

 public:
  // Builds the window and runs its creation handler (FormCreate).
  explicit TfMain(QWidget* parent = nullptr);
  ~TfMain() override;

  // The monitor window that "Show Monitor" brings up.
  void SetMonitor(TfDebug* monitor) { monitor_ = monitor; }

  TPageEditor& Editor() { return PageEditor1->Editor(); }
  const TVersionInfo& Version() const { return version_; }

  QString StatusText(int panel) const;
  // Sets a status panel and redraws it at once (commands block the event loop).
  void SetStatusText(int panel, const QString& text);

  // Reads a template file into the editor. A file that cannot be read or does not read as
  // a template is reported and leaves the current template as it was. True when read.
  bool OpenTemplateFile(const QString& path);
  // Writes the template (header, elements, "FE") to a file. True when written.
  bool SaveTemplateFile(const QString& path);

  // The text of the "Edit" memo as template bytes, every line ended by CR LF.
  std::string MemoText() const;
  // Brings the "Draw" tab to the front without carrying the memo into the drawing.
  void ShowDrawTab();
  bool EditTabActive() const;
  // After a dialog the keys go to the page again (on the "Draw" tab).
  void FocusPage();

  // How the printer commands ask the user; empty means the program's own dialogs. Tests
  // answer through these instead of running a modal dialog.
  TCountsSource AskPrintCounts;
  TValueSource AskValue;
  std::function<QString(const QString& proposed)> AskPcxFileName;
  // Template file to open (save false) or save as (save true); empty when cancelled.
  std::function<QString(bool save, const QString& proposed)> AskTemplateFileName;

  // True when the template differs from what was last opened, saved, loaded or begun.
  bool IsModified() const;
  // Before the template is replaced or dropped: asks "Save changes?" when it was edited
  // and saves on request. False when the user cancelled (or the save failed).
  bool MaybeSave();
  // The file the template was last opened from or saved to; empty for none.
  const QString& FilePath() const { return file_path_; }
  // The caption: the program's, then the file name and a mark while modified.
  void UpdateCaption();

  // The selected node of the inventory tree, or null.
  QTreeWidgetItem* SelectedNode() const;
  // Saves the stored graphic of a node as a PCX file, the window disabled meanwhile.
  void SavePcxFromPrinter(QTreeWidgetItem* node, const QString& path);

  // Controls, named as the rest of the program knows them.
  QToolBar* ToolBar1;
  QToolBar* ToolBar2;
  QToolButton* bNone;
  QLineEdit* eTName;
  QWidget* Panel1;
  // The printer inventory (InventoryTree.h); the fields below are its parts.
  TInventoryTree* Inventory;
  QTreeWidget* TreeView1;
  QTreeWidgetItem* RootNode;
  QTreeWidgetItem* TemplatesNode;
  QTreeWidgetItem* GraphicsNode;
  QTabWidget* PageControl1;
  QWidget* tsGEditor;
  QWidget* tsEditor;
  QScrollArea* ScrollBox1;
  TPageEditorWidget* PageEditor1;
  QPlainTextEdit* mEdit;
  QLabel* StatusPanels[2];
  // Shown while a printer command runs: how far it got (when it says), and the button
  // that stops it at its next progress point.
  QProgressBar* JobProgress;
  QPushButton* bCancelJob;
  QMenu* PopupMenu1;
  QMenu* SetupMenu;
  QAction* ShowMonitor1;
  QAction* AboutItem;
  QAction* ExitItem;

  // ActionList1.
  QAction *aNewTemplate, *aLoadTempate, *aSaveTemplate, *aUploadGraphic, *aPageSetup, *aPrint,
      *aSaveToPrinter, *aLoadFromPrinter, *aLabel, *aBarcode, *aLine, *aBox, *aImage, *aClear,
      *aDel, *aGetInfo, *aDelete, *aSetupComm, *aTerminal, *aPPrint, *aActiveTemplate, *aInitVars,
      *Help, *aAdd;
  // Zoom, save in place and recent files (MainWindowView.cpp).
  QAction *aSave, *aZoomIn, *aZoomOut, *aZoomActual, *aZoomFit, *aClearRecent;
  QMenu* RecentMenu;
  QLabel *PositionPanel, *SelectionPanel, *ZoomPanel;

  // Zooms the page; the dot under `anchor` (a point of the scroll box's view) stays put.
  void SetZoom(int zoom, QPoint anchor);
  void SetZoom(int zoom);
  // The largest zoom at which the whole label fits the view, down to 25 %.
  int FitZoom() const;
  // The Edit menu (MainWindowEdit.cpp): undo, clipboard, selection, alignment.
  QMenu* EditMenu = nullptr;
  QAction *aUndo = nullptr, *aRedo, *aCut, *aCopy, *aPaste, *aDuplicate, *aSelectAll,
          *aDeleteSelection;
  QAction *aAlignLeft, *aAlignRight, *aAlignTop, *aAlignBottom, *aAlignCentresAcross,
      *aAlignCentresDown, *aDistributeAcross, *aDistributeDown;

 public slots:
  void About1Click();
  void HelpExecute();
  void ShowMonitor1Click();
  void aNewTemplateExecute();
  void aLoadTempateExecute();
  void aSaveTemplateExecute();
  void aSetupCommExecute();
  void aTerminalExecute();
  // Template and printer commands (MainWindowCommands.cpp).
  void aSaveToPrinterExecute();
  void aLoadFromPrinterExecute();
  void aPrintExecute();
  void aPPrintExecute();
  void aActiveTemplateExecute();
  void aInitVarsExecute();
  // The printer inventory.
  void aGetInfoExecute();
  void aDeleteExecute();
  void ImportPCXfromprinter1Click();
  void TreeView1Click();
  void PopupMenu1Popup();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void CreateActions();
  // The drawing tools, one action per row of the tool table (MainWindowTools.cpp).
  void CreateToolActions();
  QAction* ToolAction(TEditTool tool) const;
  QList<QAction*> DrawingToolActions() const;
  void AddDrawingToolsToMenu(QMenu* draw);
  void CreateMenus();
  void CreateToolBars();
  void CreateTree();
  void CreatePages();
  void CreateStatusBar();
  // The Edit menu and what it runs (MainWindowEdit.cpp).
  void CreateEditMenu();
  void UpdateEditActions();
  // A name typed into eTName becomes a step of its own before any other.
  void CommitNameEdit();
  void UndoRedo(bool redo);
  void CopySelection(bool cut);
  void PasteText(const std::string& lines, const std::string& step, int steps_off);
  // After the template was replaced by a step of the history, a paste or a duplicate.
  void TemplateReplaced();
  std::string last_paste_;
  int paste_count_ = 0;
  void CreateViewOptions();  // MainWindowExactBarcodes.cpp
  void FormCreate();
  void FitFirstPage();
  // The size and place the window was last closed with; false when none is stored.
  bool RestoreWindowPlace();
  void RememberWindowPlace();
  // Zoom, position readout, save in place and recent files (MainWindowView.cpp).
  void CreateView();
  void ShowPointer(QPoint dot);
  void ShowSelection();
  void aSaveExecute();
  // A file was opened or saved: it heads the recent files, its folder is remembered.
  void RememberFile(const QString& path);
  void FillRecentMenu();
  void OpenRecentFile(const QString& path);
  // Gives image elements without a picture their NAME.PCX from the template's folder or
  // a folder pictures were chosen from.
  void FindImagePreviews();

  // Tab changes carry the template from one view to the other.
  void PageControl1Changed(int index);
  void FocusChanged(QWidget* old, QWidget* now);
  void ConvertDrawToEdit();
  // Reads the memo into the drawing. A text that does not read changes neither view: the
  // error is shown with the line, the cursor goes to that line, and false is returned.
  bool ConvertEditToDraw();
  void ReportMemoError(const std::string& message, int line, const std::string& text);
  void ConnectCommands();
  // True while a printer command holds the link; the printer actions then do nothing.
  bool PrinterBusy() const;
  // While a printer command runs, everything that could start another one or change the
  // template it is sending is greyed out, and the Cancel button shows.
  void PrinterBusyChanged(bool busy);
  // Reads the printer's stored forms and graphics into the tree; raises on failure.
  void ReadInventoryIntoTree();
  // The same as a job of its own that reports nothing and keeps the command panel's text.
  void RefreshInventory();
  // The selected node's size in the first status panel; empty without one.
  void ShowSelectedBlocks();
  // The ways of asking in force: the hooks above, else the dialogs.
  TCountsSource CountsSource();
  TValueSource ValueSource();

  TVersionInfo version_;
  std::vector<QAction*> tool_actions_;  // in the order of the tool table
  QPointer<TfDebug> monitor_;
  int tab_index_ = 0;
  bool switching_tabs_ = false;
  bool leaving_pages_ = false;
  // Action states to give back when a printer command ends.
  std::map<QAction*, bool> enabled_before_job_;
  bool close_after_job_ = false;
  QPointer<QWidget> focus_before_job_;
  bool refresh_pending_ = false;
  bool fitted_ = false;
  QPointer<QDialog> help_window_;
  // The template text as last opened, saved, loaded or begun.
  std::string saved_text_;
  QString file_path_;
  // Where the file dialogs open: the folder the user last used.
  QString last_folder_;
  // The template as it stands now, from the view being shown.
  std::string CurrentTemplateText() const;
  void MarkSaved();
  QString ChooseTemplateFile(bool save);
};

// Locates the help document: beside the program first, then the current folder.
QString HelpDocumentPath();

}  // namespace tessera
