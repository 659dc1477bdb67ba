/*
 * Connects the toolkit to TPageEditor. Mouse positions become dots through DotAt and go to the
 * editor's PageMouseDown, PageMouseMove and PageMouseUp, and keys go through a table to KeyDown.
 * The editor calls back through the view interface to show its picture and set cursors. Painting
 * reads the editor's bitmap in place, writes an enlarged band or a reduced copy into the reused
 * zoomed_ and then draws it. The fixed control size tracks the picture at the current zoom, so
 * pixels map to dots from the top-left corner.
 */
#include "editor/widgets/PageEditorWidget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "editor/EditTools.h"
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

// ssLeft comes from the buttons held during the event, which in the toolkit includes the pressed
// button on a press and excludes the released one on a release.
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
  // From here on the editor calls back into this widget for ShowPicture, the cursors and the
  // selection tool.
  editor_.SetView(this);
  setFocusPolicy(Qt::StrongFocus);  // the keys move, delete and cycle the elements
  setAccessibleName("Label page");
  setAccessibleDescription(
      "The label being designed. Tab selects the next element, the arrows move it, Enter opens "
      "its properties, Ctrl+Tab moves to the next control.");
  setFixedSize(editor_.Width(), editor_.Template.Settings.YSize);
}

TPageEditorWidget::~TPageEditorWidget() {
  editor_.SetView(nullptr);
  // An override cursor is application-wide, so one set by this widget is taken back with it.
  if (override_cursor_) QApplication::restoreOverrideCursor();
}

QImage TPageEditorWidget::Picture() const {
  const TBitmap& picture = editor_.Picture();
  if (picture.Empty()) return QImage();
  // Shares the bitmap's rows as 32-bit pixels without copying them, so the image must not outlive
  // that bitmap's buffer.
  return QImage(reinterpret_cast<const uchar*>(picture.Data()), picture.Width(), picture.Height(),
                picture.BytesPerLine(), QImage::Format_RGB32);
}

// Examples: 12 gives 8, 0 and -1 give 1, -3 gives -2, -7 gives -4.
int TPageEditorWidget::ValidZoom(int zoom) {
  if (zoom >= 1) return std::min(zoom, kMaxZoom);
  if (zoom >= -1) return 1;
  return zoom >= -3 ? -2 : -4;
}

int TPageEditorWidget::StepZoom(int zoom, int steps) {
  static constexpr int kLevels[] = {-4, -2, 1, 2, 3, 4, 5, 6, 7, 8};
  constexpr int count = static_cast<int>(std::size(kLevels));
  // ValidZoom only returns members of kLevels, so the search finds it: from 1 with steps -1 the
  // index goes from 2 to 1, giving -2.
  const int* at = std::find(std::begin(kLevels), std::end(kLevels), ValidZoom(zoom));
  const int index = std::clamp(static_cast<int>(at - std::begin(kLevels)) + steps, 0, count - 1);
  return kLevels[index];
}

QSize TPageEditorWidget::ZoomedSize(const TBitmap& picture) const {
  if (zoom_ > 0) return QSize(picture.Width() * zoom_, picture.Height() * zoom_);
  const int d = -zoom_;
  // Rounds up so that a partial square still gets a pixel: 101 dots at 25 % make 26 pixels.
  return QSize((picture.Width() + d - 1) / d, (picture.Height() + d - 1) / d);
}

void TPageEditorWidget::SetZoom(int zoom) {
  zoom = ValidZoom(zoom);
  if (zoom == zoom_) return;
  zoom_ = zoom;
  const TBitmap& picture = editor_.Picture();
  if (!picture.Empty()) setFixedSize(ZoomedSize(picture));
  update();
}

QPoint TPageEditorWidget::DotAt(QPointF pos) const {
  const double scale = Scale();
  // Uses floor, not truncation, so at zoom 4 a pixel at x = -1 is dot -1 rather than dot 0.
  return QPoint(static_cast<int>(std::floor(pos.x() / scale)),
                static_cast<int>(std::floor(pos.y() / scale)));
}

