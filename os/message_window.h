#pragma once

#include <QtCore/QObject>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

// Hidden windows: objects that receive numbered messages, as the components of
// the program expect from their platform. A message is posted to the event loop
// and delivered to the window's handler; window timers deliver WM_TIMER.
namespace os {

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using UINT = unsigned int;
// A window is named by a handle rather than a pointer, so that a message posted
// from another thread to a window that is gone is dropped instead of delivered
// to freed memory.
using HWND = std::uintptr_t;

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_QUERYENDSESSION = 0x0011;
constexpr UINT WM_ENDSESSION = 0x0016;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_USER = 0x0400;

constexpr LPARAM MakeLParam(std::uint16_t low, std::uint16_t high) {
  return static_cast<LPARAM>((static_cast<std::uint32_t>(high) << 16) | low);
}
constexpr std::uint16_t LoWord(std::uintptr_t v) { return static_cast<std::uint16_t>(v & 0xFFFF); }
constexpr std::uint16_t HiWord(std::uintptr_t v) {
  return static_cast<std::uint16_t>((v >> 16) & 0xFFFF);
}

class MessageWindow : public QObject {
  Q_OBJECT

 public:
  using Handler = std::function<LRESULT(UINT msg, WPARAM wParam, LPARAM lParam)>;

  explicit MessageWindow(Handler handler, QObject* parent = nullptr);
  ~MessageWindow() override;

  HWND Handle() const { return m_handle; }

  // Calls the handler at once (SendMessage).
  LRESULT Send(UINT msg, WPARAM wParam, LPARAM lParam);

  // Window timers: WM_TIMER with wParam = id every interval milliseconds until
  // killed. Setting an id that runs already restarts it with the new interval.
  void SetTimer(WPARAM id, UINT intervalMs);
  void KillTimer(WPARAM id);
  bool HasTimer(WPARAM id) const { return m_timers.count(id) != 0; }

 protected:
  bool event(QEvent* e) override;
  void timerEvent(QTimerEvent* e) override;

 private:
  Handler m_handler;
  HWND m_handle;
  std::map<WPARAM, int> m_timers;  // window timer id -> Qt timer id
};

// Queues the message for the window (PostMessage). Safe from any thread.
// Returns false when no such window exists any more.
bool PostMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

// The process-wide number of a named message (RegisterWindowMessage): the
// same name gives the same number, from 0xC000 up; 0 for an empty name or when
// the range is used up.
UINT RegisterWindowMessage(const std::string& name);

// Whether the handle names a live window.
bool IsWindow(HWND window);

}  // namespace os
