#include "app/MainWindow.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <limits>

#include "app/InventoryTree.h"
#include "app/MainWindowCheck.h"
#include "app/QtHost.h"
#include "commands/TemplateText.h"
#include "dialogs/PageSetupDialog.h"
#include "dialogs/PropertyDialog.h"
#include "dialogs/pages/ImagePage.h"
#include "editor/widgets/ToolCursors.h"
#include "image/Pcx.h"
#include "link/CPrinter.h"
#include "link/widgets/CommSetupDialog.h"
#include "link/widgets/DebugWindow.h"
#include "link/widgets/TerminalWindow.h"
#include "model/PageSettings.h"
#include "model/PrinterImage.h"
#include "model/Template.h"
#include "platform/Errors.h"
#include "platform/Host.h"
#include "platform/ProgramPath.h"
#include "platform/SettingsStore.h"
#include "platform/Stream.h"
#include "qtsupport/Cp1251.h"
#include "qtsupport/PrinterJob.h"

namespace tessera {

namespace {

constexpr int kDrawTab = 0;
constexpr int kEditTab = 1;
const char* const kTemplateFilter = "Text files (*.txt);;All Files (*)";
// The window's size and place, as it was last closed.
const char* const kWindowKey = "\\SOFTWARE\\Norvik\\Label Printer\\Window";

QAction* MakeAction(QObject* owner, const char* name, const QString& caption, const QString& hint,
                    const QKeySequence& shortcut = {}) {
  auto* action = new QAction(caption, owner);
  action->setObjectName(name);
  if (!hint.isEmpty()) {
    action->setToolTip(hint);
    action->setStatusTip(hint);
  }
  if (!shortcut.isEmpty()) action->setShortcut(shortcut);
  return action;
}

bool SameIgnoringCase(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

// NAME.PCX in a folder, whatever the case of the file name; empty when absent.
QString FindPicture(const QString& folder, const QString& file) {
  const QDir dir(folder);
  if (dir.exists(file)) return dir.filePath(file);
  for (const QString& entry : dir.entryList(QDir::Files))
    if (SameIgnoringCase(entry, file)) return dir.filePath(entry);
  return {};
}

// An empty or binary file reads as an empty template; it is no template. Either the text
// declares a form ("FS") or it holds at least one element.
bool HasFormHeader(const std::string& text) {
  for (const std::string& line : SplitTemplateLines(text))
    if (TrimControls(line).rfind("FS", 0) == 0) return true;
  return false;
}

bool HasTemplateLines(const std::string& text) {
  if (HasFormHeader(text)) return true;
  TTemplate scratch;
  try {
    ReadTemplateInto(scratch, text);
  } catch (const std::exception&) {
    return false;
  }
  return scratch.Elements.Count() > 0;
}

// Whether saving to `path` could replace something that is not a template: a file there
// that is neither empty nor reads as one.
bool HoldsSomethingElse(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists() || (info.isFile() && info.size() == 0)) return false;
  std::string text;
  try {
    text = LoadTemplateFile(QFile::encodeName(path).toStdString()).Bytes();
    CheckTemplateText(text);
  } catch (const std::exception&) {
    return true;
  }
  return !HasTemplateLines(text);
}

QString TemplateFolder() {
  const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return QDir(docs).exists() ? docs : QDir::homePath();
}

}  // namespace

QString HelpDocumentPath() {
  const QString name = "Tagsmith.HTML";
  const QString beside = QDir(QString::fromStdString(ProgramDataDirectory())).filePath(name);
  if (QFileInfo::exists(beside)) return beside;
  return QDir::current().absoluteFilePath(name);
}

TfMain::TfMain(QWidget* parent) : QMainWindow(parent) {
  setObjectName("fMain");
  QFont font("Tahoma");
  font.setPixelSize(11);
  setFont(font);
  setDockNestingEnabled(true);
  resize(686, 524);

  CreateActions();
  CreateMenus();
  CreateToolBars();
  CreateTree();
  CreatePages();
  CreateStatusBar();
  ConnectCommands();
  CreateView();
  CreateViewOptions();
  CreateEditMenu();
  FormCreate();
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void TfMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!fitted_) {
    fitted_ = true;
    if (!RestoreWindowPlace()) FitFirstPage();
  }
}

bool TfMain::RestoreWindowPlace() {
  std::string stored;
  const auto key = TSettingsKey::Open(TSettingsRoot::User, kWindowKey, false);
  if (!key || key->ReadString("Geometry", stored) != TValueStatus::Ok) return false;
  // Qt puts a window that would be off every screen back onto one.
  return restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(stored)));
}

void TfMain::RememberWindowPlace() {
  try {
    auto key = TSettingsKey::Open(TSettingsRoot::User, kWindowKey, true);
    if (key) key->WriteString("Geometry", saveGeometry().toBase64().toStdString());
  } catch (const std::exception&) {
    // A store that cannot be written costs the place, never the close.
  }
}

