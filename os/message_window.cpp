/*
 * Emulates window handles and posted messages on Qt objects. Each MessageWindow takes the next
 * handle in a process-wide registry when built and leaves it when destroyed; PostMessage finds the
 * object by handle and queues a custom event, which event() later hands to the handler on the
 * object's thread, while Send calls it at once. Timers map an id to a Qt timer and arrive as
 * WM_TIMER with the id in wParam.
 */
#include "os/message_window.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QTimerEvent>
#include <mutex>
#include <unordered_map>

#include "base/strings.h"

namespace os {
namespace {

// The event type that carries a posted window message.
const QEvent::Type kWindowMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class WindowMessageEvent : public QEvent {
 public:
  WindowMessageEvent(UINT msg, WPARAM wParam, LPARAM lParam)
      : QEvent(kWindowMessageEvent), m_msg(msg), m_wParam(wParam), m_lParam(lParam) {}
  UINT m_msg;
  WPARAM m_wParam;
  LPARAM m_lParam;
};

// Live windows by handle. The lock is held while posting, and a window removes
// itself under the same lock before it dies, so a poster never reaches a window
// that is being destroyed; Qt drops events still queued for a destroyed object.
struct Registry {
  std::mutex lock;
  std::unordered_map<HWND, MessageWindow*> windows;
  // Handles start at 1, so 0 never names a live window.
  HWND next = 1;
};

Registry& Windows() {
  static Registry registry;
  return registry;
}

}  // namespace

MessageWindow::MessageWindow(Handler handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler)) {
  Registry& r = Windows();
  std::lock_guard guard(r.lock);
  m_handle = r.next++;
  r.windows.emplace(m_handle, this);
}

MessageWindow::~MessageWindow() {
  Registry& r = Windows();
  std::lock_guard guard(r.lock);
  r.windows.erase(m_handle);
}

LRESULT MessageWindow::Send(UINT msg, WPARAM wParam, LPARAM lParam) {
  return m_handler ? m_handler(msg, wParam, lParam) : 0;
}

void MessageWindow::SetTimer(WPARAM id, UINT intervalMs) {
  // Setting an id that is already running replaces its timer, so the old interval never fires
  // again.
  KillTimer(id);
  m_timers[id] = startTimer(static_cast<int>(intervalMs), Qt::PreciseTimer);
}

void MessageWindow::KillTimer(WPARAM id) {
  auto it = m_timers.find(id);
  if (it == m_timers.end()) return;
  killTimer(it->second);
  m_timers.erase(it);
}

bool MessageWindow::event(QEvent* e) {
  if (e->type() == kWindowMessageEvent) {
    auto* m = static_cast<WindowMessageEvent*>(e);
    Send(m->m_msg, m->m_wParam, m->m_lParam);
    return true;
  }
  return QObject::event(e);
}

void MessageWindow::timerEvent(QTimerEvent* e) {
  // Finds the caller's id for the Qt timer by scanning the map; a timer id not in it is ignored.
  for (const auto& [id, qtId] : m_timers) {
    if (qtId == e->timerId()) {
      Send(WM_TIMER, id, 0);
      return;
    }
  }
}

bool PostMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  Registry& r = Windows();
  std::lock_guard guard(r.lock);
  auto it = r.windows.find(window);
  if (it == r.windows.end()) return false;
  // Qt takes the event and deletes it after delivery, or when the window dies first.
  QCoreApplication::postEvent(it->second, new WindowMessageEvent(msg, wParam, lParam));
  return true;
}

bool IsWindow(HWND window) {
  Registry& r = Windows();
  std::lock_guard guard(r.lock);
  return r.windows.count(window) != 0;
}

UINT RegisterWindowMessage(const std::string& name) {
  constexpr UINT kFirst = 0xC000;
  constexpr UINT kLast = 0xFFFF;
  if (name.empty()) return 0;
  static std::mutex lock;
  static std::map<std::string, UINT> numbers;
  std::lock_guard guard(lock);
  auto it = numbers.find(base::UpperCase(name));
  if (it != numbers.end()) return it->second;
  // Numbers follow the order of first registration: the first name gets 0xC000, the second 0xC001,
  // and names differing only in case share one. Once 16384 names hold numbers, a new one gets 0.
  const UINT number = kFirst + static_cast<UINT>(numbers.size());
  if (number > kLast) return 0;
  numbers.emplace(base::UpperCase(name), number);
  return number;
}

}  // namespace os
