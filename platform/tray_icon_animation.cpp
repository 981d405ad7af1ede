/*
 * Each setter stores its value and, while the icon is active and animated, restarts the animation
 * through StartAnimation, which resets the frame counter.
 */
#include "platform/tray_icon_animation.h"

#include "platform/tray_icon.h"

namespace platform {

void TrayIconAnimation::SetInterval(std::uint32_t ms) {
  if (ms == m_interval) return;
  m_interval = ms;
  if (m_owner.State() == tsAnimated && m_owner.Active()) m_owner.StartAnimation();
}

void TrayIconAnimation::SetIcons(const base::StringList& icons) {
  m_icons = icons;
  if (m_owner.State() == tsAnimated && m_owner.Active()) m_owner.StartAnimation();
}

}  // namespace platform