void TPageEditorWidget::ShowPicture(const TBitmap& picture) {
  const QSize size = ZoomedSize(picture);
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
  // On a screen of device pixel ratio 2 each dot is repeated, never blended with its
  // neighbours.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  if (zoom_ == 1) {
    painter.drawImage(event->rect(), picture, event->rect());
    return;
  }
  const QRect exposed = event->rect();
  if (zoom_ < 0) {
    const int d = -zoom_;
    // Pixel p covers dots p*d to p*d+d-1: at d = 2 the exposed pixels 3 to 5 become dots 6 to 11.
    const QRect dots =
        QRect(exposed.topLeft() * d, (exposed.bottomRight() + QPoint(1, 1)) * d - QPoint(1, 1))
            .intersected(picture.rect());
    if (dots.isEmpty()) return;
    Reduce(picture, dots, d);
    painter.drawImage(dots.topLeft() / d, zoomed_);
    return;
  }
  // Only the dots under the exposed pixels are enlarged, so the cost follows the visible
  // area, not the zoomed page.
  const QRect dots =
      QRect(DotAt(exposed.topLeft()), DotAt(exposed.bottomRight())).intersected(picture.rect());
  // In bands, so that rendering the whole of a long zoomed page (a grab) needs little memory.
  constexpr int kBandDots = 64;
  for (int top = dots.top(); top <= dots.bottom(); top += kBandDots) {
    const QRect band(dots.left(), top, dots.width(), std::min(kBandDots, dots.bottom() + 1 - top));
    Enlarge(picture, band);
    painter.drawImage(band.topLeft() * zoom_, zoomed_);
  }
}

void TPageEditorWidget::Enlarge(const QImage& picture, const QRect& dots) {
  const int z = zoom_;
  const QSize size = dots.size() * z;
  if (zoomed_.size() != size) zoomed_ = QImage(size, QImage::Format_RGB32);
  const int step = editor_.GridStep > 0 ? editor_.GridStep : 8;
  // The grid colour with full alpha, as the squares are written, so square[0] compares with it
  // directly.
  const QRgb grid = TBitmap::ToRaw(TPageEditor::kGridColor) | 0xFF000000u;
  const QRgb paper = 0xFFFFFFFFu;
  // The first grid column at or right of the band's left edge: left 10 with step 8 gives 16.
  const int first_x = (dots.left() + step - 1) / step * step;
  for (int y = dots.top(); y <= dots.bottom(); ++y) {
    const QRgb* source = reinterpret_cast<const QRgb*>(picture.constScanLine(y)) + dots.left();
    auto* top = reinterpret_cast<QRgb*>(zoomed_.scanLine((y - dots.top()) * z));
    // Each dot becomes a z x z square: the first row of pixels is built, then copied.
    for (int x = 0; x < dots.width(); ++x) std::fill_n(top + x * z, z, source[x] | 0xFF000000u);
    // A grid point that nothing covers is one pixel at its dot's corner, not a square.
    const bool grid_row = y % step == 0;
    // On a grid row, grid-coloured squares at grid columns are turned white in the first pixel row
    // before it is copied, so all their rows come out as paper.
    if (grid_row)
      for (int x = first_x; x <= dots.right(); x += step) {
        QRgb* square = top + (x - dots.left()) * z;
        if (square[0] == grid) std::fill_n(square, z, paper);
      }
    for (int row = 1; row < z; ++row)
      std::copy_n(top, size.width(),
                  reinterpret_cast<QRgb*>(zoomed_.scanLine((y - dots.top()) * z + row)));
    // Only after the copy does each such square get its one grid pixel back at the top-left
    // corner, so the copied rows stay white.
    if (grid_row)
      for (int x = first_x; x <= dots.right(); x += step)
        if ((source[x - dots.left()] | 0xFF000000u) == grid) top[(x - dots.left()) * z] = grid;
  }
}

