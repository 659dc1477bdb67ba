// tessera: the label template designer.

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "app/Application.h"
#include "link/CPrinter.h"
#include "platform/SettingsStore.h"

namespace {

void PrintHelp() {
  std::printf(
      "Usage: tessera [OPTIONS] [FILE]\n"
      "Designs label templates for the RK31 series of serial thermal label printers.\n"
      "\n"
      "  FILE             a template file (.txt) to open\n"
      "  --device PATH    talk to the printer on this serial device for this run,\n"
      "                   whatever port the communication setup names\n"
      "  --help           show this text and exit\n"
      "  --version        show the version and exit\n"
      "\n"
      "Settings are kept in %s\n"
      "(set TESSERA_CONFIG_DIR to keep them elsewhere).\n",
      tessera::SettingsDirectory().c_str());
}

// Whether the toolkit can show a window: without one it would abort with a long message.
bool DisplayAvailable(int argc, char** argv) {
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "-platform") == 0) return true;
  return false;
}

// Reports, once, how long the program took to paint its main window.
class TFirstPaintTimer : public QObject {
 public:
  explicit TFirstPaintTimer(QElapsedTimer& started) : started_(started) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !reported_) {
      reported_ = true;
      // The wall-clock time lets a caller measure from the moment it launched the program.
      std::fprintf(stderr,
                   "tessera: first window painted after %lld ms (at %lld ms since the epoch)\n",
                   static_cast<long long>(started_.elapsed()),
                   static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QElapsedTimer& started_;
  bool reported_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QElapsedTimer started;
  started.start();
  // Answered before anything needs a display.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      PrintHelp();
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("tessera %s%s\n", TESSERA_VERSION, TESSERA_PRERELEASE ? " PRE-RELEASE" : "");
      return 0;
    }
  }

  if (!DisplayAvailable(argc, argv)) {
    std::fprintf(stderr,
                 "tessera: no display to show the window on (DISPLAY is not set); "
                 "tessera-cli does the same work without one\n");
    return 1;
  }

  try {
    // The printer link comes first (it reads the port settings) and goes last (writes them).
    tessera::TProgramPrinter printer;
    QApplication app(argc, argv);  // takes the toolkit's own options out of the arguments
    QGuiApplication::setDesktopFileName("norvik-tessera");  // the installed .desktop file
    // The interface in the user's language where a translation exists: Qt's own texts (standard
    // dialogs and buttons) and the program's, compiled in; English otherwise.
    QTranslator qt_texts, program_texts;
    if (qt_texts.load(QLocale(), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
      QCoreApplication::installTranslator(&qt_texts);
    if (program_texts.load(QLocale(), "tessera", "_", ":/i18n"))
      QCoreApplication::installTranslator(&program_texts);

    QString file, device;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
      const QString& arg = args[i];
      if (arg == "--device" && i + 1 < args.size()) {
        device = args[++i];
      } else if (arg.startsWith("--device=")) {
        device = arg.mid(9);
      } else if (arg.startsWith('-') && arg.size() > 1) {
        std::fprintf(stderr, "tessera: unknown option %s (see --help)\n", qPrintable(arg));
        return 2;
      } else if (file.isEmpty()) {
        file = arg;
      } else {
        std::fprintf(stderr, "tessera: only one template file can be opened\n");
        return 2;
      }
    }
    if (!device.isEmpty()) tessera::CPrinter().DevicePath = device.toStdString();

    tessera::TProgramWindows windows;
    TFirstPaintTimer timer(started);
    if (std::getenv("TESSERA_STARTUP_TIMING")) windows.fMain().installEventFilter(&timer);
    windows.fMain().show();
    if (!file.isEmpty()) windows.fMain().OpenTemplateFile(file);
    const int status = app.exec();
    windows.fMain().removeEventFilter(&timer);
    return status;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tessera: %s\n", e.what());
    return 1;
  }
}