void TfMain::FitFirstPage() {
  // Large enough to show the tree and a whole page of the longest example (600 dots), as
  // far as the screen allows; Fit Label (Ctrl+9) shows a longer one reduced.
  constexpr int kExamplePage = 16 + 600 + 16;
  const QSize page = ScrollBox1->widget()->sizeHint();
  const QSize view = ScrollBox1->viewport()->size();
  QSize wanted = size();
  wanted.rwidth() += std::max(0, page.width() - view.width()) + 4;
  wanted.rheight() += std::max(0, std::max(page.height(), kExamplePage) - view.height()) + 4;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect available = screen->availableGeometry();
    // The title bar and frame lie outside the size; a 768-pixel screen has few to spare.
    const QSize frame = frameGeometry().size() - size();
    wanted = wanted.boundedTo(available.size() - frame.expandedTo(QSize(8, 32)));
    resize(wanted);
    move(available.center() - rect().center());
  } else {
    resize(wanted);
  }
}

TfMain::~TfMain() {
  disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

void TfMain::CreateActions() {
  QStyle* s = style();
  // Files
  aNewTemplate =
      MakeAction(this, "aNewTemplate", "&New", "Begin new template", QKeySequence("Ctrl+N"));
  aNewTemplate->setIcon(s->standardIcon(QStyle::SP_FileIcon));
  aLoadTempate = MakeAction(this, "aLoadTempate", "&Open", "Load template", QKeySequence("Ctrl+O"));
  aLoadTempate->setIcon(s->standardIcon(QStyle::SP_DialogOpenButton));
  aSaveTemplate =
      MakeAction(this, "aSaveTemplate", "&Save as", "Save Template", QKeySequence("Ctrl+Shift+S"));
  aSaveTemplate->setIcon(s->standardIcon(QStyle::SP_DialogSaveButton));
  aPageSetup = MakeAction(this, "aPageSetup", "&Page Setup", {});
  aPrint = MakeAction(this, "aPrint", "&Print", "Print current template", QKeySequence("Ctrl+P"));
  aPrint->setIcon(s->standardIcon(QStyle::SP_DialogApplyButton));
  // Graphics
  aUploadGraphic =
      MakeAction(this, "aUploadGraphic", "Upload Graphic to Printer", {}, QKeySequence("Ctrl+U"));
  aSaveToPrinter =
      MakeAction(this, "aSaveToPrinter", "&Save template to printer", "Save template to printer");
  aSaveToPrinter->setIcon(s->standardIcon(QStyle::SP_ArrowUp));
  aLoadFromPrinter = MakeAction(this, "aLoadFromPrinter", "&Load template from Printer",
                                "Load template from Printer");
  aLoadFromPrinter->setIcon(s->standardIcon(QStyle::SP_ArrowDown));
  CreateToolActions();
  aDel = MakeAction(this, "aDel", "aDel", {}, QKeySequence("Ctrl+Del"));
  // Printer
  aGetInfo =
      MakeAction(this, "aGetInfo", "&Get Printer Info", "Get printer info", QKeySequence("F5"));
  aGetInfo->setIcon(s->standardIcon(QStyle::SP_BrowserReload));
  aDelete = MakeAction(this, "aDelete", "Delete item", {});
  aSetupComm = MakeAction(this, "aSetupComm", "Setup Communication", {});
  aSetupComm->setIcon(s->standardIcon(QStyle::SP_ComputerIcon));
  aTerminal = MakeAction(this, "aTerminal", "&Terminal", {});
  aTerminal->setIcon(s->standardIcon(QStyle::SP_FileDialogDetailedView));
  aPPrint = MakeAction(this, "aPPrint", "Print this form", {});
  aActiveTemplate = MakeAction(this, "aActiveTemplate", "Set Active form", {});
  aInitVars = MakeAction(this, "aInitVars", "Initilize variables", {});
  aAdd = MakeAction(this, "aAdd", "aAdd", {});
  // Help
  Help = MakeAction(this, "Help", "How to ..", {}, QKeySequence("F1"));
  Help->setIcon(s->standardIcon(QStyle::SP_DialogHelpButton));

  connect(aDel, &QAction::triggered, this, [this] {
    Editor().DeleteSelected();
    UpdateCaption();
  });
  connect(aNewTemplate, &QAction::triggered, this, &TfMain::aNewTemplateExecute);
  connect(aLoadTempate, &QAction::triggered, this, &TfMain::aLoadTempateExecute);
  connect(aSaveTemplate, &QAction::triggered, this, &TfMain::aSaveTemplateExecute);
  connect(aSetupComm, &QAction::triggered, this, &TfMain::aSetupCommExecute);
  connect(aTerminal, &QAction::triggered, this, &TfMain::aTerminalExecute);
  connect(Help, &QAction::triggered, this, &TfMain::HelpExecute);

  connect(aPageSetup, &QAction::triggered, this, [this] {
    TPageChoice unused;
    Editor().Change("Page Setup",
                    [&] { ShowPageSetup(Editor().Template.Settings, psmFull, unused, this); });
    Editor().Paint();
    UpdateCaption();
    FocusPage();
  });
  // The image page with no element: a tool that stores a picture in the printer.
  connect(aUploadGraphic, &QAction::triggered, this, [this] {
    ShowPropertyDialog(nullptr, ppImage, &Editor().Template.Settings, this);
    FocusPage();
  });

  // Shortcuts work wherever the focus is, also for actions without a menu item.
  addActions({aNewTemplate,    aLoadTempate, aSaveTemplate,  aUploadGraphic,
              aPageSetup,      aPrint,       aSaveToPrinter, aLoadFromPrinter,
              aLabel,          aBarcode,     aLine,          aBox,
              aImage,          aClear,       aDel,           aGetInfo,
              aDelete,         aSetupComm,   aTerminal,      aPPrint,
              aActiveTemplate, aInitVars,    Help,           aAdd});
}

void TfMain::CreateMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName("MainMenu1");

  QMenu* file = bar->addMenu("&File");
  file->addActions({aNewTemplate, aLoadTempate, aSaveTemplate});
  file->addSeparator();
  file->addActions({aPageSetup, aPrint});
  QAction* check =
      file->addAction("Check label", QKeySequence("F7"), this, [this] { CheckLabelOf(*this); });
  check->setObjectName("CheckLabel1");
  check->setStatusTip("Report what on the label would print wrong");
  file->addSeparator();
  ExitItem = file->addAction("E&xit", this, &QWidget::close);
  ExitItem->setObjectName("Exit1");

  QMenu* draw = bar->addMenu("&Draw");
  AddDrawingToolsToMenu(draw);
  draw->addSeparator();
  draw->addActions({aSaveToPrinter, aLoadFromPrinter, aUploadGraphic});

  SetupMenu = bar->addMenu("&Setup");
  SetupMenu->addAction(aSetupComm);
  SetupMenu->addSeparator();
  SetupMenu->addActions({aGetInfo, aInitVars, aActiveTemplate, aTerminal});
  ShowMonitor1 = SetupMenu->addAction("Show Monitor", this, &TfMain::ShowMonitor1Click);
  ShowMonitor1->setObjectName("ShowMonitor1");
  ShowMonitor1->setVisible(false);

  QMenu* help = bar->addMenu("&Help");
  help->addAction(Help);
  help->addSeparator();
  AboutItem = help->addAction("About", this, &TfMain::About1Click);
  AboutItem->setObjectName("About1");
}

