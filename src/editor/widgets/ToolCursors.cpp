/*
 * Draws tool symbols with QPainter in two forms: 32-pixel cursors, each a cross-hair plus the
 * symbol in a white box, and 24-pixel icons. RegisterToolCursors builds the five drawing-tool
 * cursors into a map keyed by cursor number, which ScreenCursor and CursorFor read. Until it has
 * run, those lookups give the plain arrow. Letter cursors are built on first request and cached
 * per letter, and the sizing cursors are the toolkit's own.
 */
#include "editor/widgets/ToolCursors.h"

#include <QPainter>
#include <QPainterPath>

#include <map>

namespace tessera {

namespace {

std::map<int, QCursor>& Registry() {
  // A function-local static, built on the first call and shared by every function here.
  static std::map<int, QCursor> cursors;
  return cursors;
}

// The symbol of a tool inside a square of the given size, in the given colour.
void DrawSymbol(QPainter& p, TEditorCursor tool, const QRectF& r, const QColor& ink,
                char letter = '\0') {
  p.save();
  // The line width is a tenth of the square, at least 1: 1.4 in a cursor's 14-pixel square, 2 in
  // an icon's 20-pixel one.
  QPen pen(ink, std::max(1.0, r.width() / 10.0));
  pen.setJoinStyle(Qt::MiterJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  const qreal w = r.width(), h = r.height();
  switch (tool) {
    case TEditorCursor::Line:
      p.drawLine(QPointF(r.left() + w * 0.1, r.bottom() - h * 0.1),
                 QPointF(r.right() - w * 0.1, r.top() + h * 0.1));
      break;
    case TEditorCursor::Box:
      p.drawRect(r.adjusted(w * 0.1, h * 0.2, -w * 0.1, -h * 0.2));
      break;
    case TEditorCursor::Text: {
      QFont font("Sans");
      font.setBold(true);
      font.setPixelSize(static_cast<int>(h * 0.9));
      p.setFont(font);
      p.drawText(r, Qt::AlignCenter, "A");
      break;
    }
    case TEditorCursor::BarCode: {
      // Bars of varied width, like a barcode seen from afar.
      static const int widths[] = {1, 2, 1, 1, 3, 1, 2, 1};
      qreal x = r.left() + w * 0.08;
      // The bar widths sum to 12 and the seven gaps between the bars add 7, so 19 units fill the
      // middle 84 %, from 8 % to 92 % of the width.
      const qreal unit = w * 0.84 / 19.0;
      p.setPen(Qt::NoPen);
      p.setBrush(ink);
      for (int i = 0; i < 8; ++i) {
        p.drawRect(QRectF(x, r.top() + h * 0.15, unit * widths[i], h * 0.7));
        x += unit * (widths[i] + 1);
      }
      break;
    }
    case TEditorCursor::Image: {
      QRectF frame = r.adjusted(w * 0.08, h * 0.15, -w * 0.08, -h * 0.15);
      p.drawRect(frame);
      QPainterPath hills;
      hills.moveTo(frame.left(), frame.bottom());
      hills.lineTo(frame.left() + frame.width() * 0.35, frame.top() + frame.height() * 0.4);
      hills.lineTo(frame.left() + frame.width() * 0.55, frame.top() + frame.height() * 0.7);
      hills.lineTo(frame.left() + frame.width() * 0.75, frame.top() + frame.height() * 0.5);
      hills.lineTo(frame.right(), frame.bottom());
      hills.closeSubpath();
      p.setBrush(ink);
      p.drawPath(hills);
      p.drawEllipse(
          QPointF(frame.right() - frame.width() * 0.2, frame.top() + frame.height() * 0.25),
          frame.width() * 0.08, frame.width() * 0.08);
      break;
    }
    case TEditorCursor::Default: {
      QPainterPath arrow;
      arrow.moveTo(r.left() + w * 0.25, r.top() + h * 0.1);
      arrow.lineTo(r.left() + w * 0.25, r.bottom() - h * 0.15);
      arrow.lineTo(r.left() + w * 0.45, r.bottom() - h * 0.35);
      arrow.lineTo(r.left() + w * 0.6, r.bottom() - h * 0.05);
      arrow.lineTo(r.left() + w * 0.72, r.bottom() - h * 0.12);
      arrow.lineTo(r.left() + w * 0.57, r.bottom() - h * 0.4);
      arrow.lineTo(r.right() - w * 0.2, r.bottom() - h * 0.4);
      arrow.closeSubpath();
      p.setBrush(ink);
      p.drawPath(arrow);
      break;
    }
    case TEditorCursor::KindLetter: {
      // The letter light on dark, unlike the text tool's dark "A".
      p.fillRect(r, ink);
      QFont font("Sans");
      font.setBold(true);
      font.setPixelSize(static_cast<int>(h * 0.8));
      p.setFont(font);
      p.setPen(Qt::white);
      // '?' stands in when no letter is known.
      p.drawText(r, Qt::AlignCenter, QString(QChar(letter ? letter : '?')));
      break;
    }
    // Kinds without a symbol, such as the sizing cursors, draw nothing.
    default:
      break;
  }
  p.restore();
}

// A cross-hair with its hot spot at (7, 7) and the tool's symbol below right of it,
// outlined in white so that it shows on black print as well as on the white page.
QCursor MakeToolCursor(TEditorCursor tool, char letter = '\0') {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  // The wide white pass goes first, so the thin black line drawn over it keeps a white border.
  for (const auto& [colour, width] :
       {std::pair{QColor(Qt::white), 3.0}, std::pair{QColor(Qt::black), 1.0}}) {
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::SquareCap));
    // Half-pixel coordinates centre each line on pixel row and column 7, the hot spot.
    p.drawLine(QPointF(7.5, 0.5), QPointF(7.5, 14.5));
    p.drawLine(QPointF(0.5, 7.5), QPointF(14.5, 7.5));
  }
  const QRectF box(13, 13, 18, 18);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillRect(box, Qt::white);
  p.setPen(QPen(Qt::black, 1));
  // Shrinking by one keeps the one-pixel outline inside the 18-pixel box, which ends at pixel 30
  // of 32.
  p.drawRect(box.adjusted(0, 0, -1, -1));
  // The symbol gets the 14-pixel square inside a 2-pixel margin.
  DrawSymbol(p, tool, box.adjusted(2, 2, -2, -2), Qt::black, letter);
  p.end();
  return QCursor(pixmap, 7, 7);
}

struct TToolCursorEntry {
  int number;
  const char* name;
  TEditorCursor tool;
};

constexpr TToolCursorEntry kEntries[] = {
    {crLine, "Line", TEditorCursor::Line},    {crBox, "Box", TEditorCursor::Box},
    {crText, "Text", TEditorCursor::Text},    {crBarCode, "BarCode", TEditorCursor::BarCode},
    {crImage, "Image", TEditorCursor::Image},
};

}  // namespace

