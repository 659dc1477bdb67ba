#include "editor/widgets/PageEditorWidget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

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
  setFocusPolicy(Qt::StrongFocus);  // the keys move, delete and cycle the elements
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

void TPageEditorWidget::ShowPicture(const TBitmap& picture) {
  if (width() != picture.Width() || height() != picture.Height())
    setFixedSize(picture.Width(), picture.Height());
  repaint();  // the editor expects the page on screen when Paint returns
}

void TPageEditorWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QImage picture = Picture();
  if (picture.isNull()) {
    painter.fillRect(event->rect(), Qt::white);
    return;
  }
  painter.drawImage(event->rect(), picture, event->rect());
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
  const QPoint p = event->position().toPoint();
  const int32_t before = editor_.Template.Elements.Count();
  editor_.PageMouseDown(button, ShiftOf(event), p.x(), p.y());
  if (editor_.Template.Elements.Count() > before)
    emit elementCreated(editor_.Template.Elements.Count() - 1);
}

void TPageEditorWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  // The toolkit reports the second press of a double click here instead of as a press.
  TMouseButton button;
  if (!ToEditorButton(event->button(), button)) return;
  const QPoint p = event->position().toPoint();
  editor_.PageMouseDown(button, ShiftOf(event, true), p.x(), p.y());
}

void TPageEditorWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  editor_.PageMouseMove(ShiftOf(event), p.x(), p.y());
}

void TPageEditorWidget::mouseReleaseEvent(QMouseEvent* event) {
  TMouseButton button;
  if (!ToEditorButton(event->button(), button)) return;
  const QPoint p = event->position().toPoint();
  editor_.PageMouseUp(button, ShiftOf(event), p.x(), p.y());
}

void TPageEditorWidget::keyPressEvent(QKeyEvent* event) {
  static const std::pair<int, TEditorKey> keys[] = {
      {Qt::Key_Delete, TEditorKey::Delete}, {Qt::Key_Left, TEditorKey::Left},
      {Qt::Key_Right, TEditorKey::Right},   {Qt::Key_Up, TEditorKey::Up},
      {Qt::Key_Down, TEditorKey::Down},     {Qt::Key_Tab, TEditorKey::Tab},
      {Qt::Key_Backtab, TEditorKey::Tab},   {Qt::Key_Escape, TEditorKey::Escape}};
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  for (const auto& [qt_key, key] : keys) {
    if (event->key() != qt_key || (mods & ~Qt::ShiftModifier)) continue;
    const bool back = event->key() == Qt::Key_Backtab;
    if (editor_.KeyDown(key, (mods & Qt::ShiftModifier) || back ? ssShift : 0)) {
      emit keyEdited();
      return;
    }
    break;
  }
  QWidget::keyPressEvent(event);  // unused keys scroll the page
}

bool TPageEditorWidget::focusNextPrevChild(bool next) {
  if (editor_.Template.Elements.Count() > 0) return false;
  return QWidget::focusNextPrevChild(next);
}

}  // namespace tessera
