#pragma once
// The page editor control on the "Draw" tab: shows the editor's picture one pixel per
// dot, hands every mouse event to the editor logic, and shows the cursors it asks for.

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
  // A key changed the template or the selection.
  void keyEdited();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // Tab cycles through the elements while there are any, instead of leaving the page.
  bool focusNextPrevChild(bool next) override;

 private:
  TPageEditor editor_;
  bool override_cursor_ = false;
};

}  // namespace tessera
