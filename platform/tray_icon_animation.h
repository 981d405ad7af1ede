#pragma once

#include <cstdint>

#include "base/strings.h"

// The animation settings of a tray icon and its frame counter. The frames are
// icon resource names or icon file names; the list may be edited in place
// while the icon animates, and the counter carries on over the edited list.
// An animation of one frame runs no timer (unless OnAnimation wants its
// steps), so a list that grows from one frame is given with SetIcons.
namespace platform {

class TrayIcon;
class TimerItem;

enum TrayIconAnimationOptions { aoIconsInExe, aoIconsAreFiles };

class TrayIconAnimation {
 public:
  static constexpr std::uint32_t kDefaultIntervalMs = 1000;

  std::uint32_t Interval() const { return m_interval; }
  // A new interval restarts a running animation from its first frame.
  void SetInterval(std::uint32_t ms);

  base::StringList& Icons() { return m_icons; }
  const base::StringList& Icons() const { return m_icons; }
  // Replaces the list; a running animation starts over from its first frame.
  void SetIcons(const base::StringList& icons);

  TrayIconAnimationOptions Options() const { return m_options; }
  void SetOptions(TrayIconAnimationOptions options) { m_options = options; }

  // The frame the next step shows.
  int FrameIndex() const { return m_frameIndex; }

 private:
  friend class TrayIcon;
  explicit TrayIconAnimation(TrayIcon& owner) : m_owner(owner) {}

  TrayIcon& m_owner;
  std::uint32_t m_interval = kDefaultIntervalMs;
  base::StringList m_icons;
  TrayIconAnimationOptions m_options = aoIconsAreFiles;
  int m_frameIndex = 0;
  TimerItem* m_timerItem = nullptr;  // owned by the icon's timer manager
};

}  // namespace platform
