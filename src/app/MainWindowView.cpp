// How the page is looked at and where it is kept: zoom, the pointer and selection readout in
// the status bar, save in place, and the recent files.

#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "app/MainWindow.h"
#include "app/MenuAction.h"
#include "app/RecentFiles.h"
#include "link/widgets/DebugWindow.h"
#include "model/PrinterBox.h"
#include "model/PrinterLine.h"
#include "platform/Host.h"
#include "qtsupport/Cp1251.h"

namespace tessera {

namespace {

constexpr int kDotsPerMm = 8;

// Ctrl+wheel over the page or the space around it zooms; the wheel alone scrolls.
class TWheelZoom : public QObject {
 public:
  explicit TWheelZoom(TfMain* main) : QObject(main), main_(main) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Wheel) return QObject::eventFilter(watched, event);
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (!(wheel->modifiers() & Qt::ControlModifier)) return false;
    // A notch is 120; touchpads send smaller steps, which add up to one.
    pending_ += wheel->angleDelta().y();
    const int steps = pending_ / QWheelEvent::DefaultDeltasPerStep;
    pending_ -= steps * QWheelEvent::DefaultDeltasPerStep;
    if (steps != 0)
      main_->SetZoom(TPageEditorWidget::StepZoom(main_->PageEditor1->Zoom(), steps),
                     wheel->position().toPoint());
    wheel->accept();
    return true;
  }

 private:
  TfMain* main_;
  int pending_ = 0;
};

// Millimetres with as many decimals as an eighth needs, and no trailing zeros.
QString Millimetres(int dots) {
  QString text = QString::number(static_cast<double>(dots) / kDotsPerMm, 'f', 3);
  while (text.endsWith('0')) text.chop(1);
  if (text.endsWith('.')) text.chop(1);
  return text;
}

// The area an element covers on the label, in dots.
TRect Extent(const TPrinterAbstract& element) {
  if (auto* line = dynamic_cast<const TPrinterLine*>(&element))
    return NormalizedRect(line->X, line->Y, line->X + line->DX, line->Y + line->DY);
  if (auto* box = dynamic_cast<const TPrinterBox*>(&element))
    return NormalizedRect(box->X, box->Y, box->Right, box->Bottom);
  return element.GetBounds();
}

}  // namespace

