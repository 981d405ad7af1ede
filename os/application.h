#pragma once

#include <functional>

// The application object's window services that components call: minimising
// and restoring the whole program, its taskbar button, bringing it forward.
// The widget layer installs the real one; without it (tests, the command line)
// a headless one keeps the state so the callers' effects can be seen.
namespace os {

class Application {
 public:
  virtual ~Application() = default;

  // The same for every application: the main form is never on the screen,
  // so minimising and restoring change the program's state alone.
  void Minimize();  // then fires OnMinimize; nothing when already minimised
  void Restore();   // then fires OnRestore; nothing when not minimised
  bool IsIconic() const { return m_iconic; }
  // The application's taskbar window: SW_HIDE removes its button, SW_RESTORE brings it back.
  virtual void ShowWindow(int showCommand) = 0;
  virtual void SetForegroundWindow() = 0;
  virtual bool IsMainFormVisible() const = 0;
  virtual void ShowMainForm() = 0;
  // Freezes (true) or thaws (false) drawing of the desktop while windows change.
  virtual void LockWindowUpdate(bool lock) = 0;

  // A component hooks these (one handler each, replacing the previous one).
  std::function<void()> OnMinimize;
  std::function<void()> OnRestore;

 private:
  bool m_iconic = false;
};

// The installed application, or the headless one.
Application& App();
// Installs app (not owned) and returns the previous one; nullptr restores the
// headless application.
Application* SetApplication(Application* app);

// Keeps the state the calls leave, for tests and programs without widgets.
class HeadlessApplication : public Application {
 public:
  void ShowWindow(int showCommand) override { taskbarShowCommand = showCommand; }
  void SetForegroundWindow() override { ++foregroundCalls; }
  bool IsMainFormVisible() const override { return mainFormVisible; }
  void ShowMainForm() override { mainFormVisible = true; }
  void LockWindowUpdate(bool lock) override { locked = lock; }

  int taskbarShowCommand = -1;  // none yet
  int foregroundCalls = 0;
  bool mainFormVisible = false;
  bool locked = false;
};

// What a component needs of the form that owns it.
class Form {
 public:
  virtual ~Form() = default;
  // The form is still being set up from its stored properties: component
  // writers only store, and the form calls their Loaded afterwards.
  virtual bool IsLoading() const = 0;
};

}  // namespace os
