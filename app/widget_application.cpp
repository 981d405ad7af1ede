/*
 * Implements the application and input services with Qt. WidgetApplication acts only on the main
 * form given through SetMainForm, and does nothing while none is set. DesktopInput reads the
 * pointer and the key and button state from the desktop.
 */
#include "app/widget_application.h"

#include <QtGui/QCursor>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace app {

void WidgetApplication::SetForegroundWindow() {
  // When no window of the program is active, nothing happens. raise() only changes the window's
  // stacking order.
  if (QWidget* window = QApplication::activeWindow()) window->raise();
}

bool WidgetApplication::IsMainFormVisible() const {
  return m_mainForm != nullptr && m_mainForm->isVisible();
}

void WidgetApplication::ShowMainForm() {
  if (m_mainForm) m_mainForm->show();
}

os::POINT DesktopInput::CursorPos() const {
  const QPoint p = QCursor::pos();
  return {p.x(), p.y()};
}

// Only Shift, Control, Alt and the three mouse buttons are mapped, each to its Qt modifier or
// button flag; any other key code reports not down.
bool DesktopInput::IsDown(int virtualKey) const {
  const Qt::KeyboardModifiers keys = QGuiApplication::queryKeyboardModifiers();
  const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
  switch (virtualKey) {
    case os::VK_SHIFT:
      return keys.testFlag(Qt::ShiftModifier);
    case os::VK_CONTROL:
      return keys.testFlag(Qt::ControlModifier);
    case os::VK_MENU:
      return keys.testFlag(Qt::AltModifier);
    case os::VK_LBUTTON:
      return buttons.testFlag(Qt::LeftButton);
    case os::VK_RBUTTON:
      return buttons.testFlag(Qt::RightButton);
    case os::VK_MBUTTON:
      return buttons.testFlag(Qt::MiddleButton);
    default:
      return false;
  }
}

}  // namespace app