void TfMain::CreateView() {
  aSave = MakeMenuAction(this, "aSave", "Sa&ve", "Save the template to its file",
                         {QKeySequence("Ctrl+S")});
  aZoomIn = MakeMenuAction(this, "aZoomIn", "Zoom &In", "Show the label larger",
                           {QKeySequence::ZoomIn, QKeySequence("Ctrl+=")});
  aZoomOut = MakeMenuAction(this, "aZoomOut", "Zoom &Out", "Show the label smaller",
                            {QKeySequence::ZoomOut});
  aZoomActual = MakeMenuAction(this, "aZoomActual", "&Actual Size",
                               "One printer dot per screen pixel", {QKeySequence("Ctrl+0")});
  aZoomFit =
      MakeMenuAction(this, "aZoomFit", "&Fit Label",
                     "The largest size at which the whole label shows", {QKeySequence("Ctrl+9")});
  aClearRecent = MakeMenuAction(this, "aClearRecent", "&Clear List", "Forget the recent files", {});
  connect(aSave, &QAction::triggered, this, &TfMain::aSaveExecute);
  connect(aZoomIn, &QAction::triggered, this,
          [this] { SetZoom(TPageEditorWidget::StepZoom(PageEditor1->Zoom(), 1)); });
  connect(aZoomOut, &QAction::triggered, this,
          [this] { SetZoom(TPageEditorWidget::StepZoom(PageEditor1->Zoom(), -1)); });
  connect(aZoomActual, &QAction::triggered, this, [this] { SetZoom(1); });
  connect(aZoomFit, &QAction::triggered, this, [this] {
    SetZoom(FitZoom());
    ScrollBox1->horizontalScrollBar()->setValue(0);
    ScrollBox1->verticalScrollBar()->setValue(0);
  });
  connect(aClearRecent, &QAction::triggered, this, [this] {
    TRecentFiles::Clear();
    FillRecentMenu();
  });
  addActions({aSave, aZoomIn, aZoomOut, aZoomActual, aZoomFit});

  // File: New, Open, Open Recent, Save, Save as, ...
  QMenu* file = menuBar()->actions().front()->menu();
  RecentMenu = new QMenu("Open &Recent", this);
  RecentMenu->setObjectName("RecentMenu");
  file->insertAction(aSaveTemplate, aSave);
  file->insertMenu(aSave, RecentMenu);
  connect(RecentMenu, &QMenu::aboutToShow, this, &TfMain::FillRecentMenu);
  FillRecentMenu();

  auto* view = new QMenu("&View", this);
  view->setObjectName("ViewMenu");
  view->addActions({aZoomIn, aZoomOut, aZoomActual, aZoomFit});
  menuBar()->insertMenu(SetupMenu->menuAction(), view);

  ScrollBox1->viewport()->installEventFilter(new TWheelZoom(this));

  QStatusBar* bar = statusBar();
  for (QLabel** panel : {&PositionPanel, &SelectionPanel, &ZoomPanel}) {
    *panel = new QLabel(bar);
    (*panel)->setFrameShape(QFrame::Panel);
    (*panel)->setFrameShadow(QFrame::Sunken);
    bar->addPermanentWidget(*panel);
  }
  PositionPanel->setObjectName("PositionPanel");
  PositionPanel->setToolTip("Mouse position on the label (8 dots per mm)");
  // Wide enough for most positions, so that the bar does not shift at every mouse move.
  PositionPanel->setMinimumWidth(
      PositionPanel->fontMetrics().horizontalAdvance("999, 999 dots (99.875, 99.875 mm)"));
  SelectionPanel->setObjectName("SelectionPanel");
  SelectionPanel->setToolTip("Position and size of the selection (8 dots per mm)");
  // A long readout is cut rather than widening the window.
  SelectionPanel->setMinimumWidth(40);
  ZoomPanel->setObjectName("ZoomPanel");
  ZoomPanel->setToolTip("Screen pixels per printer dot: Ctrl+wheel, Ctrl+plus, Ctrl+minus");
  connect(PageEditor1, &TPageEditorWidget::pointerMoved, this, &TfMain::ShowPointer);
  connect(PageEditor1, &TPageEditorWidget::pointerLeft, PositionPanel, &QLabel::clear);
  connect(PageEditor1, &TPageEditorWidget::pictureShown, this, &TfMain::ShowSelection);
  SetZoom(PageEditor1->Zoom());

  const QString folder = TRecentFiles::LastFolder();
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) last_folder_ = folder;
}

// ---------------------------------------------------------------------------------------
// Zoom.

void TfMain::SetZoom(int zoom) {
  SetZoom(zoom, ScrollBox1->viewport()->rect().center());
}

void TfMain::SetZoom(int zoom, QPoint anchor) {
  zoom = TPageEditorWidget::ValidZoom(zoom);
  const int old = PageEditor1->Zoom();
  const double scale = TPageEditorWidget::ScaleOf(zoom);
  if (zoom != old) {
    QWidget* view = ScrollBox1->viewport();
    const QPointF dot = QPointF(PageEditor1->mapFrom(view, anchor)) / PageEditor1->Scale();
    PageEditor1->SetZoom(zoom);
    // The scroll box takes the new size at once, so that the scroll bars can be set now.
    QWidget* host = ScrollBox1->widget();
    host->layout()->activate();
    host->resize(host->minimumSize().expandedTo(view->size()));
    const QPoint origin = PageEditor1->pos();
    ScrollBox1->horizontalScrollBar()->setValue(
        static_cast<int>(std::lround(origin.x() + dot.x() * scale - anchor.x())));
    ScrollBox1->verticalScrollBar()->setValue(
        static_cast<int>(std::lround(origin.y() + dot.y() * scale - anchor.y())));
  }
  ZoomPanel->setText(QString("Zoom %1%").arg(std::lround(scale * 100)));
}