void TPageEditorWidget::Reduce(const QImage& picture, const QRect& dots, int d) {
  // `dots` starts on a multiple of d: it comes from whole pixels.
  const QSize size((dots.width() + d - 1) / d, (dots.height() + d - 1) / d);
  if (zoomed_.size() != size) zoomed_ = QImage(size, QImage::Format_RGB32);
  zoomed_.fill(0xFFFFFFFFu);
  // At 25 % every grid point would make the page grey: every other one is kept.
  const int step = editor_.GridStep > 0 ? editor_.GridStep : 8;
  // At d = 2 the grid step is kept; at d = 4 it is doubled, so only every other grid point in each
  // direction darkens a pixel.
  const int grid_step = step * std::max(1, d / 2);
  const QRgb grid = TBitmap::ToRaw(TPageEditor::kGridColor) & 0xFFFFFFu;
  for (int y = dots.top(); y <= dots.bottom(); ++y) {
    const QRgb* source = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    auto* target = reinterpret_cast<QRgb*>(zoomed_.scanLine((y - dots.top()) / d));
    const bool grid_row = y % grid_step == 0;
    for (int x = dots.left(); x <= dots.right(); ++x) {
      const QRgb dot = source[x];
      // Any grid-coloured dot off a kept grid point is left out, so it cannot tint the pixel.
      if ((dot & 0xFFFFFFu) == grid && !(grid_row && x % grid_step == 0)) continue;
      QRgb& pixel = target[(x - dots.left()) / d];
      // Channel-wise minimum: a square of three white dots and one black dot gives a black pixel,
      // which keeps lines one dot wide visible.
      pixel = qRgb(std::min(qRed(pixel), qRed(dot)), std::min(qGreen(pixel), qGreen(dot)),
                   std::min(qBlue(pixel), qBlue(dot)));
    }
  }
}

char TPageEditorWidget::ToolLetter() const {
  const TEditToolInfo* tool = FindEditTool(editor_.Tool);
  return tool ? tool->Letter : '\0';
}

void TPageEditorWidget::SetControlCursor(TEditorCursor cursor) {
  setCursor(CursorFor(cursor, ToolLetter()));
}

void TPageEditorWidget::SetApplicationCursor(TEditorCursor cursor) {
  if (cursor == TEditorCursor::Default) {
    if (override_cursor_) QApplication::restoreOverrideCursor();
    override_cursor_ = false;
    return;
  }
  // The toolkit stacks override cursors, so an existing one is changed in place, leaving at most
  // one from this widget on the stack.
  if (override_cursor_) {
    QApplication::changeOverrideCursor(CursorFor(cursor, ToolLetter()));
  } else {
    QApplication::setOverrideCursor(CursorFor(cursor, ToolLetter()));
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
  // Counting the elements around the press tells whether it created one; the new element is taken
  // to be the last.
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
  // Sent as a press carrying ssDouble; unlike a single press, no elementCreated is emitted.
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

void TPageEditorWidget::keyPressEvent(QKeyEvent* event) {
  static const std::pair<int, TEditorKey> keys[] = {
      {Qt::Key_Delete, TEditorKey::Delete}, {Qt::Key_Left, TEditorKey::Left},
      {Qt::Key_Right, TEditorKey::Right},   {Qt::Key_Up, TEditorKey::Up},
      {Qt::Key_Down, TEditorKey::Down},     {Qt::Key_Tab, TEditorKey::Tab},
      {Qt::Key_Backtab, TEditorKey::Tab},   {Qt::Key_Escape, TEditorKey::Escape}};
  // The keypad flag is dropped so that the arrows and Enter of the number pad act like the main
  // ones.
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  // Tab cycles the elements; Ctrl+Tab (Ctrl+Shift+Tab) leaves the page for the next
  // (previous) control, so the keyboard alone reaches the rest of the window.
  if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
      (mods & Qt::ControlModifier)) {
    const bool back = event->key() == Qt::Key_Backtab || (mods & Qt::ShiftModifier);
    // The base class is called directly because this widget's own override refuses to move focus
    // while there are elements.
    QWidget::focusNextPrevChild(!back);
    return;
  }
  // Enter opens the properties of the one selected element, as a double click does.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !mods) {
    if (editor_.EditSelected()) {
      emit keyEdited();
      return;
    }
  }
  for (const auto& [qt_key, key] : keys) {
    // Shift is the only modifier the editor keys accept; with Ctrl or Alt the key goes on to the
    // base class.
    if (event->key() != qt_key || (mods & ~Qt::ShiftModifier)) continue;
    const bool back = event->key() == Qt::Key_Backtab;
    // Backtab, which the toolkit sends for Shift+Tab, reaches the editor as Tab with ssShift.
    if (editor_.KeyDown(key, (mods & Qt::ShiftModifier) || back ? ssShift : 0)) {
      emit keyEdited();
      return;
    }
    break;
  }
  QWidget::keyPressEvent(event);  // unused keys scroll the page
}

bool TPageEditorWidget::focusNextPrevChild(bool next) {
  // Returning false leaves Tab and Shift+Tab as key presses, so that keyPressEvent can cycle the
  // elements.
  if (editor_.Template.Elements.Count() > 0) return false;
  return QWidget::focusNextPrevChild(next);
}

}  // namespace tessera
