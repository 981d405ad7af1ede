/*
 * Answers pointer and key queries from whichever InputSource the seam holds, starting with one
 * that reports the origin and nothing pressed; GetKeyState turns a pressed key into the high bit.
 */
#include "os/input.h"

#include "os/seam.h"

namespace os {
namespace {

class NoInput : public InputSource {
 public:
  POINT CursorPos() const override { return {}; }
  bool IsDown(int) const override { return false; }
};

NoInput g_noInput;
constinit Seam<InputSource> g_input{g_noInput};

constexpr short kKeyDownBit = static_cast<short>(0x8000);

}  // namespace

POINT GetCursorPos() { return g_input.Current().CursorPos(); }

short GetKeyState(int virtualKey) { return g_input.Current().IsDown(virtualKey) ? kKeyDownBit : 0; }

InputSource* SetInputSource(InputSource* source) { return g_input.Install(source); }

}  // namespace os
