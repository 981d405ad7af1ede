#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "os/application.h"
#include "os/input.h"
#include "os/message_loop.h"
#include "os/shell.h"
#include "os/tick.h"
#include "platform/tray_icon.h"

namespace platform::testing {

class FakeForm : public os::Form {
 public:
  bool IsLoading() const override { return loading; }
  bool loading = false;
};

// A tray icon on a recording shell, with a clock, a pointer and an
// application that the test moves by hand.
class TrayFixture : public ::testing::Test {
 protected:
  TrayFixture() : m_previousApp(os::SetApplication(&app)) {
    icon = std::make_unique<TrayIcon>(&form);
  }
  ~TrayFixture() override {
    icon.reset();
    os::SetApplication(m_previousApp);
  }

  // What the shell was told, as (action, image source, tip).
  struct Seen {
    os::DWORD action;
    std::string image;
    std::string tip;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> ShellCalls() const {
    std::vector<Seen> seen;
    for (const auto& call : shell.notifications) {
      seen.push_back({call.message, os::IconSource(call.data.hIcon), call.data.szTip});
    }
    return seen;
  }
  static std::string Res(const std::string& name) { return ":/icons/" + name; }

  // Lets time pass, delivering the window timer when it is due, as the event
  // loop would. Time is given in whole ticks of the timer's period.
  void Pass(std::uint32_t ms) {
    TimerManager& timers = icon->Timers();
    std::uint32_t passed = 0;
    while (passed < ms) {
      const std::uint32_t step = timers.TimerRunning() ? timers.TimerPeriod() : ms - passed;
      clock.Advance(step);
      passed += step;
      if (timers.TimerRunning() && clock.Now() - timers.ArmedAt() >= timers.NextTickMs()) {
        timers.Tick();
      }
    }
  }

  // The shell reporting mouse activity on the icon.
  void Mouse(os::LPARAM message) {
    icon->MessageWindow().Window().Send(TrayIcon::WM_TRAYNOTIFY, TrayIcon::kIconId, message);
  }

  os::ManualTickSource clock{100000};
  os::ScopedTickSource clockInstalled{&clock};
  os::RecordingShell shell;
  os::ManualInputSource input;
  os::HeadlessApplication app;
  FakeForm form;
  std::unique_ptr<TrayIcon> icon;

 private:
  os::Application* m_previousApp;
};

}  // namespace platform::testing