void TfMain::CreateToolBars() {
  ToolBar1 = addToolBar("Printer tools");
  ToolBar1->setObjectName("ToolBar1");
  ToolBar1->setMovable(false);
  ToolBar1->setFixedHeight(34);
  ToolBar1->addWidget(new QLabel("Printer tools ", ToolBar1));
  ToolBar1->addActions({aGetInfo, aSetupComm, aTerminal});
  ToolBar1->addSeparator();
  ToolBar1->addWidget(new QLabel("Name  ", ToolBar1));
  eTName = new QLineEdit("Untitled", ToolBar1);
  eTName->setObjectName("eTName");
  eTName->setFixedWidth(121);
  eTName->setAccessibleName("Form name");
  ToolBar1->addWidget(eTName);
  ToolBar1->addSeparator();
  ToolBar1->addActions({aNewTemplate, aLoadTempate, aSaveTemplate});
  ToolBar1->addSeparator();
  ToolBar1->addActions({aLoadFromPrinter, aSaveToPrinter, aPrint});
}

void TfMain::CreateTree() {
  Inventory = new TInventoryTree({aActiveTemplate, aPPrint, aLoadFromPrinter, aDelete});
  TreeView1 = Inventory->TreeView1;
  RootNode = Inventory->RootNode;
  TemplatesNode = Inventory->TemplatesNode;
  GraphicsNode = Inventory->GraphicsNode;
  PopupMenu1 = Inventory->PopupMenu1;
  Panel1 = Inventory;  // joins the splitter in CreatePages
}

