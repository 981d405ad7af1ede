#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "os/application.h"
#include "os/input.h"
#include "os/shell.h"
#include "platform/timer_manager.h"
#include "platform/tray_icon_animation.h"
#include "platform/tray_message_window.h"

// Keeps one icon in the desktop's notification area: its image (normal,
// disabled or an animation of icon frames), its hint, clicks turned into
// OnClick and OnDblClick, the pointer entering and leaving, and minimising the
// program into the tray.
namespace platform {

enum TrayIconState { tsEnabled, tsDisabled, tsAnimated };

enum TrayIconOption : unsigned { toMinimizeToTray = 1u << 0 };
using TrayIconOptions = unsigned;

// Keys and buttons held at the moment of a mouse event.
enum ShiftStateFlag : unsigned {
  ssShift = 1u << 0,
  ssAlt = 1u << 1,
  ssCtrl = 1u << 2,
  ssLeft = 1u << 3,
  ssRight = 1u << 4,
  ssMiddle = 1u << 5,
};
using TShiftState = unsigned;
TShiftState CurrentShiftState();

class TrayIcon {
 public:
  using NotifyEvent = std::function<void(TrayIcon& sender)>;
  using MouseEvent = std::function<void(TrayIcon& sender, TShiftState shift, int x, int y)>;
  using StateChangingEvent = std::function<void(TrayIcon& sender, TrayIconState& newState)>;
  using Popup = std::function<void(int x, int y)>;

  static constexpr os::UINT WM_TRAYNOTIFY = os::WM_USER + 100;
  static constexpr os::UINT WM_TRAYDEFERRED = os::WM_USER + 101;
  static constexpr os::UINT kIconId = 42;
  static constexpr std::size_t kMaxHint = os::kNotifyTipSize - 1;

  // owner must be given: "TrayIcons must be owned by a Form !" otherwise.
  explicit TrayIcon(os::Form* owner);
  virtual ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  os::HICON Icon() const { return m_icon; }
  void SetIcon(os::HICON icon);
  os::HICON DisabledIcon() const { return m_disabledIcon; }
  void SetDisabledIcon(os::HICON icon);
  TrayIconAnimation& Animation() { return m_animation; }

  bool Active() const { return m_active; }
  void SetActive(bool active);
  bool AutoPopup() const { return m_autoPopup; }
  void SetAutoPopup(bool autoPopup) { m_autoPopup = autoPopup; }
  const std::string& Hint() const { return m_hint; }
  void SetHint(const std::string& hint);
  bool ShowHint() const { return m_showHint; }
  void SetShowHint(bool showHint);
  TrayIconState State() const { return m_state; }
  void SetState(TrayIconState state);
  TrayIconOptions Options() const { return m_options; }
  void SetOptions(TrayIconOptions options) { m_options = options; }
  // Shows the menu at a screen position and returns when it closes.
  Popup PopupMenu;

  NotifyEvent OnAnimation;
  NotifyEvent OnAppMinimize;
  NotifyEvent OnAppRestore;
  NotifyEvent OnClick;
  NotifyEvent OnDblClick;
  MouseEvent OnMouseMove;
  MouseEvent OnMouseEnter;
  MouseEvent OnMouseExit;
  StateChangingEvent OnStateChanging;

  // The owner calls this once its stored properties are set: an icon marked
  // active while the owner was loading is registered with the shell now.
  void Loaded();

  // Each runs as a deferred call, after the current message has been handled.
  virtual void RestoreApp();
  virtual void MinimizeApp();
  // Nested: the desktop is frozen while any caller holds it.
  virtual void LockDesktopUpdate(bool lock);

  // The image the shell is given now, and the window the shell reports to.
  os::HICON CurrentImage() const { return m_current; }
  TrayMessageWindow& MessageWindow() { return *m_messageWindow; }
  TimerManager& Timers() { return *m_timers; }

 private:
  friend class TrayIconAnimation;
  friend class TrayMessageWindow;

  bool Loading() const { return m_owner->IsLoading(); }
  void Activate();
  void Deactivate();
  void Modify();
  void NotifyIcon(os::DWORD action);
  void UpdateIcon();
  void LoadFrame(int index);
  void RebuildTip();
  void StartAnimation();
  void StopAnimation();
  void AnimationStep();
  void PostDeferredCall(NotifyEvent method);
  void RunDeferredCall();
  void DoMinimizeApp();
  void DoRestoreApp();
  void AppMinimized();
  void AppRestored();

  os::Form* m_owner;
  std::unique_ptr<TimerManager> m_timers;
  std::unique_ptr<TrayMessageWindow> m_messageWindow;
  TrayIconAnimation m_animation;
  os::HICON m_icon = 0;
  os::HICON m_disabledIcon = 0;
  os::HICON m_current = 0;
  bool m_active = false;
  bool m_autoPopup = false;
  std::string m_hint;
  bool m_showHint = true;
  TrayIconState m_state = tsEnabled;
  TrayIconOptions m_options = toMinimizeToTray;
  os::UINT m_flags = 0;
  std::string m_tip;
  // The record the shell holds now: an unchanged one is not sent again, so an
  // animation of one frame (or of equal frames) costs the desktop nothing.
  std::optional<os::NotifyIconData> m_shown;
  NotifyEvent m_deferred;  // the single pending deferred call
};

}  // namespace platform
