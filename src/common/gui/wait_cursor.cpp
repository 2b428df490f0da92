#include "wait_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace zephra::common::gui {

// Without an application object (a tool before its first window) there is no pointer to set.
WaitCursor::WaitCursor() {
  if (!qGuiApp) return;
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  active_ = true;
}

void WaitCursor::Restore() {
  if (active_ && qGuiApp) QGuiApplication::restoreOverrideCursor();
  active_ = false;
}

}  // namespace zephra::common::gui
