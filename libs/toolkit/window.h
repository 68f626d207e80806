#pragma once
// A real window driven by the frame loop: Qt's events become the frame's
// events, each frame is painted into the window, and the output is applied
// (cursor, clipboard, input method, accessibility, the next repaint).

#include <QImage>
#include <functional>
#include <memory>
#include <string>

#include "toolkit/context.h"

class QGuiApplication;
class QWindow;

namespace folimo::toolkit {

// The process's Qt application, made on first use when the program has not
// made one (tests, tools): a QApplication, so that widget-based panels work.
// Honours QT_QPA_PLATFORM.
QGuiApplication& gui_app();

class Window {
 public:
  using Build = std::function<void(Context&)>;
  Window(Context& ctx, Build build, const std::string& title, Vec2 size);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  void show();
  QWindow* qwindow() const;
  // Frames run so far.
  uint64_t frames() const;
  // Runs the Qt event loop until no frame is pending or `timeout_ms` passed.
  void process_until_idle(int timeout_ms = 2000);
  // Blocks in the Qt event loop until the window closes.
  int exec();
  // The window's pixels as the screen shows them.
  QImage grab() const;
  // The image the last frame painted (device pixels).
  QImage last_frame() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

// Installs the accessibility factory that publishes toolkit windows through
// QAccessible (done by Window; exposed for tests).
void install_accessibility();

}  // namespace folimo::toolkit