void TfMain::CreatePages() {
  auto* right = new QWidget;
  auto* right_layout = new QVBoxLayout(right);
  right_layout->setContentsMargins(0, 0, 0, 0);
  right_layout->setSpacing(0);

  ToolBar2 = new QToolBar("Drawing tools", right);
  ToolBar2->setObjectName("ToolBar2");
  bNone = new QToolButton(ToolBar2);
  bNone->setObjectName("bNone");
  bNone->setDefaultAction(aClear);
  bNone->setAutoRaise(true);
  ToolBar2->addWidget(bNone);
  ToolBar2->addSeparator();
  ToolBar2->addActions(DrawingToolActions());
  ToolBar2->installEventFilter(this);
  right_layout->addWidget(ToolBar2);

  PageControl1 = new QTabWidget(right);
  PageControl1->setObjectName("PageControl1");
  tsGEditor = new QWidget;
  tsGEditor->setObjectName("tsGEditor");
  ScrollBox1 = new QScrollArea(tsGEditor);
  ScrollBox1->setObjectName("ScrollBox1");
  ScrollBox1->setWidgetResizable(true);
  auto* page_host = new QWidget;
  page_host->setAutoFillBackground(true);
  auto* host_layout = new QVBoxLayout(page_host);
  host_layout->setContentsMargins(16, 16, 0, 0);  // the page sits at (16, 16) in the box
  PageEditor1 = new TPageEditorWidget(page_host);
  host_layout->addWidget(PageEditor1, 0, Qt::AlignLeft | Qt::AlignTop);
  host_layout->addStretch(1);
  ScrollBox1->setWidget(page_host);
  auto* draw_layout = new QVBoxLayout(tsGEditor);
  draw_layout->setContentsMargins(0, 0, 0, 0);
  draw_layout->addWidget(ScrollBox1);
  PageControl1->addTab(tsGEditor, "Draw");

  tsEditor = new QWidget;
  tsEditor->setObjectName("tsEditor");
  mEdit = new QPlainTextEdit(tsEditor);
  mEdit->setObjectName("mEdit");
  mEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
  mEdit->setAccessibleName("Template command text");
  mEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  mEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* edit_layout = new QVBoxLayout(tsEditor);
  edit_layout->setContentsMargins(0, 0, 0, 0);
  edit_layout->addWidget(mEdit);
  PageControl1->addTab(tsEditor, "Edit");
  right_layout->addWidget(PageControl1, 1);

  connect(PageEditor1, &TPageEditorWidget::selectionToolPressed, this,
          [this] { aClear->setChecked(true); });
  connect(PageEditor1, &TPageEditorWidget::elementCreated, this, [this](int index) {
    if (index < 0 || index >= Editor().Template.Elements.Count()) return;
    ApplyElementDefaults(Editor().Template.Elements.Items(index));
    Editor().Paint();
    UpdateCaption();
  });
  // Every gesture ends with a release; that is when the drawing may have changed.
  connect(PageEditor1, &TPageEditorWidget::selectionToolPressed, this, &TfMain::UpdateCaption);
  connect(mEdit, &QPlainTextEdit::textChanged, this, &TfMain::UpdateCaption);
  connect(PageControl1, &QTabWidget::currentChanged, this, &TfMain::PageControl1Changed);
  connect(qApp, &QApplication::focusChanged, this, &TfMain::FocusChanged);

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->setObjectName("Splitter1");
  splitter->setHandleWidth(3);
  splitter->setChildrenCollapsible(false);
  splitter->addWidget(Panel1);
  splitter->addWidget(right);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({209, 686 - 209 - 3});
  setCentralWidget(splitter);
}

void TfMain::CreateStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName("StatusBar1");
  bar->setSizeGripEnabled(true);
  for (int i = 0; i < 2; ++i) {
    StatusPanels[i] = new QLabel(bar);
    StatusPanels[i]->setObjectName(QString("StatusPanel%1").arg(i));
    StatusPanels[i]->setFrameShape(QFrame::Panel);
    StatusPanels[i]->setFrameShadow(QFrame::Sunken);
    StatusPanels[i]->setMinimumWidth(50);
  }
  // Wide enough for the longest block count the tree reports.
  const QString widest = RootNode->text(0) + ": 99999 block(s)";
  StatusPanels[0]->setFixedWidth(StatusPanels[0]->fontMetrics().horizontalAdvance(widest) +
                                 2 * StatusPanels[0]->frameWidth() + 8);
  bar->addWidget(StatusPanels[0], 0);
  bar->addWidget(StatusPanels[1], 1);  // the last panel takes the rest of the bar
  JobProgress = new QProgressBar(bar);
  JobProgress->setObjectName("JobProgress");
  JobProgress->setFixedWidth(120);
  JobProgress->setTextVisible(false);
  JobProgress->setAccessibleName("Printer command progress");
  JobProgress->setVisible(false);
  bar->addPermanentWidget(JobProgress);
  bCancelJob = new QPushButton("Cancel", bar);
  bCancelJob->setObjectName("bCancelJob");
  bCancelJob->setToolTip("Stop the printer command in progress (Esc)");
  bCancelJob->setVisible(false);
  bar->addPermanentWidget(bCancelJob);
  connect(bCancelJob, &QPushButton::clicked, this,
          [] { TPrinterActivity::Instance().RequestCancel(); });
  connect(&TPrinterActivity::Instance(), &TPrinterActivity::busyChanged, this,
          &TfMain::PrinterBusyChanged);
  // A picture stored from the property dialog is in the tree without F5.
  connect(&TPrinterActivity::Instance(), &TPrinterActivity::jobEnded, this,
          [this](const QString& what) {
            if (what != kUploadJob && !refresh_pending_) return;
            refresh_pending_ = false;
            QMetaObject::invokeMethod(this, &TfMain::RefreshInventory, Qt::QueuedConnection);
          });
  connect(&TPrinterActivity::Instance(), &TPrinterActivity::cancelRequested, this, [this] {
    bCancelJob->setEnabled(false);
    SetStatusText(1, TPrinterActivity::Instance().What() + ": cancelling ...");
  });
}