void RegisterToolCursors() {
  // Calling this again replaces each entry with a freshly drawn cursor.
  for (const auto& entry : kEntries) Registry()[entry.number] = MakeToolCursor(entry.tool);
}

bool ToolCursorRegistered(int number) {
  return Registry().count(number) != 0;
}

QCursor ScreenCursor(int number) {
  auto it = Registry().find(number);
  // An unregistered number gives the arrow.
  return it == Registry().end() ? QCursor(Qt::ArrowCursor) : it->second;
}

const char* ToolCursorName(int number) {
  for (const auto& entry : kEntries)
    if (entry.number == number) return entry.name;
  // Unknown numbers give an empty name.
  return "";
}

QCursor CursorFor(TEditorCursor cursor, char letter) {
  switch (cursor) {
    case TEditorCursor::KindLetter: {
      // Each letter is drawn once and kept for the life of the program.
      static std::map<char, QCursor> letters;
      auto it = letters.find(letter);
      if (it == letters.end()) it = letters.emplace(letter, MakeToolCursor(cursor, letter)).first;
      return it->second;
    }
    case TEditorCursor::Default:
      return QCursor(Qt::ArrowCursor);
    case TEditorCursor::SizeNWSE:
      return QCursor(Qt::SizeFDiagCursor);
    case TEditorCursor::SizeAll:
      return QCursor(Qt::SizeAllCursor);
    default:
      break;
  }
  // Drawing-tool kinds go through their registered cursor number, so they show the arrow before
  // RegisterToolCursors has run.
  for (const auto& entry : kEntries)
    if (entry.tool == cursor) return ScreenCursor(entry.number);
  return QCursor(Qt::ArrowCursor);
}

QIcon ToolIcon(TEditorCursor cursor, char letter) {
  QPixmap pixmap(24, 24);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing, true);
  // Uses dark grey ink and antialiasing, unlike the cursors, whose box symbols are drawn without
  // it.
  DrawSymbol(p, cursor, QRectF(2, 2, 20, 20), QColor(0x20, 0x20, 0x20), letter);
  p.end();
  return QIcon(pixmap);
}

}  // namespace tessera
