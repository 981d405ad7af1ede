#include "platform/tray_message_window.h"

#include <cstdlib>

#include "os/application.h"
#include "os/message_loop.h"
#include "platform/tray_icon.h"

namespace platform {

TrayMessageWindow::TrayMessageWindow(TrayIcon& icon)
    : m_icon(icon),
      m_clickItem(
          icon.Timers().AddTimer(false, kClickWaitMs, [this](TimerItem&) { ClickCompletion(); })),
      m_exitPollItem(
          icon.Timers().AddTimer(false, kExitPollMs, [this](TimerItem&) { ExitPoll(); })),
      m_window([this](os::UINT msg, os::WPARAM wParam, os::LPARAM lParam) {
        return WindowProc(msg, wParam, lParam);
      }) {}

TrayMessageWindow::~TrayMessageWindow() {
  // The items outlive this window in the manager; they must not call back.
  m_clickItem->OnTimer = nullptr;
  m_exitPollItem->OnTimer = nullptr;
}

os::LRESULT TrayMessageWindow::WindowProc(os::UINT msg, os::WPARAM wParam, os::LPARAM lParam) {
  switch (msg) {
    case TrayIcon::WM_TRAYNOTIFY:
      Notify(lParam);
      return 0;
    case TrayIcon::WM_TRAYDEFERRED:
      m_icon.RunDeferredCall();
      return 0;
    case os::WM_QUERYENDSESSION:
      return 1;  // the session may end
    case os::WM_ENDSESSION:
      if (wParam != 0) m_icon.Deactivate();
      return 0;
    default:
      return 0;
  }
}

void TrayMessageWindow::Notify(os::LPARAM mouseMessage) {
  switch (mouseMessage) {
    case os::WM_MOUSEMOVE:
      Move();
      break;
    case os::WM_LBUTTONDOWN:
      ButtonDown(Button::Left);
      break;
    case os::WM_RBUTTONDOWN:
      ButtonDown(Button::Right);
      break;
    case os::WM_MBUTTONDOWN:
      ButtonDown(Button::Middle);
      break;
    case os::WM_LBUTTONDBLCLK:
    case os::WM_RBUTTONDBLCLK:
    case os::WM_MBUTTONDBLCLK:
      DoubleClick();
      break;
    default:
      break;  // button releases and anything else
  }
}

void TrayMessageWindow::Move() {
  m_cursor = os::GetCursorPos();
  const bool tracksEntering = m_icon.OnMouseEnter || m_icon.OnMouseExit;
  if (tracksEntering && !m_inside) {
    m_inside = true;
    m_exitPollItem->SetEnabled(true);
    if (m_icon.OnMouseEnter)
      m_icon.OnMouseEnter(m_icon, CurrentShiftState(), m_cursor.x, m_cursor.y);
    return;
  }
  if (!tracksEntering) m_inside = true;
  if (m_icon.OnMouseMove && !m_clickItem->Enabled() && m_inside) {
    m_icon.OnMouseMove(m_icon, CurrentShiftState(), m_cursor.x, m_cursor.y);
  }
}

void TrayMessageWindow::ButtonDown(Button button) {
  m_lastButton = button;
  // A double click seen before leaves its mark until the next press; without
  // this, a later single click of an icon with no double-click handler would be
  // taken for a double click and lost.
  m_doubleClick = false;
  if (button == Button::Right && m_icon.m_autoPopup && m_icon.PopupMenu) {
    os::App().SetForegroundWindow();
    os::ProcessMessages();
    m_icon.PopupMenu(m_cursor.x, m_cursor.y);
    return;
  }
  if (m_icon.OnDblClick) {
    m_clickItem->SetInterval(kClickWaitMs);
    m_clickItem->SetEnabled(true);
  } else {
    m_icon.PostDeferredCall([this](TrayIcon&) { ClickCompletion(); });
  }
}

void TrayMessageWindow::DoubleClick() {
  m_doubleClick = true;
  ClickCompletion();
}

void TrayMessageWindow::ClickCompletion() {
  m_clickItem->SetEnabled(false);
  const bool doubleClick = m_doubleClick;
  m_doubleClick = false;
  if (doubleClick) {
    if (m_icon.OnDblClick) m_icon.OnDblClick(m_icon);
  } else if (m_icon.OnClick) {
    m_icon.OnClick(m_icon);
  }
}

void TrayMessageWindow::ExitPoll() {
  try {
    const os::POINT now = os::GetCursorPos();
    if (std::abs(now.x - m_cursor.x) <= kExitDistance &&
        std::abs(now.y - m_cursor.y) <= kExitDistance) {
      return;
    }
    m_inside = false;
    // Stopped first, so a failing handler is not called again on every poll.
    m_exitPollItem->SetEnabled(false);
    if (m_icon.OnMouseExit) m_icon.OnMouseExit(m_icon, CurrentShiftState(), m_cursor.x, m_cursor.y);
  } catch (...) {
    // The poll runs from a timer: a failing handler must not end the program.
  }
}

}  // namespace platform
