#pragma once

#include "os/application.h"
#include "os/input.h"

class QWidget;

// The application services on a Linux desktop. The main form is never put on
// the screen (it only carries the program), so the program has no taskbar
// button to hide.
namespace app {

class WidgetApplication : public os::Application {
 public:
  void SetMainForm(QWidget* form) { m_mainForm = form; }

  void ShowWindow(int) override {}
  void SetForegroundWindow() override;
  bool IsMainFormVisible() const override;
  void ShowMainForm() override;
  void LockWindowUpdate(bool) override {}

 private:
  QWidget* m_mainForm = nullptr;
};

// The pointer and the keys as the desktop reports them.
class DesktopInput : public os::InputSource {
 public:
  os::POINT CursorPos() const override;
  bool IsDown(int virtualKey) const override;
};

}  // namespace app