int TfMain::FitZoom() const {
  // The page keeps its margin of 16 on each side; the scroll bars are not needed once it fits.
  const QSize room = ScrollBox1->maximumViewportSize() - QSize(32, 32);
  const TBitmap& picture = PageEditor1->Editor().Picture();
  const QSize page(picture.Width(), picture.Height());
  if (page.isEmpty()) return 1;
  const int zoom = std::min(room.width() / page.width(), room.height() / page.height());
  if (zoom >= 1) return std::min(zoom, TPageEditorWidget::kMaxZoom);
  // Too large for 1:1: the first reduction that fits, else the smallest there is.
  for (int level : {-2, -4}) {
    const QSize reduced = (page + QSize(-level - 1, -level - 1)) / -level;
    if (reduced.width() <= room.width() && reduced.height() <= room.height()) return level;
  }
  return TPageEditorWidget::kMinZoom;
}

// ---------------------------------------------------------------------------------------
// Status bar readout.

void TfMain::ShowPointer(QPoint dot) {
  PositionPanel->setText(QString("%1, %2 dots (%3, %4 mm)")
                             .arg(dot.x())
                             .arg(dot.y())
                             .arg(Millimetres(dot.x()), Millimetres(dot.y())));
}

void TfMain::ShowSelection() {
  const TDrawList& elements = Editor().Template.Elements;
  bool any = false;
  TRect all{};
  for (int32_t i = 0; i < elements.Count(); ++i) {
    const TPrinterAbstract& element = elements.Items(i);
    if (!element.Selected) continue;
    const TRect r = Extent(element);
    all = any ? TRect{std::min(all.left, r.left), std::min(all.top, r.top),
                      std::max(all.right, r.right), std::max(all.bottom, r.bottom)}
              : r;
    any = true;
  }
  if (!any) {
    SelectionPanel->clear();
    SelectionPanel->hide();
    return;
  }
  SelectionPanel->setText(QString("Sel. %1, %2, %3 × %4 dots (%5, %6, %7 × %8 mm)")
                              .arg(all.left)
                              .arg(all.top)
                              .arg(all.Width())
                              .arg(all.Height())
                              .arg(Millimetres(all.left), Millimetres(all.top),
                                   Millimetres(all.Width()), Millimetres(all.Height())));
  SelectionPanel->show();
}

// ---------------------------------------------------------------------------------------
// Save in place and recent files.

void TfMain::aSaveExecute() {
  // The first save asks where, proposing the form name; later ones go back to that file.
  if (file_path_.isEmpty()) {
    aSaveTemplateExecute();
    return;
  }
  SaveTemplateFile(file_path_);
}

void TfMain::RememberFile(const QString& path) {
  TRecentFiles::Add(path);
  FillRecentMenu();
}

void TfMain::FillRecentMenu() {
  RecentMenu->clear();
  const QStringList files = TRecentFiles::Files();
  for (int i = 0; i < files.size(); ++i) {
    const QString shown = RecentMenu->fontMetrics().elidedText(QDir::toNativeSeparators(files[i]),
                                                               Qt::ElideMiddle, 480);
    // "&1" to "&8": each file has its key while the menu is open.
    QAction* item = RecentMenu->addAction(QString("&%1 %2").arg(i + 1).arg(shown));
    item->setStatusTip(QDir::toNativeSeparators(files[i]));
    item->setToolTip(item->statusTip());
    const QString path = files[i];
    connect(item, &QAction::triggered, this, [this, path] { OpenRecentFile(path); });
  }
  if (files.isEmpty()) RecentMenu->addAction("(no recent files)")->setEnabled(false);
  RecentMenu->addSeparator();
  RecentMenu->addAction(aClearRecent);
  aClearRecent->setEnabled(!files.isEmpty());
}

void TfMain::OpenRecentFile(const QString& path) {
  if (!QFileInfo::exists(path)) {
    Host().ShowError(ToCp1251("The file " + QDir::toNativeSeparators(path) +
                              " no longer exists; it has been taken off the recent files."));
    TRecentFiles::Remove(path);
    FillRecentMenu();
    return;
  }
  if (!MaybeSave()) return;
  OpenTemplateFile(path);
}

}  // namespace tessera
