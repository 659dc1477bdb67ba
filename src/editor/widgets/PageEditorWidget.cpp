#include "editor/widgets/PageEditorWidget.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "editor/widgets/ToolCursors.h"

namespace tessera {

namespace {

bool ToEditorButton(Qt::MouseButton button, TMouseButton& out) {
  switch (button) {
    case Qt::LeftButton:
      out = TMouseButton::mbLeft;
      return true;
    case Qt::RightButton:
      out = TMouseButton::mbRight;
      return true;
    case Qt::MiddleButton:
      out = TMouseButton::mbMiddle;
      return true;
    default:
      return false;  // extra buttons mean nothing to the editor
  }
}

TShiftState ShiftOf(const QMouseEvent* event, bool double_click = false) {
  TShiftState shift = 0;
  const Qt::KeyboardModifiers mods = event->modifiers();
  if (mods & Qt::ShiftModifier) shift |= ssShift;
  if (mods & Qt::AltModifier) shift |= ssAlt;
  if (mods & Qt::ControlModifier) shift |= ssCtrl;
  if (event->buttons() & Qt::LeftButton) shift |= ssLeft;
  if (double_click) shift |= ssDouble;
  return shift;
}

}  // namespace

TPageEditorWidget::TPageEditorWidget(QWidget* parent) : QWidget(parent) {
  setObjectName("PageEditor1");
  setMouseTracking(true);  // hovering finds resize handles and selected elements
  setAttribute(Qt::WA_OpaquePaintEvent);
  editor_.SetView(this);
  setFixedSize(editor_.Width(), editor_.Template.Settings.YSize);
}

TPageEditorWidget::~TPageEditorWidget() {
  editor_.SetView(nullptr);
  if (override_cursor_) QApplication::restoreOverrideCursor();
}

QImage TPageEditorWidget::Picture() const {
  const TBitmap& picture = editor_.Picture();
  if (picture.Empty()) return QImage();
  return QImage(reinterpret_cast<const uchar*>(picture.Data()), picture.Width(), picture.Height(),
                picture.BytesPerLine(), QImage::Format_RGB32);
}

void TPageEditorWidget::SetZoom(int zoom) {
  zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
  if (zoom == zoom_) return;
  zoom_ = zoom;
  const TBitmap& picture = editor_.Picture();
  if (!picture.Empty()) setFixedSize(picture.Width() * zoom_, picture.Height() * zoom_);
  update();
}

QPoint TPageEditorWidget::DotAt(QPointF pos) const {
  return QPoint(static_cast<int>(std::floor(pos.x() / zoom_)),
                static_cast<int>(std::floor(pos.y() / zoom_)));
}

void TPageEditorWidget::ShowPicture(const TBitmap& picture) {
  const QSize size(picture.Width() * zoom_, picture.Height() * zoom_);
  if (this->size() != size) setFixedSize(size);
  repaint();  // the editor expects the page on screen when Paint returns
  emit pictureShown();
}

void TPageEditorWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QImage picture = Picture();
  if (picture.isNull()) {
    painter.fillRect(event->rect(), Qt::white);
    return;
  }
  if (zoom_ == 1) {
    painter.drawImage(event->rect(), picture, event->rect());
    return;
  }
  // Only the dots under the exposed pixels are scaled, so the cost follows the visible
  // area, not the zoomed page. Without smoothing the scaling repeats each dot.
  const QRect exposed = event->rect();
  const QRect dots =
      QRect(DotAt(exposed.topLeft()), DotAt(exposed.bottomRight())).intersected(picture.rect());
  if (dots.isEmpty()) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(QRect(dots.topLeft() * zoom_, dots.size() * zoom_), picture, dots);
  DrawScreenGrid(painter, picture, dots);
}

void TPageEditorWidget::DrawScreenGrid(QPainter& painter, const QImage& picture,
                                       const QRect& dots) const {
  const int step = editor_.GridStep > 0 ? editor_.GridStep : 8;
  const QRgb grid = TBitmap::ToRaw(TPageEditor::kGridColor) | 0xFF000000u;
  const QColor paper(Qt::white), point(grid);
  const int first_x = (dots.left() + step - 1) / step * step;
  const int first_y = (dots.top() + step - 1) / step * step;
  for (int y = first_y; y <= dots.bottom(); y += step) {
    const QRgb* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    for (int x = first_x; x <= dots.right(); x += step) {
      // Only where the grid point is still uncovered: elements and the frame stay whole.
      if ((row[x] | 0xFF000000u) != grid) continue;
      painter.fillRect(x * zoom_, y * zoom_, zoom_, zoom_, paper);
      painter.fillRect(x * zoom_, y * zoom_, 1, 1, point);
    }
  }
}

void TPageEditorWidget::SetControlCursor(TEditorCursor cursor) {
  setCursor(CursorFor(cursor));
}

void TPageEditorWidget::SetApplicationCursor(TEditorCursor cursor) {
  if (cursor == TEditorCursor::Default) {
    if (override_cursor_) QApplication::restoreOverrideCursor();
    override_cursor_ = false;
    return;
  }
  if (override_cursor_) {
    QApplication::changeOverrideCursor(CursorFor(cursor));
  } else {
    QApplication::setOverrideCursor(CursorFor(cursor));
    override_cursor_ = true;
  }
}

void TPageEditorWidget::ShowSelectionToolPressed() {
  emit selectionToolPressed();
}

void TPageEditorWidget::mousePressEvent(QMouseEvent* event) {
  TMouseButton button;
  if (!ToEditorButton(event->button(), button)) return;
  const QPoint p = DotAt(event->position());
  const int32_t before = editor_.Template.Elements.Count();
  editor_.PageMouseDown(button, ShiftOf(event), p.x(), p.y());
  if (editor_.Template.Elements.Count() > before)
    emit elementCreated(editor_.Template.Elements.Count() - 1);
}

void TPageEditorWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  // The toolkit reports the second press of a double click here instead of as a press.
  TMouseButton button;
  if (!ToEditorButton(event->button(), button)) return;
  const QPoint p = DotAt(event->position());
  editor_.PageMouseDown(button, ShiftOf(event, true), p.x(), p.y());
}

void TPageEditorWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = DotAt(event->position());
  emit pointerMoved(p);
  editor_.PageMouseMove(ShiftOf(event), p.x(), p.y());
}

void TPageEditorWidget::mouseReleaseEvent(QMouseEvent* event) {
  TMouseButton button;
  if (!ToEditorButton(event->button(), button)) return;
  const QPoint p = DotAt(event->position());
  editor_.PageMouseUp(button, ShiftOf(event), p.x(), p.y());
}

void TPageEditorWidget::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  emit pointerLeft();
}

}  // namespace tessera
