#pragma once

#include "os/input.h"
#include "os/message_window.h"

// The hidden window that the shell reports the tray icon's mouse activity to.
// It tells a single click from a double click (a click waits 400 ms for a
// second one when the icon has a double-click handler) and watches for the
// pointer leaving the icon, which the shell never reports.
namespace platform {

class TrayIcon;
class TimerItem;

class TrayMessageWindow {
 public:
  static constexpr std::uint32_t kClickWaitMs = 400;
  static constexpr std::uint32_t kExitPollMs = 70;
  // The pointer has left once it is more than this far from where it was seen.
  static constexpr int kExitDistance = 2;

  enum class Button { Left, Right, Middle };

  TrayMessageWindow(TrayIcon& icon);
  ~TrayMessageWindow();
  TrayMessageWindow(const TrayMessageWindow&) = delete;
  TrayMessageWindow& operator=(const TrayMessageWindow&) = delete;

  os::HWND Handle() const { return m_window.Handle(); }
  os::MessageWindow& Window() { return m_window; }
  bool Inside() const { return m_inside; }
  Button LastButton() const { return m_lastButton; }

 private:
  os::LRESULT WindowProc(os::UINT msg, os::WPARAM wParam, os::LPARAM lParam);
  void Notify(os::LPARAM mouseMessage);
  void Move();
  void ButtonDown(Button button);
  void DoubleClick();
  void ClickCompletion();
  void ExitPoll();

  TrayIcon& m_icon;
  Button m_lastButton = Button::Left;
  bool m_doubleClick = false;
  TimerItem* m_clickItem;     // owned by the icon's timer manager
  TimerItem* m_exitPollItem;  // owned by the icon's timer manager
  os::POINT m_cursor;         // where the pointer was at the last move
  bool m_inside = false;
  os::MessageWindow m_window;
};

}  // namespace platform
