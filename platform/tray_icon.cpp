/*
 * Implements the tray icon: most setters store a value and pass it to the shell through
 * NotifyIcon, which builds the shell record, sends nothing while the owner loads and skips a
 * modify equal to the last record sent. UpdateIcon picks the image by state. In the animated
 * state, a timer item owned by the icon's manager drives AnimationStep, which calls OnAnimation,
 * then UpdateIcon, then advances the frame counter. Minimising and restoring go through one
 * deferred call posted to the message window and run with the desktop frozen by a process-wide
 * lock count.
 */
#include "platform/tray_icon.h"

#include "base/exception.h"

namespace platform {
namespace {

constexpr os::UINT kAllFlags = os::NIF_MESSAGE | os::NIF_ICON | os::NIF_TIP;

// Process-wide, as the system keeps them: a state change under way inside an
// OnStateChanging handler, and how many callers hold the desktop frozen.
bool g_stateChanging = false;
int g_desktopLocks = 0;

}  // namespace

// GetKeyState is negative while a key or button is down, so the sign picks each flag; Shift with
// the left button held gives ssShift | ssLeft = 9.
TShiftState CurrentShiftState() {
  struct Key {
    int virtualKey;
    ShiftStateFlag flag;
  };
  constexpr Key kKeys[] = {{os::VK_SHIFT, ssShift},   {os::VK_MENU, ssAlt},
                           {os::VK_CONTROL, ssCtrl},  {os::VK_LBUTTON, ssLeft},
                           {os::VK_RBUTTON, ssRight}, {os::VK_MBUTTON, ssMiddle}};
  TShiftState shift = 0;
  for (const Key& key : kKeys) {
    if (os::GetKeyState(key.virtualKey) < 0) shift |= key.flag;
  }
  return shift;
}

// The manager must exist before the message window, whose constructor adds its click and exit-poll
// items to it.
TrayIcon::TrayIcon(os::Form* owner) : m_owner(owner), m_animation(*this) {
  if (owner == nullptr) throw base::EInvalidOperation("TrayIcons must be owned by a Form !");
  m_timers = std::make_unique<TimerManager>();
  m_timers->SetEnabled(true);
  m_messageWindow = std::make_unique<TrayMessageWindow>(*this);
  m_animation.m_timerItem =
      m_timers->AddTimer(false, m_animation.Interval(), [this](TimerItem&) { AnimationStep(); });
  os::Application& app = os::App();
  app.OnMinimize = [this] { AppMinimized(); };
  app.OnRestore = [this] { AppRestored(); };
}

// Deactivate runs while the message window still exists, so the shell is told to drop the icon;
// the cleared handler stops the animation item from calling back into this icon.
TrayIcon::~TrayIcon() {
  Deactivate();
  os::Application& app = os::App();
  app.OnMinimize = nullptr;
  app.OnRestore = nullptr;
  m_messageWindow.reset();
  m_animation.m_timerItem->OnTimer = nullptr;
  m_timers.reset();
}

void TrayIcon::SetIcon(os::HICON icon) {
  m_icon = icon;
  UpdateIcon();
}

void TrayIcon::SetDisabledIcon(os::HICON icon) {
  m_disabledIcon = icon;
  UpdateIcon();
}

void TrayIcon::SetActive(bool active) {
  if (active) {
    Activate();
  } else {
    Deactivate();
  }
}

void TrayIcon::SetHint(const std::string& hint) {
  if (hint == m_hint) return;
  m_hint = hint;
  // SetShowHint rebuilds the tip and tells the shell when the icon is active.
  if (m_showHint) SetShowHint(true);
}

void TrayIcon::SetShowHint(bool showHint) {
  m_showHint = showHint;
  RebuildTip();
  if (m_active) Modify();
}

// The hint is cut to kMaxHint characters; with the hint hidden, the tip is empty.
void TrayIcon::RebuildTip() { m_tip = m_showHint ? m_hint.substr(0, kMaxHint) : std::string(); }

void TrayIcon::SetState(TrayIconState state) {
  // The flag is cleared before raising, so later calls outside the handler are not refused too.
  if (g_stateChanging) {
    g_stateChanging = false;
    throw base::EInvalidOperation(
        "You cannot modify the state property in the OnStateChanging event !!!");
  }
  // The state is only stored here; Activate or Loaded applies it later.
  if (!m_active || Loading()) {
    m_state = state;
    return;
  }
  if (state == m_state) return;
  if (OnStateChanging) {
    g_stateChanging = true;
    try {
      OnStateChanging(*this, state);
    } catch (...) {
      g_stateChanging = false;
      throw;
    }
    g_stateChanging = false;
  }
  // The handler gets newState by reference and may turn it back into the current state.
  if (state == m_state) return;
  if (m_state == tsAnimated) StopAnimation();
  m_state = state;
  UpdateIcon();
  if (m_state == tsAnimated) StartAnimation();
}

void TrayIcon::Loaded() {
  if (!m_active) return;
  // Cleared so that Activate, which returns at once for an active icon, sends NIM_ADD now that
  // loading is over.
  m_active = false;
  Activate();
}

void TrayIcon::Activate() {
  if (m_active) return;
  // Activate relies on this order of steps.
  UpdateIcon();  // still inactive: the image is chosen, the shell is not told
  m_active = true;
  m_flags = kAllFlags;
  NotifyIcon(os::NIM_ADD);
  if (m_state == tsAnimated) StartAnimation();
}

void TrayIcon::Deactivate() {
  if (!m_active) return;
  m_active = false;
  if (m_state == tsAnimated) StopAnimation();
  NotifyIcon(os::NIM_DELETE);
}

void TrayIcon::Modify() {
  m_flags = kAllFlags;
  NotifyIcon(os::NIM_MODIFY);
}

void TrayIcon::NotifyIcon(os::DWORD action) {
  if (Loading()) return;
  os::NotifyIconData data;
  data.hWnd = m_messageWindow->Handle();
  data.uID = kIconId;
  data.uFlags = m_flags;
  data.uCallbackMessage = WM_TRAYNOTIFY;
  data.hIcon = m_current;
  data.szTip = m_tip;
  // Only a modify is skipped; NIM_ADD and NIM_DELETE always reach the shell.
  if (action == os::NIM_MODIFY && m_shown == data) return;
  os::Shell_NotifyIcon(action, data);
  if (action == os::NIM_DELETE) {
    m_shown.reset();
  } else {
    m_shown = data;
  }
}

void TrayIcon::UpdateIcon() {
  switch (m_state) {
    case tsEnabled:
      m_current = m_icon;
      break;
    case tsDisabled:
      m_current = m_disabledIcon;
      break;
    case tsAnimated:
      // A missing frame file keeps the image, whoever asks for the frame:
      // raising from the State writer would leave the animation stopped.
      try {
        LoadFrame(m_animation.m_frameIndex);
      } catch (const base::EFOpenError&) {
      }
      break;
  }
  if (m_active) Modify();
}

void TrayIcon::LoadFrame(int index) {
  const base::StringList& icons = m_animation.m_icons;
  // An index out of range, as with an empty list, keeps the current image.
  if (index < 0 || static_cast<std::size_t>(index) >= icons.size()) return;
  if (m_animation.m_options == aoIconsAreFiles) {
    m_current = os::LoadIconFile(icons[index]);
  } else {
    m_current = os::LoadIcon(icons[index]);
  }
}

void TrayIcon::StartAnimation() {
  TimerItem& item = *m_animation.m_timerItem;
  item.SetEnabled(false);
  m_animation.m_frameIndex = 0;
  // The step shows frame 0 and moves the counter to 1, so the timer's first tick shows frame 1.
  AnimationStep();
  // A single frame never changes: a timer for it would only wake the program.
  const bool changes = m_animation.m_icons.size() > 1 || OnAnimation;
  // The state is checked again because OnAnimation may have changed it during the step.
  if (m_state == tsAnimated && changes) {
    item.SetInterval(m_animation.m_interval);
    item.SetEnabled(true);
  }
}

void TrayIcon::StopAnimation() { m_animation.m_timerItem->SetEnabled(false); }

void TrayIcon::AnimationStep() {
  try {
    if (OnAnimation) OnAnimation(*this);
    UpdateIcon();
  } catch (const base::EFOpenError&) {
    // A missing frame file: the animation goes on with the next frame.
  }
  // With three frames the counter runs 0, 1, 2, 0; with one frame or none it stays 0.
  const int last = static_cast<int>(m_animation.m_icons.size()) - 1;
  m_animation.m_frameIndex = m_animation.m_frameIndex >= last ? 0 : m_animation.m_frameIndex + 1;
}

void TrayIcon::PostDeferredCall(NotifyEvent method) {
  // A second post before the first message is handled replaces the pending call; the first message
  // runs the newer call and the second finds nothing.
  m_deferred = std::move(method);
  os::PostMessage(m_messageWindow->Handle(), WM_TRAYDEFERRED, 0, 0);
}

void TrayIcon::RunDeferredCall() {
  if (!m_deferred) return;
  // Taken out before the call, so the method may post another deferred call.
  NotifyEvent method = std::move(m_deferred);
  m_deferred = nullptr;
  try {
    method(*this);
  } catch (...) {
    // A deferred call runs from the message queue: nobody is there to catch it.
  }
}

void TrayIcon::MinimizeApp() {
  PostDeferredCall([](TrayIcon& self) { self.DoMinimizeApp(); });
}

void TrayIcon::RestoreApp() {
  PostDeferredCall([](TrayIcon& self) { self.DoRestoreApp(); });
}

void TrayIcon::DoMinimizeApp() {
  os::Application& app = os::App();
  LockDesktopUpdate(true);
  app.Minimize();
  app.ShowWindow(os::SW_HIDE);  // the taskbar button goes; the tray icon stays
  LockDesktopUpdate(false);
}

void TrayIcon::DoRestoreApp() {
  os::Application& app = os::App();
  LockDesktopUpdate(true);
  if (app.IsIconic()) app.Restore();
  if (!app.IsMainFormVisible()) app.ShowMainForm();
  app.ShowWindow(os::SW_RESTORE);
  app.SetForegroundWindow();
  LockDesktopUpdate(false);
}

void TrayIcon::LockDesktopUpdate(bool lock) {
  // Only the steps to 1 and back to 0 reach the application: with two holders, the first lock
  // freezes, the second only counts, and the last release unfreezes.
  g_desktopLocks += lock ? 1 : -1;
  if (g_desktopLocks == 1) {
    os::App().LockWindowUpdate(true);
  } else if (g_desktopLocks == 0) {
    os::App().LockWindowUpdate(false);
  }
}

void TrayIcon::AppMinimized() {
  // Runs on the application's minimise event; the hiding itself is deferred until after the
  // current message.
  if (m_active && (m_options & toMinimizeToTray) != 0) MinimizeApp();
  if (OnAppMinimize) OnAppMinimize(*this);
}

void TrayIcon::AppRestored() {
  // Restores whenever the icon is active, whatever its options.
  if (m_active) RestoreApp();
  if (OnAppRestore) OnAppRestore(*this);
}

}  // namespace platform