void TfMain::PrinterBusyChanged(bool busy) {
  if (busy) {
    // Greying out the page pushes the focus out of it; it comes back after the job, so that
    // Delete and the arrows work without a click on the page first.
    QWidget* focus = QApplication::focusWidget();
    focus_before_job_ = focus && focus->window() == this ? focus : nullptr;
    enabled_before_job_.clear();
    for (QAction* action : actions()) {
      if (action == Help) continue;
      enabled_before_job_[action] = action->isEnabled();
      action->setEnabled(false);
    }
  } else {
    for (const auto& [action, enabled] : enabled_before_job_) action->setEnabled(enabled);
    enabled_before_job_.clear();
  }
  menuBar()->setEnabled(!busy);
  ToolBar1->setEnabled(!busy);
  centralWidget()->setEnabled(!busy);
  bCancelJob->setEnabled(busy);
  bCancelJob->setVisible(busy);
  JobProgress->setRange(0, 0);  // running, how far unknown until a percentage comes
  JobProgress->setVisible(busy);
  if (!busy && focus_before_job_ && focus_before_job_->isEnabled() &&
      focus_before_job_->isVisible())
    focus_before_job_->setFocus();
  if (!busy && close_after_job_) {
    close_after_job_ = false;
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
  }
}

void TfMain::FocusPage() {
  if (!EditTabActive() && PageEditor1->isEnabled()) PageEditor1->setFocus();
}

void TfMain::FormCreate() {
  // Cursor pictures first: SetTool asks for them.
  RegisterToolCursors();
  PageControl1->setCurrentIndex(kDrawTab);
  tab_index_ = kDrawTab;
  version_ = ReadVersionInfo(QCoreApplication::applicationName().toStdString(),
                             QCoreApplication::applicationFilePath().toStdString(),
                             BuildVersionResource());
  setWindowTitle(FromCp1251(version_.Caption()));
  LoadPageDefaults(Editor().Template.Settings);
  Editor().Paint();
  connect(eTName, &QLineEdit::textChanged, this, &TfMain::UpdateCaption);
  MarkSaved();
}

std::string TfMain::CurrentTemplateText() const {
  if (EditTabActive() && mEdit->document()->isModified()) return MemoText();
  TPageEditor& editor = PageEditor1->Editor();
  const std::string name = editor.GetFormName();
  editor.SetFormName(ToCp1251(eTName->text()));
  TMemoryStream stream;
  try {
    editor.SaveToStream(stream, true);
  } catch (const std::exception& e) {
    // A template that cannot be written out cannot be compared either: count it as changed.
    editor.SetFormName(name);
    return std::string("\x01") + e.what();
  }
  editor.SetFormName(name);
  return stream.Bytes();
}

bool TfMain::IsModified() const {
  return CurrentTemplateText() != saved_text_;
}

void TfMain::MarkSaved() {
  mEdit->document()->setModified(false);
  saved_text_ = CurrentTemplateText();
  UpdateCaption();
}

void TfMain::FindImagePreviews() {
  // The picture of an image element is NAME.PCX: besides the working folder, look beside
  // the template and where pictures were chosen from.
  QStringList folders;
  if (!file_path_.isEmpty()) folders << QFileInfo(file_path_).absolutePath();
  for (const std::string& folder : PictureFolders()) folders << QFile::decodeName(folder.c_str());
  for (int i = 0; i < Editor().Template.Elements.Count(); ++i) {
    auto* image = dynamic_cast<TPrinterImage*>(&Editor().Template.Elements.Items(i));
    if (!image || image->Bitmap || image->Name.empty()) continue;
    const QString file = FromCp1251(image->Name) + ".PCX";
    for (const QString& folder : folders) {
      const QString path = FindPicture(folder, file);
      if (path.isEmpty()) continue;
      try {
        image->Bitmap = LoadPCXBitmap(QFile::encodeName(path).toStdString());
      } catch (const std::exception&) {
        image->Bitmap.reset();  // an unreadable picture only means no preview
      }
      if (image->Bitmap) break;
    }
  }
}

