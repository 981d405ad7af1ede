/*
 * Centres a window on the screen under the pointer.
 */
#include "app/window_placement.h"

#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>
#include <algorithm>

namespace app {

void CentreOnScreen(QWidget& window) {
  QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
  // With no screen under the pointer, the primary screen is used; with no screen at all, the
  // window stays where it is.
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  QRect frame = window.frameGeometry();
  frame.moveCenter(area.center());
  // The max calls keep the top-left corner inside the area, so a frame taller than the area starts
  // at the area's top.
  window.move(std::max(frame.left(), area.left()), std::max(frame.top(), area.top()));
}

}  // namespace app
