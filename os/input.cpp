#include "os/input.h"

#include <atomic>

namespace os {
namespace {

class NoInput : public InputSource {
 public:
  POINT CursorPos() const override { return {}; }
  bool IsDown(int) const override { return false; }
};

NoInput g_noInput;
std::atomic<InputSource*> g_input{&g_noInput};

constexpr short kKeyDownBit = static_cast<short>(0x8000);

}  // namespace

POINT GetCursorPos() { return g_input.load()->CursorPos(); }

short GetKeyState(int virtualKey) { return g_input.load()->IsDown(virtualKey) ? kKeyDownBit : 0; }

InputSource* SetInputSource(InputSource* source) {
  InputSource* previous = g_input.exchange(source ? source : &g_noInput);
  return previous == &g_noInput ? nullptr : previous;
}

}  // namespace os