void TfMain::UpdateCaption() {
  QString caption = FromCp1251(version_.Caption());
  const bool modified = IsModified();
  if (!file_path_.isEmpty() || modified) {
    caption +=
        " - " + (file_path_.isEmpty() ? QString("Untitled") : QFileInfo(file_path_).fileName());
    if (modified) caption += " *";
  }
  if (windowTitle() != caption) setWindowTitle(caption);
  UpdateEditActions();
}

bool TfMain::MaybeSave() {
  if (!IsModified()) return true;
  const std::string question =
      "The template " + ToCp1251(eTName->text()) + " has changed.\r\nSave changes?";
  auto* host = dynamic_cast<TQtHost*>(&Host());
  const TConfirmResult answer = host ? host->AskSaveChanges(question) : Host().Confirm(question);
  if (answer == TConfirmResult::Cancel) return false;
  if (answer == TConfirmResult::No) return true;
  const QString path = file_path_.isEmpty() ? ChooseTemplateFile(true) : file_path_;
  return !path.isEmpty() && SaveTemplateFile(path);
}

QString TfMain::ChooseTemplateFile(bool save) {
  const QString folder = last_folder_.isEmpty() ? TemplateFolder() : last_folder_;
  QString proposed = eTName->text().trimmed();
  if (!file_path_.isEmpty())
    proposed = QFileInfo(file_path_).fileName();
  else if (!proposed.isEmpty())
    proposed = proposed.replace('/', '_') + ".txt";  // a form name may hold a slash
  QString path;
  if (AskTemplateFileName) {
    path = AskTemplateFileName(save, QDir(folder).filePath(proposed));
  } else {
    QFileDialog dialog(this, save ? "Save Template" : QString(), folder, kTemplateFilter);
    dialog.setObjectName(save ? "SaveDialog1" : "OpenDialog1");
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix("txt");
    if (save && !proposed.isEmpty()) dialog.selectFile(proposed);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
      path = dialog.selectedFiles().front();
  }
  if (!path.isEmpty()) last_folder_ = QFileInfo(path).absolutePath();
  return path;
}

QString TfMain::StatusText(int panel) const {
  return panel >= 0 && panel < 2 ? StatusPanels[panel]->text() : QString();
}

void TfMain::SetStatusText(int panel, const QString& text) {
  if (panel < 0 || panel >= 2) return;
  if (panel == 1 && !JobProgress->isHidden()) {
    // Transfers report "... 42.50 % ..."; the bar follows.
    static const QRegularExpression percent("(\\d+(?:\\.\\d+)?) ?%");
    const QRegularExpressionMatch match = percent.match(text);
    if (match.hasMatch()) {
      JobProgress->setRange(0, 100);
      JobProgress->setValue(std::clamp(static_cast<int>(match.captured(1).toDouble()), 0, 100));
      JobProgress->repaint();
    }
  }
  StatusPanels[panel]->setText(text);
  StatusPanels[panel]->repaint();
}

bool TfMain::event(QEvent* event) {
  // Action hints go to the first panel instead of replacing both panels.
  if (event->type() == QEvent::StatusTip) {
    SetStatusText(0, static_cast<QStatusTipEvent*>(event)->tip());
    return true;
  }
  return QMainWindow::event(event);
}

