#pragma once

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <memory>
#include <string>
#include <vector>

#include "app/connecting_window.h"
#include "app/new_mail_window.h"
#include "app/options_window.h"
#include "app/tray_controller.h"
#include "os/application.h"
#include "os/shell.h"
#include "tests/support/temp_dir.h"

namespace app::testing {

class RecordingDialer : public platform::RasDialer {
 public:
  const base::StringList& Entries() override { return entries; }
  void SetService(const std::string& service) override {
    services.push_back(service);
    platform::RasDialer::SetService(service);
  }
  bool OwnConnection() const override { return own; }
  void HangUp() override { ++hangUps; }
  base::StringList entries;
  std::vector<std::string> services;
  bool own = false;
  int hangUps = 0;
};

class RecordingPlayer : public platform::TPlayerWave {
 public:
  bool Play() override {
    plays.push_back({WaveName, Async, Loop});
    playing = true;
    return true;
  }
  void Stop() override {
    ++stops;
    playing = false;
  }
  bool Playing() const override { return playing; }

  struct Played {
    std::string wave;
    bool async, loop;
    bool operator==(const Played&) const = default;
  };
  std::vector<Played> plays;
  int stops = 0;
  bool playing = false;
};

class RecordingGoToWeb : public platform::TGoToWeb {
 public:
  bool Go() override {
    urls.push_back(Url);
    return true;
  }
  std::vector<std::string> urls;
};

// The four windows of the program, created as at start-up, on a recording
// shell and a headless application; checks are counted instead of run.
class TrayController : public ::testing::Test {
 protected:
  TrayController() : m_previousApp(os::SetApplication(&app)) {
    auto dialerOwned = std::make_unique<RecordingDialer>();
    dialer = dialerOwned.get();
    trayApp = std::make_unique<TForm3>(std::move(dialerOwned));
    trayApp->CheckCycle = [this](TForm3& form) {
      checks.push_back({form.ByHand, os::App().IsIconic()});
    };
    auto webOwned = std::make_unique<RecordingGoToWeb>();
    trayWeb = webOwned.get();
    trayApp->GoToWeb1 = std::move(webOwned);
    newMail = std::make_unique<TForm2>(*trayApp);
    trayApp->NewMailWindow = newMail.get();
    webOwned = std::make_unique<RecordingGoToWeb>();
    windowWeb = webOwned.get();
    newMail->GoToWeb1 = std::move(webOwned);
    MakeOptionsWindow();
    connecting = std::make_unique<TForm9>(*trayApp);
    trayApp->ConnectingWindow = connecting.get();
  }
  ~TrayController() override {
    connecting.reset();
    options.reset();
    newMail.reset();
    trayApp.reset();
    os::SetApplication(m_previousApp);
  }

  // The options window as the program creates it at start-up, on the data
  // directory's files as they are now.
  void MakeOptionsWindow() {
    options = std::make_unique<TForm1>(*trayApp, dataDir.Path().string() + "/");
    trayApp->OptionsWindow = options.get();
    auto playerOwned = std::make_unique<RecordingPlayer>();
    player = playerOwned.get();
    options->SetPlayerWave(std::move(playerOwned));
  }
  // As at the end of one run and the start of the next.
  void RestartOptionsWindow() {
    trayApp->OptionsWindow = nullptr;
    options.reset();
    MakeOptionsWindow();
  }

  // What the expiry of a running timer delivers, at once: a test steps the
  // program's timers itself instead of racing them against a deadline that a
  // loaded machine can miss.
  static void Expire(QTimer& timer) {
    ASSERT_TRUE(timer.isActive()) << timer.objectName().toStdString() << " is not running";
    QTimerEvent expiry(timer.timerId());
    QCoreApplication::sendEvent(&timer, &expiry);
  }

  Settings& settings() { return options->LiveSettings(); }
  std::string TrayImage() const { return os::IconSource(trayApp->TrayIcon->CurrentImage()); }

  struct Check {
    bool byHand;
    bool minimized;
  };

  testsupport::TempDir dataDir;
  os::RecordingShell shell;
  os::HeadlessApplication app;
  RecordingDialer* dialer;
  RecordingPlayer* player;
  RecordingGoToWeb* trayWeb;    // the tray menu's browser launcher
  RecordingGoToWeb* windowWeb;  // the new-mail window's
  std::unique_ptr<TForm3> trayApp;
  std::unique_ptr<TForm2> newMail;
  std::unique_ptr<TForm1> options;
  std::unique_ptr<TForm9> connecting;
  std::vector<Check> checks;

 private:
  os::Application* m_previousApp;
};

}  // namespace app::testing
