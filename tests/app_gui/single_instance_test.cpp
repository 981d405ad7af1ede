#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/new_mail_window.h"
#include "app/options_window.h"
#include "app/program_windows.h"
#include "os/application.h"
#include "os/shell.h"
#include "platform/previous_instance.h"
#include "tests/app_gui/tray_controller_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"

namespace app::testing {
namespace {

constexpr int kProcessTimeoutMs = 60000;

std::string Inboxer() { return (testsupport::BinaryDir() / "app" / "inboxer").string(); }

struct Outcome {
  int status = -1;
  std::string out, err;
};

// The built program with args, its runtime directory runtime, on the
// offscreen platform; the event loop runs while it does, so the windows of
// this process answer it.
Outcome Run(const std::string& runtime, const QStringList& args) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("INBOXER_TRACE_SHELL"), QStringLiteral("1"));
  process.setProcessEnvironment(env);
  QSignalSpy finished(&process, &QProcess::finished);
  process.start(QString::fromStdString(Inboxer()), args);
  EXPECT_TRUE(finished.wait(kProcessTimeoutMs)) << "inboxer did not end";
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          process.readAllStandardOutput().toStdString(),
          process.readAllStandardError().toStdString()};
}

// The program's windows in this process, as the first copy of the program
// that the built one finds running: the same file name, the same runtime
// directory.
class FirstCopy {
 public:
  FirstCopy() {
    ::chmod(runtime.Path().c_str(), 0700);
    m_instance.emplace(
        std::make_unique<platform::TPreviousInstance>(Inboxer(), runtime.Path().string()));
    auto sink = std::make_unique<os::RecordingMessageSink>();
    messages = sink.get();
    windows = std::make_unique<ProgramWindows>(data.Path().string() + "/", std::move(sink),
                                               TForm3::CheckCycleFn{},
                                               std::make_unique<RecordingDialer>());
  }
  ~FirstCopy() {
    windows.reset();
    m_instance.reset();
    os::SetApplication(m_previousApp);
  }
  FirstCopy(const FirstCopy&) = delete;
  FirstCopy& operator=(const FirstCopy&) = delete;

  // A second start of the program, on a data directory of its own.
  Outcome SecondStart() {
    testsupport::TempDir other;
    return Run(runtime.Path().string(),
               {QStringLiteral("--dir"), QString::fromStdString(other.Path().string())});
  }
  // The profiles command on this copy's data directory.
  Outcome Profiles(const QStringList& args) {
    return Run(runtime.Path().string(),
               QStringList{QStringLiteral("--dir"), QString::fromStdString(data.Path().string()),
                           QStringLiteral("profiles")} +
                   args);
  }

  testsupport::TempDir runtime;
  testsupport::TempDir data;
  os::RecordingMessageSink* messages = nullptr;

 private:
  os::RecordingShell m_shell;
  os::HeadlessApplication m_app;
  os::Application* m_previousApp = os::SetApplication(&m_app);
  std::optional<platform::ScopedPreviousInstance> m_instance;

 public:
  std::unique_ptr<ProgramWindows> windows;
};

TEST(SingleInstance, ASecondStartEndsAtOnceAndBringsTheOpenWindowForward) {
  FirstCopy first;
  TForm1& options = *first.windows->options;
  TForm2& newMail = *first.windows->newMail;

  // Nothing open: nothing shows, and the second copy still ends.
  Outcome second = first.SecondStart();
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.err.find("NIM_ADD"), std::string::npos) << second.err;
  EXPECT_FALSE(options.isVisible());
  EXPECT_FALSE(newMail.isVisible());

  // The options window open but minimised, another window in front.
  first.windows->trayApp->Options1Click();
  options.showMinimized();
  QWidget elsewhere;
  elsewhere.show();
  elsewhere.activateWindow();
  ASSERT_TRUE(testsupport::WaitFor([&] { return QApplication::activeWindow() == &elsewhere; },
                                   kProcessTimeoutMs));
  second = first.SecondStart();
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.err.find("NIM_ADD"), std::string::npos) << second.err;
  EXPECT_FALSE(options.isMinimized());
  EXPECT_TRUE(testsupport::WaitFor([&] { return QApplication::activeWindow() == &options; },
                                   kProcessTimeoutMs));
  EXPECT_FALSE(newMail.isVisible()) << "a window that was not open stays closed";
}

std::vector<std::string> ComboItems(const QComboBox& combo) {
  std::vector<std::string> items;
  for (int i = 0; i < combo.count(); ++i) items.push_back(combo.itemText(i).toStdString());
  return items;
}

TEST(SingleInstance, TheProfilesCommandBesideTheProgramChangesWhatItShows) {
  FirstCopy first;
  TForm1& options = *first.windows->options;
  using Items = std::vector<std::string>;
  auto shows = [&](const Items& expected) {
    return testsupport::WaitFor(
        [&] {
          return options.Profiles().entries == expected &&
                 ComboItems(*options.ComboBox1) == expected;
        },
        kProcessTimeoutMs);
  };
  Outcome added = first.Profiles({QStringLiteral("add"), QStringLiteral("Home"),
                                  QStringLiteral("alice"), QStringLiteral("abc")});
  ASSERT_EQ(added.status, 0) << added.err;
  EXPECT_TRUE(shows({"Home"})) << "the program's list did not follow the table";
  EXPECT_EQ(options.Edit1->text(), QStringLiteral("alice"));

  // While a profile is being added in the window, the list stays as it is;
  // Cancel ends the edit and the list follows.
  first.windows->trayApp->Options1Click();
  options.Button1->click();
  added = first.Profiles(
      {QStringLiteral("add"), QStringLiteral("Work"), QStringLiteral("bob"), QStringLiteral("pw")});
  ASSERT_EQ(added.status, 0) << added.err;
  testsupport::Pump(500);
  EXPECT_EQ(ComboItems(*options.ComboBox1), Items{"Home"});
  options.Button3->click();
  EXPECT_TRUE(shows({"Home", "Work"}));

  // The profile shown stays shown; a deleted one goes.
  options.ComboBox1->setCurrentIndex(1);
  Outcome changed = first.Profiles({QStringLiteral("set"), QStringLiteral("Work"),
                                    QStringLiteral("--login"), QStringLiteral("carol")});
  ASSERT_EQ(changed.status, 0) << changed.err;
  EXPECT_TRUE(testsupport::WaitFor([&] { return options.Edit1->text() == QStringLiteral("carol"); },
                                   kProcessTimeoutMs));
  EXPECT_EQ(options.ComboBox1->currentText(), QStringLiteral("Work"));
  Outcome deleted = first.Profiles({QStringLiteral("delete"), QStringLiteral("Home")});
  ASSERT_EQ(deleted.status, 0) << deleted.err;
  EXPECT_TRUE(shows({"Work"}));

  // The table is whole: the command reads back what both wrote.
  first.windows->options->Button1->click();
  options.Edit3->setText(QStringLiteral("Mine"));
  options.Edit1->setText(QStringLiteral("dave"));
  options.Button2->click();
  EXPECT_TRUE(shows({"Mine", "Work"}));
  Outcome listed = first.Profiles({});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_NE(listed.out.find("Mine\tdave\t"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("Work\tcarol\t"), std::string::npos) << listed.out;
  EXPECT_EQ(first.messages->messages, std::vector<std::string>{});
}

}  // namespace
}  // namespace app::testing
