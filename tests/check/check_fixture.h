#pragma once

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "check/check_cycle.h"
#include "config/profile.h"
#include "net/socket_errors.h"
#include "os/message_box.h"
#include "os/shell.h"
#include "platform/player_wave.h"
#include "platform/tray_icon.h"
#include "tests/support/scripted_ras.h"
#include "tests/support/temp_dir.h"

namespace check::testing {

// A dial-up connection that the test sets up: already open or dialled by
// Connect, which may fail.
class StandInDialer : public platform::RasDialer {
 public:
  bool IsConnected() override { return connected; }
  bool OwnConnection() const override { return own; }
  // Connect counts every call. On an open line it marks the line as not owned and returns;
  // otherwise failure may throw before the line opens, and only on success does the line become
  // open and owned.
  void Connect() override {
    ++connects;
    if (connected) {
      own = false;
      return;
    }
    if (failure) failure();
    connected = true;
    own = true;
  }
  void HangUp() override {
    // own is left as it was; Reset is what clears it.
    ++hangUps;
    connected = false;
  }
  // Returns to a closed, unowned line with no failure and zeroed counters.
  void Reset() {
    connected = own = false;
    connects = hangUps = 0;
    failure = nullptr;
  }

  bool connected = false;
  bool own = false;
  int connects = 0;
  int hangUps = 0;
  std::function<void()> failure;  // throws, when set
};

// What the cycle showed, in order.
class RecordingDisplay : public CheckDisplay {
 public:
  // Each call adds one event string, so a test can compare the whole sequence in order.
  void SetConnectingCaption(const std::string& caption) override {
    events.push_back("caption " + caption);
  }
  void ShowConnecting() override { events.push_back("show"); }
  void CloseConnecting() override { events.push_back("close"); }
  void SetBusyCursor(bool busy) override { events.push_back(busy ? "busy" : "idle"); }
  void Beep() override { events.push_back("beep"); }
  std::vector<std::string> events;
};

class SilentPlayer : public platform::TPlayerWave {
 public:
  bool Play() override { return true; }
  // Each Stop is counted, so a test can see the cycle silence a looping sound.
  void Stop() override { ++stops; }
  int stops = 0;
};

class FakeForm : public os::Form {
 public:
  // The tray icon is built on this form, which always reports that it is not loading.
  bool IsLoading() const override { return false; }
};

// One check cycle over accounts in a fresh data directory, on a dedicated
// connection, with a tray icon on a recording shell and messages recorded.
class CheckFixture : public ::testing::Test {
 protected:
  static constexpr const char* kTime = "10:42:17";

  // Loads the empty profile list from the fresh directory and goes on-line. Timer1 repeats every
  // 60 seconds, and Timer6 fires once after 500 ms.
  CheckFixture() {
    dataDir = dir.Path().string() + "/";
    config::LoadProfiles(table, dataDir, profiles);
    settings.Internet = true;
    Timer1.setInterval(60000);
    Timer6.setInterval(500);
    Timer6.setSingleShot(true);
  }

  void AddAccount(const std::string& description, const std::string& login,
                  const std::string& password, bool check = true) {
    // The table row and the in-memory list are both updated, and ProfileCount is kept equal to the
    // list size. The list is not re-sorted, so accounts are checked in the order they were added.
    config::AddProfile(table, {description, login, password, check});
    profiles.entries.push_back(description);
    profiles.ProfileCount = static_cast<int>(profiles.entries.size());
  }

  CheckContext Context() {
    // The clock always returns kTime, which makes LastCheckTime predictable.
    return {state,  settings, profiles, table,   grid,         Timer1,
            Timer6, dialer,   display,  dataDir, &trayDisplay, [] { return std::string(kTime); },
            fetch};
  }

  CheckResult Check() {
    CheckContext context = Context();
    return cycle.Run(context);
  }

  // The grid as rows of description, status and count.
  std::vector<std::vector<std::string>> Rows() const {
    std::vector<std::vector<std::string>> rows;
    for (int row = 0; row < grid.RowCount(); ++row) {
      // Column 0 holds the description and column 1 the status; the count comes from NewCount, and
      // row 0 is the title row.
      rows.push_back({grid.Cells(0, row), grid.Cells(1, row), std::to_string(grid.NewCount(row))});
    }
    return rows;
  }

  std::string Report(const std::string& description) const {
    // A report file is named after its account's description inside the data directory.
    return testsupport::ReadFile(dataDir + description);
  }

  testsupport::TempDir dir;
  std::string dataDir;
  config::ProfileTable table;
  config::ProfileList profiles;
  config::Settings settings;
  TrayState state;
  AccountGrid grid;
  QTimer Timer1;
  QTimer Timer6;
  // The phone book the dialer checks Service against.
  struct OfficePhoneBook : testsupport::ScriptedRas {
    OfficePhoneBook() { entries = {{"Office", true, ""}}; }
  } phoneBook;
  StandInDialer dialer;
  RecordingDisplay display;
  os::RecordingShell shell;
  FakeForm form;
  platform::TrayIcon tray{&form};
  SilentPlayer player;
  TrayIconDisplay trayDisplay{tray, [this]() -> platform::TPlayerWave& { return player; }};
  os::RecordingMessageSink messages;
  std::function<void(net::HttpClient&)> fetch;  // none: the real Get
  // cycle is declared last, so it is destroyed first, before any member that a run refers to.
  CheckCycle cycle;
};

}  // namespace check::testing
