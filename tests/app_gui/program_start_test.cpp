/*
 * Starts the program's windows the way the tray program does, on a temporary data directory, and
 * checks what reaches its message boxes during start-up. ProgramStart installs a headless
 * application for its own lifetime and builds ProgramWindows on a recording message sink. On
 * destruction it drops the windows first and only then puts the previous application back. One
 * test feeds settings with bad values and expects one box per bad value, in file order. The other
 * runs every damaged-table case and expects that case's message last, an empty profile list, and a
 * manual check that adds no box and leaves the periodic timer running.
 */
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/program_windows.h"
#include "os/application.h"
#include "os/message_box.h"
#include "os/shell.h"
#include "tests/app_gui/tray_controller_fixture.h"
#include "tests/check/damaged_tables.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace app::testing {
namespace {

// The program's windows as the tray program creates them, on a recording shell
// and a headless application, with the message boxes recorded.
class ProgramStart {
 public:
  explicit ProgramStart(const testsupport::TempDir& dir)
      : m_previousApp(os::SetApplication(&m_app)) {
    auto sink = std::make_unique<Recorder>();
    // The raw pointer is taken before the sink is moved into ProgramWindows as a unique_ptr;
    // Messages reads through it for as long as windows lives.
    m_messages = sink.get();
    // The data directory is passed with a trailing slash, and the check cycle is passed empty.
    windows = std::make_unique<ProgramWindows>(dir.Path().string() + "/", std::move(sink),
                                               TForm3::CheckCycleFn{},
                                               std::make_unique<RecordingDialer>());
  }
  ~ProgramStart() {
    // The windows go first, while the headless application they were built on is still installed;
    // the previous application is restored only after that.
    windows.reset();
    os::SetApplication(m_previousApp);
  }
  ProgramStart(const ProgramStart&) = delete;
  ProgramStart& operator=(const ProgramStart&) = delete;

  // What the boxes showed until now.
  std::vector<std::string> Messages() const { return m_messages->messages; }

 private:
  // Records what it is shown once installed, as the program's boxes show it.
  struct Recorder : os::MessageSink {
    void Show(const std::string& text) override { messages.push_back(text); }
    std::vector<std::string> messages;
  };

  os::RecordingShell m_shell;
  os::HeadlessApplication m_app;
  os::Application* m_previousApp;
  Recorder* m_messages;

 public:
  std::unique_ptr<ProgramWindows> windows;
};

TEST(ProgramStart, WhatTheSettingsSayAtStartReachesAMessageBox) {
  testsupport::TempDir dir;
  // Three bad values, each giving its own box in file order: Time is not a number, RAS=3 gives a
  // list-index message, and LoginHost contains a space.
  testsupport::WriteFile(dir.File("ROZAZAV.INI"),
                         "[Options]\r\nTime=ten\r\nRAS=3\r\nLoginHost=mail host\r\n");
  ProgramStart start(dir);
  EXPECT_EQ(start.Messages(),
            (std::vector<std::string>{"'ten' is not a valid integer value",
                                      "List index out of bounds (2)",
                                      "'mail host' is not a valid LoginHost value"}));
}

TEST(ProgramStart, ATableThatCannotBeReadIsShownAndTheProgramRunsWithoutAccounts) {
  // Each damaged-table case prepares the directory its own way, and SCOPED_TRACE names the case in
  // any failure.
  for (const check::testing::DamagedTable& c : check::testing::DamagedTables()) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir dir;
    c.prepare(dir);
    std::optional<testsupport::FileSizeLimit> full;
    // For cases marked full, a file size limit of 0 is in force only while the program starts. It
    // is reset right after construction, so the later steps run unlimited.
    if (c.full) full.emplace(0);
    ProgramStart start(dir);
    full.reset();
    const std::vector<std::string> shown = start.Messages();
    // ASSERT rather than EXPECT, because calling back() on an empty vector would be undefined.
    ASSERT_FALSE(shown.empty());
    // Only the last box is checked, and only for containing the case's message.
    EXPECT_NE(shown.back().find(c.message), std::string::npos) << shown.back();
    TForm1& options = *start.windows->options;
    EXPECT_TRUE(options.Profiles().entries.empty());
    EXPECT_EQ(options.Profiles().ProfileCount, 0);

    // A check finds no accounts, says nothing and keeps the periodic check.
    TForm3& trayApp = *start.windows->trayApp;
    trayApp.CheckEmail1Click();
    // The number of boxes is unchanged, so a check with no accounts shows nothing.
    EXPECT_EQ(start.Messages().size(), shown.size());
    EXPECT_TRUE(trayApp.Timer1->isActive());
  }
}

}  // namespace
}  // namespace app::testing
