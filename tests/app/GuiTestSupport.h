#pragma once
// Shared pieces of the GUI tests: a host that answers message boxes without a nested
// event loop, a private settings folder, and mouse events with explicit button state.

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/QtHost.h"

namespace tessera::testing {

class TBoxRecordingHost : public TQtHost {
 public:
  struct Box {
    TBoxKind kind;
    QString text;
  };
  std::vector<Box> boxes;
  TConfirmResult answer = TConfirmResult::Yes;
  // "Save changes?" has its own answer: Discard unless a test says otherwise.
  TConfirmResult save_answer = TConfirmResult::No;

 protected:
  TConfirmResult RunBox(TBoxKind kind, const QString& text) override {
    boxes.push_back({kind, text});
    return kind == TBoxKind::SaveChanges ? save_answer : answer;
  }
};

// Points TESSERA_CONFIG_DIR at a fresh folder for the life of a test.
class TPrivateSettings {
 public:
  TPrivateSettings() {
    char pattern[] = "/tmp/tessera-gui-XXXXXX";
    dir_ = mkdtemp(pattern);
    if (const char* old = std::getenv("TESSERA_CONFIG_DIR")) old_ = old, had_old_ = true;
    setenv("TESSERA_CONFIG_DIR", dir_.c_str(), 1);
  }
  ~TPrivateSettings() {
    if (had_old_)
      setenv("TESSERA_CONFIG_DIR", old_.c_str(), 1);
    else
      unsetenv("TESSERA_CONFIG_DIR");
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  const std::string& Dir() const { return dir_; }

 private:
  std::string dir_, old_;
  bool had_old_ = false;
};

// Sends one mouse event straight to a widget, with the buttons held after it.
inline void SendMouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                      Qt::MouseButtons held, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, held, mods);
  QApplication::sendEvent(widget, &event);
}

// A left-button drag from `from` to `to`, with one move on the way, as a user makes it.
inline void Drag(QWidget* widget, QPoint from, QPoint to,
                 Qt::KeyboardModifiers mods = Qt::NoModifier) {
  SendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, mods);
  SendMouse(widget, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton, mods);
  SendMouse(widget, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, mods);
  SendMouse(widget, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, mods);
}

}  // namespace tessera::testing