bool TfMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ToolBar2 && event->type() == QEvent::MouseButtonDblClick) {
    ShowMonitor1->setVisible(true);  // ToolBar2DblClick
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void TfMain::closeEvent(QCloseEvent* event) {
  // Closing in the middle of a transfer would tear the window down under it: stop the
  // transfer first and close once it has ended.
  if (PrinterBusy()) {
    close_after_job_ = true;
    TPrinterActivity::Instance().RequestCancel();
    event->ignore();
    return;
  }
  if (!MaybeSave()) {
    event->ignore();
    return;
  }
  RememberWindowPlace();
  event->accept();
}

// ---------------------------------------------------------------------------------------
// The two views of the template.

bool TfMain::EditTabActive() const {
  return PageControl1->currentIndex() == kEditTab;
}

void TfMain::ShowDrawTab() {
  switching_tabs_ = true;
  PageControl1->setCurrentIndex(kDrawTab);
  tab_index_ = kDrawTab;
  switching_tabs_ = false;
}

std::string TfMain::MemoText() const {
  std::vector<std::string> lines;
  for (QTextBlock block = mEdit->document()->begin(); block.isValid(); block = block.next()) {
    // A block may hold line separators typed with Shift+Enter; they end lines too.
    for (const QString& line : block.text().split(QChar::LineSeparator))
      lines.push_back(ToCp1251(line));
  }
  // The memo always has one block; an empty last one is the end of the final line.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return JoinTemplateLines(lines);
}

void TfMain::PageControl1Changed(int index) {
  if (switching_tabs_) {
    tab_index_ = index;
    return;
  }
  const int previous = tab_index_;
  tab_index_ = index;
  if (previous == index) return;
  if (previous != kEditTab) {
    ConvertDrawToEdit();
  } else if (!ConvertEditToDraw()) {
    switching_tabs_ = true;
    PageControl1->setCurrentIndex(kEditTab);
    tab_index_ = kEditTab;
    switching_tabs_ = false;
    return;
  }
  // The page left behind may have pushed the focus out of the pages; keep it in the view
  // now shown, so that the next exit from the pages is a real one.
  QWidget* focus = QApplication::focusWidget();
  if (focus && focus->window() == this && !PageControl1->isAncestorOf(focus))
    (index == kEditTab ? static_cast<QWidget*>(mEdit) : ScrollBox1)->setFocus();
}

void TfMain::FocusChanged(QWidget* old, QWidget* now) {
  // PageControl1Exit: the focus left the page control for another control of this window.
  if (leaving_pages_ || switching_tabs_ || !old || !now || now->window() != this) return;
  if (!PageControl1->isAncestorOf(old) || PageControl1->isAncestorOf(now) || now == PageControl1)
    return;
  // Hiding the page being left moves the focus before the tab change is reported; that
  // change does its own conversion.
  if (PageControl1->currentIndex() != tab_index_) return;
  if (tab_index_ != kEditTab) return;
  leaving_pages_ = true;
  // Run the same conversion as a tab change, so that typed text is never dropped.
  if (ConvertEditToDraw()) ShowDrawTab();
  leaving_pages_ = false;
}

void TfMain::ConvertDrawToEdit() {
  Editor().SetFormName(ToCp1251(eTName->text()));
  TMemoryStream stream;
  Editor().SaveToStream(stream, true);
  QStringList lines;
  for (const std::string& line : SplitTemplateLines(stream.Bytes())) lines << FromCp1251(line);
  mEdit->setPlainText(lines.join('\n'));
  mEdit->document()->setModified(false);
}

bool TfMain::ConvertEditToDraw() {
  const std::string text = MemoText();
  // Read into a fresh template first: a text that does not read must not cost the drawing.
  try {
    CheckTemplateText(text);
  } catch (const ETemplateReadError& e) {
    ReportMemoError(e.Reason(), e.Line(), e.LineText());
    return false;
  }
  TPageEditor& editor = Editor();
  const int32_t y_size = editor.Template.Settings.YSize;
  const int32_t distance = editor.Template.Settings.Distance;
  TUndoHistory::TSnapshot before = editor.Snapshot();
  TMemoryStream stream(text);
  try {
    editor.Clear();
    editor.LoadFromStream(stream);
  } catch (const std::exception& e) {
    Host().ShowError(e.what());  // the check above read the same text; not expected
  }
  editor.Template.Settings.YSize = y_size;
  editor.Template.Settings.Distance = distance;
  editor.RecordStep("Edit Text", std::move(before));
  FindImagePreviews();
  editor.Paint();
  eTName->setText(FromCp1251(editor.GetFormName()));
  mEdit->document()->setModified(false);
  return true;
}

void TfMain::ReportMemoError(const std::string& message, int line, const std::string& text) {
  if (!EditTabActive()) {
    switching_tabs_ = true;
    PageControl1->setCurrentIndex(kEditTab);
    tab_index_ = kEditTab;
    switching_tabs_ = false;
  }
  QTextBlock block = mEdit->document()->findBlockByNumber(std::max(0, line - 1));
  if (block.isValid()) {
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    mEdit->setTextCursor(cursor);
    mEdit->ensureCursorVisible();
  }
  const bool guard = leaving_pages_;
  leaving_pages_ = true;  // the box takes the focus; that is no exit from the pages
  Host().ShowError(message + Format("\r\n\r\nLine %d: ", line) + text);
  leaving_pages_ = guard;
  mEdit->setFocus();
}

// ---------------------------------------------------------------------------------------
// Template files.

bool TfMain::OpenTemplateFile(const QString& path) {
  std::string text;
  try {
    // Bounded: a huge file is refused with its name instead of filling memory.
    text = LoadTemplateFile(QFile::encodeName(path).toStdString()).Bytes();
  } catch (const std::exception& e) {
    Host().ShowError(e.what());
    return false;
  }
  // Opening notes or a picture as a blank label would put the file's name on it, and the
  // next Ctrl+S would replace the file with an empty template.
  const std::string not_a_template =
      ToCp1251(QDir::toNativeSeparators(path)) +
      ": no template lines (no \"FS\" line and no element).\r\n\r\nThe file was not opened; "
      "the label being edited is unchanged.";
  try {
    CheckTemplateText(text);
  } catch (const ETemplateReadError& e) {
    const std::string where =
        Format("%s, line %d: ", ToCp1251(path).c_str(), e.Line()) + e.LineText();
    // Without a form header the text is most likely no template at all ("Buy milk" reads
    // as a barcode line): say that first.
    if (!HasFormHeader(text)) {
      Host().ShowError(not_a_template + "\r\n\r\n" + e.Reason() + "\r\n" + where);
    } else {
      Host().ShowError(e.Reason() + "\r\n\r\n" + where);
    }
    return false;
  }
  if (!text.empty() && !HasTemplateLines(text)) {
    Host().ShowError(not_a_template);
    return false;
  }
  ShowDrawTab();
  Editor().History.Clear();  // a step back would show the old template under the new name
  TMemoryStream stream(text);
  try {
    Editor().Clear();
    Editor().LoadFromStream(stream);
  } catch (const std::exception& e) {
    Host().ShowError(e.what());
  }
  eTName->setText(FromCp1251(Editor().GetFormName()));
  Editor().Paint();
  file_path_ = QFileInfo(path).absoluteFilePath();
  last_folder_ = QFileInfo(path).absolutePath();
  RememberFile(path);
  FindImagePreviews();
  Editor().Paint();
  MarkSaved();
  return true;
}

bool TfMain::SaveTemplateFile(const QString& path) {
  // Text typed in "Edit" is part of the template the user sees: carry it over first.
  if (EditTabActive() && !ConvertEditToDraw()) return false;
  if (HoldsSomethingElse(path) &&
      Host().Confirm(ToCp1251(QDir::toNativeSeparators(path)) +
                     " is not a label template.\r\nReplace its contents with this template?") !=
          TConfirmResult::Yes) {
    SetStatusText(1, "Not saved.");
    return false;
  }
  Editor().SetFormName(ToCp1251(eTName->text()));
  TMemoryStream stream;
  Editor().SaveToStream(stream, true);
  try {
    WriteFileAtomically(QFile::encodeName(path).toStdString(), stream.Bytes());
  } catch (const std::exception& e) {
    Host().ShowError(std::string(e.what()) +
                     "\r\n\r\nThe template is still open and unsaved: save it elsewhere with "
                     "File > Save as (Ctrl+Shift+S).");
    return false;
  }
  file_path_ = QFileInfo(path).absoluteFilePath();
  last_folder_ = QFileInfo(path).absolutePath();
  RememberFile(path);
  MarkSaved();
  SetStatusText(1, "Saved: " + QFileInfo(path).fileName());
  return true;
}

void TfMain::aNewTemplateExecute() {
  if (IsModified()) {
    if (!MaybeSave()) return;
  } else if (Host().Confirm("Begin new template ?") != TConfirmResult::Yes) {
    return;
  }
  Editor().Clear();
  Editor().History.Clear();
  LoadPageDefaults(Editor().Template.Settings);  // the stored page is for new templates
  Editor().Paint();
  eTName->setText(FromCp1251(Editor().GetFormName()));
  if (EditTabActive()) ConvertDrawToEdit();  // otherwise the old text would come back
  file_path_.clear();
  MarkSaved();
}

void TfMain::aLoadTempateExecute() {
  if (!MaybeSave()) return;
  const QString path = ChooseTemplateFile(false);
  if (!path.isEmpty()) OpenTemplateFile(path);
}

void TfMain::aSaveTemplateExecute() {
  const QString path = ChooseTemplateFile(true);
  if (!path.isEmpty()) SaveTemplateFile(path);
}

// ---------------------------------------------------------------------------------------
// Help, About, monitor, link windows.

void TfMain::About1Click() {
  Host().ShowMessage(version_.AboutText());
}

void TfMain::HelpExecute() {
  // Shown inside the program: it works offline and without a desktop or browser.
  const QString path = HelpDocumentPath();
  if (!QFileInfo::exists(path)) {
    Host().ShowError(ToCp1251("The help document " + QDir::toNativeSeparators(path) +
                              " was not found. Reinstall the program to get it back."));
    return;
  }
  if (!help_window_) {
    help_window_ = new QDialog(this, Qt::Window);
    help_window_->setObjectName("HelpWindow");
    help_window_->setWindowTitle(QCoreApplication::applicationName() + " - Help");
    auto* browser = new QTextBrowser(help_window_);
    browser->setObjectName("HelpBrowser");
    browser->setOpenExternalLinks(true);
    (new QVBoxLayout(help_window_))->addWidget(browser);
    help_window_->resize(720, 560);
  }
  auto* browser = help_window_->findChild<QTextBrowser*>("HelpBrowser");
  browser->setSource(QUrl::fromLocalFile(path));
  help_window_->show();
  help_window_->raise();
  help_window_->activateWindow();
}

void TfMain::ShowMonitor1Click() {
  if (monitor_) monitor_->ShowOnTop(this);
}

void TfMain::aSetupCommExecute() {
  try {
    TCPrinter& printer = CPrinter();
    TfCommSetup::Setup(printer.Port, printer.Speed, this);
  } catch (const std::exception& e) {
    Host().ShowError(e.what());
  }
}

void TfMain::aTerminalExecute() {
  TfTerminal::Run(this);
}

}  // namespace tessera
