/*
 * Keeps one pending left press so that consecutive Trigger reports can be paired into a double
 * click.
 */
#include "os/tray_activation.h"

#include "os/tick.h"

namespace os {

std::vector<UINT> TrayActivationTranslator::Translate(TrayActivation activation) {
  const std::uint32_t now = GetTickCount();
  UINT button = WM_LBUTTONDOWN;
  switch (activation) {
    case TrayActivation::Trigger:
      // The gap is unsigned, so it survives the wrap, and it is inclusive: with 500 ms, triggers
      // at 1000 and 1500 give a down then a double click, and the reset makes a third trigger
      // start over.
      if (m_pendingLeftPress && now - *m_pendingLeftPress <= m_doubleClickMs) {
        button = WM_LBUTTONDBLCLK;
        m_pendingLeftPress.reset();
      } else {
        m_pendingLeftPress = now;
      }
      break;
    case TrayActivation::DoubleClick:
      button = WM_LBUTTONDBLCLK;
      m_pendingLeftPress.reset();
      break;
    case TrayActivation::Context:
      button = WM_RBUTTONDOWN;
      m_pendingLeftPress.reset();
      break;
    case TrayActivation::Middle:
      button = WM_MBUTTONDOWN;
      m_pendingLeftPress.reset();
      break;
  }
  return {WM_MOUSEMOVE, button};
}

}  // namespace os
