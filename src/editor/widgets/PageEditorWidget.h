#pragma once
// The page editor control on the "Draw" tab: shows the editor's picture enlarged by a whole
// zoom factor (each dot a square of pixels, so dots stay crisp) or reduced by 2 or 4, hands every
// mouse event to the editor logic in dots, and shows the cursors it asks for.

#include <QImage>
#include <QWidget>

#include "editor/EditorView.h"
#include "editor/PageEditor.h"

namespace tessera {

class TPageEditorWidget : public QWidget, public TPageEditorView {
  Q_OBJECT

 public:
  explicit TPageEditorWidget(QWidget* parent = nullptr);
  ~TPageEditorWidget() override;

  TPageEditor& Editor() { return editor_; }

  // The picture being shown, sharing the editor's pixels (no copy).
  QImage Picture() const;

  // Zoom levels: 1 to 8 are screen pixels per dot, a whole number so that every dot is an
  // equal square; -2 and -4 show a square of 2 x 2 or 4 x 4 dots as one pixel (50 %, 25 %),
  // dark winning so that a line one dot wide stays visible.
  static constexpr int kMinZoom = -4;
  static constexpr int kMaxZoom = 8;
  int Zoom() const { return zoom_; }
  // Screen pixels per dot: 0.25 to 8.
  double Scale() const { return ScaleOf(zoom_); }
  static double ScaleOf(int zoom) { return zoom > 0 ? zoom : 1.0 / -zoom; }
  // The level `steps` levels above (below, when negative) `zoom`, within the limits.
  static int StepZoom(int zoom, int steps);
  // The nearest level at or below `zoom` (0 and -1 mean 1:1, -3 means 25 %).
  static int ValidZoom(int zoom);
  // Resizes the control at once.
  void SetZoom(int zoom);
  // The one mapping from the control's pixels to the label's dots (rounding down, also left
  // of and above the page, where drags may go).
  QPoint DotAt(QPointF pos) const;

  // TPageEditorView
  void ShowPicture(const TBitmap& picture) override;
  void SetControlCursor(TEditorCursor cursor) override;
  void SetApplicationCursor(TEditorCursor cursor) override;
  void ShowSelectionToolPressed() override;

 signals:
  // After every mouse release: the selection tool is in force again.
  void selectionToolPressed();
  // A press with a drawing tool added this element (its index in the template).
  void elementCreated(int index);
  // The mouse is over this dot of the label (also while a button is held).
  void pointerMoved(QPoint dot);
  void pointerLeft();
  // The editor painted: the selection or the page may have changed.
  void pictureShown();
  // A key changed the template or the selection.
  void keyEdited();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // Tab cycles through the elements while there are any, instead of leaving the page.
  bool focusNextPrevChild(bool next) override;

 private:
  // The letter of the current tool's kind, for a tool without a cursor picture of its own.
  char ToolLetter() const;
  // The dots of `dots` as squares of zoom x zoom pixels into zoomed_; grid points one pixel.
  void Enlarge(const QImage& picture, const QRect& dots);
  // Each square of d x d dots of `dots` as one pixel into zoomed_, the darkest of them.
  void Reduce(const QImage& picture, const QRect& dots, int d);
  // The control's size for the picture at the current zoom.
  QSize ZoomedSize(const TBitmap& picture) const;

  TPageEditor editor_;
  int zoom_ = 1;
  QImage zoomed_;  // reused between paints
  bool override_cursor_ = false;
};

}  // namespace tessera
