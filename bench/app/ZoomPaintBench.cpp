// One step of a drag on the zoomed page: the editor repaints the whole label and the widget
// puts the visible part on screen (a 1280 x 800 view in the middle of the page). The budget
// is one frame at 60 Hz, 16 ms, at every zoom up to the largest. The whole zoomed page, as a
// screenshot takes it, is measured too; it is not on the drag path.

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "editor/widgets/PageEditorWidget.h"
#include "platform/Stream.h"

namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_app";
  static char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication app(argc, argv);
  return app;
}

std::string MixedTemplate(int count) {
  std::string text = "Q400,40\r\n";
  for (int i = 0; i < count; ++i) {
    const int x = (i * 37) % 560, y = (i * 53) % 360;
    const std::string at = std::to_string(x) + "," + std::to_string(y);
    switch (i % 4) {
      case 0:
        text += "A" + at + ",0,1,1,1,N,\"Item " + std::to_string(i) + "\"\r\n";
        break;
      case 1:
        text += "B" + at + ",0,E80,1,2,20,N,\"1234567\"\r\n";
        break;
      case 2:
        text += "LO" + at + ",40,12\r\n";
        break;
      case 3:
        text += "X" + at + ",2," + std::to_string(x + 48) + "," + std::to_string(y + 32) + "\r\n";
        break;
    }
  }
  return text + "FE\r\n";
}

void Load(tessera::TPageEditorWidget& widget, int elements) {
  tessera::TMemoryStream stream(MixedTemplate(elements));
  widget.Editor().LoadFromStream(stream);
  for (int i = 0; i < widget.Editor().Template.Elements.Count() && i < 3; ++i)
    widget.Editor().Template.Elements.Items(i).Selected = true;
}

void BM_DragStepAtZoom(benchmark::State& state) {
  App();
  tessera::TPageEditorWidget widget;
  Load(widget, static_cast<int>(state.range(1)));
  widget.SetZoom(static_cast<int>(state.range(0)));
  widget.Editor().Paint();
  const QSize view(1280, 800);
  QRect shown(QPoint(0, 0), view);
  shown.moveCenter(widget.rect().center());
  shown = shown.intersected(widget.rect());
  QImage screen(view, QImage::Format_RGB32);
  for (auto _ : state) {
    widget.Editor().Paint();
    widget.render(&screen, QPoint(), QRegion(shown));
    benchmark::DoNotOptimize(screen.constBits());
  }
  state.counters["zoom"] = static_cast<double>(widget.Zoom());
  state.counters["elements"] = static_cast<double>(widget.Editor().Template.Elements.Count());
}

void BM_WholePageAtZoom(benchmark::State& state) {
  App();
  tessera::TPageEditorWidget widget;
  Load(widget, 100);
  widget.SetZoom(static_cast<int>(state.range(0)));
  widget.Editor().Paint();
  QImage page(widget.size(), QImage::Format_RGB32);
  for (auto _ : state) {
    widget.render(&page);
    benchmark::DoNotOptimize(page.constBits());
  }
  state.counters["zoom"] = static_cast<double>(widget.Zoom());
}

BENCHMARK(BM_DragStepAtZoom)
    ->ArgsProduct({{1, 2, 4, tessera::TPageEditorWidget::kMaxZoom}, {0, 100, 1000}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholePageAtZoom)
    ->Arg(1)
    ->Arg(tessera::TPageEditorWidget::kMaxZoom)
    ->Unit(benchmark::kMillisecond);

}  // namespace
