/*
 * Holds at most one Qt application object for this process in a function-local static. Each Ensure
 * function does nothing once any QCoreApplication exists, so the first call decides which kind is
 * made. ReleaseApplication destroys the object on request.
 */
#include "gui_app.h"

#include <QApplication>
#include <QGuiApplication>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "common/gui/gui_font.h"

namespace zephra::tools {

namespace {
std::unique_ptr<QCoreApplication>& Application() {
  static std::unique_ptr<QCoreApplication> app;
  return app;
}
}  // namespace

void EnsureGuiApplication(bool widgets) {
  if (QCoreApplication::instance()) return;
  // With no display variable and no platform chosen, the offscreen platform is set before
  // construction, because Qt picks its platform when the application is built.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  // Only critical and fatal messages reach stderr; the handler drops all other Qt messages.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::cerr << message.toStdString() << "\n";
  });
  // Qt keeps referring to argc and argv while the application lives, so they are statics rather
  // than locals.
  static int argc = 1;
  static char name[] = "zephra";
  static char* argv[] = {name, nullptr};
  if (widgets) {
    Application() = std::make_unique<QApplication>(argc, argv);
  } else {
    Application() = std::make_unique<QGuiApplication>(argc, argv);
  }
  common::gui::InstallFontSubstitutions();
}

void EnsureCoreApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "zephra";
  static char* argv[] = {name, nullptr};
  Application() = std::make_unique<QCoreApplication>(argc, argv);
}

void ReleaseApplication() { Application().reset(); }

}  // namespace zephra::tools
