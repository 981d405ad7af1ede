#pragma once

#include "os/seam.h"

// The pointer's position and the state of keys and mouse buttons
// (GetCursorPos, GetKeyState). The desktop installs its source at start-up;
// tests install one they move by hand.
namespace os {

struct POINT {
  int x = 0;
  int y = 0;
  bool operator==(const POINT&) const = default;
};

constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;  // Alt

class InputSource {
 public:
  virtual ~InputSource() = default;
  virtual POINT CursorPos() const = 0;
  virtual bool IsDown(int virtualKey) const = 0;
};

POINT GetCursorPos();
// The high bit is set while the key or button is down.
short GetKeyState(int virtualKey);

// Installs source (not owned) and returns the previous one; nullptr restores
// the built-in source: the pointer at the origin, nothing pressed.
InputSource* SetInputSource(InputSource* source);

// A pointer and keys for tests, installed for the object's lifetime.
class ManualInputSource : public InputSource {
 public:
  POINT CursorPos() const override { return cursor; }
  bool IsDown(int virtualKey) const override { return virtualKey == downKey; }

  POINT cursor;
  int downKey = 0;

 private:
  ScopedInstall<InputSource, SetInputSource> m_installed{this};
};

}  // namespace os
