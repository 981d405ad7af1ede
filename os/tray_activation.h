#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "os/message_window.h"

// Turns what a desktop reports about its tray icon into the mouse messages that
// a notification-area icon sends to its window. Desktops differ: an XEmbed tray
// reports a press and then a double click, a StatusNotifierItem host reports
// every click alone and never a double click, and neither reports the pointer
// hovering. So two left activations within the double-click interval become a
// button down and a double click, and every activation is preceded by a mouse
// move: the first one after the pointer has left counts as it entering again.
namespace os {

enum class TrayActivation { Trigger, DoubleClick, Context, Middle };

class TrayActivationTranslator {
 public:
  explicit TrayActivationTranslator(std::uint32_t doubleClickMs) : m_doubleClickMs(doubleClickMs) {}

  // The messages, in order, for one activation reported now (GetTickCount).
  std::vector<UINT> Translate(TrayActivation activation);

 private:
  std::uint32_t m_doubleClickMs;
  // When the last left press that may still start a double click came.
  std::optional<std::uint32_t> m_pendingLeftPress;
};

}  // namespace os
