/*
 * Runs the built inboxer program as a child process with --dir pointing at a fresh temporary
 * directory and the profiles command. It then checks the exit status, both output streams and the
 * bytes of the inboxer.DBF table kept there. The tests cover adding, listing, changing and
 * deleting profiles, and refusals that must leave the table byte for byte as it was. They also
 * cover text the table cannot hold, tables written by other tools, a damaged table, and twenty
 * processes adding at once.
 */
#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtCore/QStringList>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/config/dbf_fixture.h"
#include "tests/support/temp_dir.h"

namespace check {
namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

// status is -1 when the program did not end with a normal exit, so a crash never matches 0, 1 or
// 2.
struct Outcome {
  int status = -1;
  std::string out, err;
};

// The built program, run on a data directory of the test's own.
Outcome Inboxer(const testsupport::TempDir& dir, const std::vector<std::string>& args) {
  QStringList arguments = {QStringLiteral("--dir"), QString::fromStdString(dir.Path().string()),
                           QStringLiteral("profiles")};
  // Arguments are passed on as UTF-8, so non-ASCII descriptions reach the program as written.
  for (const auto& a : args) arguments << QString::fromUtf8(a.data(), static_cast<int>(a.size()));
  QProcess process;
  process.start(QString::fromStdString((testsupport::BinaryDir() / "app" / "inboxer").string()),
                arguments);
  EXPECT_TRUE(process.waitForFinished(60000)) << "inboxer did not end";
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          process.readAllStandardOutput().toStdString(),
          process.readAllStandardError().toStdString()};
}

TEST(ProfilesCommand, AddsListsChangesAndDeletes) {
  testsupport::TempDir dir;
  // Listing an empty directory succeeds, prints nothing and creates the table, 194 bytes long.
  Outcome listed = Inboxer(dir, {});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out, "");
  EXPECT_EQ(ReadFile(dir.File("inboxer.DBF")).size(), 194u);

  EXPECT_EQ(Inboxer(dir, {"add", "Home", "alice", "abc"}).status, 0);
  // --off after the three values stores the profile as off, which the listing shows in its third
  // column.
  Outcome added = Inboxer(dir, {"add", "Caf\u00e9 \u00dcrlaub", "zo\u00eb", "p\u00e4ss", "--off"});
  EXPECT_EQ(added.status, 0) << added.err;
  // "--" ends the options, so "--odd" and "-x" are taken as description and login and the empty
  // string as the password.
  EXPECT_EQ(Inboxer(dir, {"add", "--", "--odd", "-x", ""}).status, 0);
  // The listing is in byte order of description: '-' (0x2D) before 'C' before 'H', whatever order
  // the profiles were added in.
  EXPECT_EQ(Inboxer(dir, {}).out,
            "--odd\t-x\ton\n"
            "Caf\u00e9 \u00dcrlaub\tzo\u00eb\toff\n"
            "Home\talice\ton\n");
  // The table holds OEM text: e acute is 0x82, u umlaut 0x9A.
  std::string bytes = ReadFile(dir.File("inboxer.DBF"));
  EXPECT_EQ(bytes.substr(193 + 173 + 1, 11), "Caf\x82 \x9Arlaub");

  EXPECT_EQ(Inboxer(dir, {"set", "Home", "--login", "alicia", "--off"}).status, 0);
  EXPECT_EQ(Inboxer(dir, {"set", "Home", "--password", "new"}).status, 0);
  EXPECT_EQ(ReadFile(dir.File("inboxer.DBF")).substr(193 + 151, 4), ">ofx")
      << "a new password keeps the stored flag";
  EXPECT_EQ(Inboxer(dir, {"delete", "Caf\u00e9 \u00dcrlaub"}).status, 0);
  EXPECT_EQ(Inboxer(dir, {}).out, "--odd\t-x\ton\nHome\talicia\toff\n");
}

// Every refusal must exit with status 2, give its reason on standard error, print nothing on
// standard output and leave the table bytes unchanged. Limits count characters:
// "0123456789012345678" is 19, one past 18.
TEST(ProfilesCommand, RefusesWrongArgumentsAndUnstorableTextWritingNothing) {
  testsupport::TempDir dir;
  ASSERT_EQ(Inboxer(dir, {"add", "Home", "alice", "abc"}).status, 0);
  const std::string before = ReadFile(dir.File("inboxer.DBF"));
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"frob"}, "unknown subcommand: frob"},
      {{"--bogus"}, "unknown option: --bogus"},
      {{"add", "a", "b"}, "wrong number of arguments for add"},
      {{"add", "a", "b", "c", "d"}, "wrong number of arguments for add"},
      {{"add", "a", "b", "c", "--login", "x"}, "unknown option: --login"},
      {{"add", "a", "b", "0123456789012345678"}, "the password is longer than 18 characters"},
      {{"add", "a", "x\u20ac", "c"},
       "the login name \"x\u20ac\" holds \"\u20ac\", which the profile table cannot hold"},
      {{"add", "\u2603", "x", "c"}, "holds \"\u2603\""},
      {{"add", "a\tb", "x", "c"}, "holds a control character"},
      {{"add", "a", "x", "\u00a5"}, "cannot store in its encoded form"},  // yen + 1 has no OEM form
      // The check cycle would stop at a blank description; lookups reach one of two alike.
      {{"add", "", "x", "c"}, "the description is empty"},
      {{"add", "  ", "x", "c"}, "the description is empty"},
      {{"add", "Home", "bob", "pw"}, "a profile named \"Home\" exists already"},
      {{"add", "Home  ", "bob", "pw"}, "a profile named \"Home  \" exists already"},
      // The table would cut these: another login, or two descriptions made one.
      {{"add", std::string(31, 'd'), "x", "c"}, "the description is longer than 30 characters"},
      {{"add", "\u00e9" + std::string(30, 'd'), "x", "c"},
       "the description is longer than 30 characters"},
      {{"add", "a", std::string(61, 'l'), "c"}, "the login name is longer than 60 characters"},
      {{"set", "Home", "--login", std::string(61, 'l')},
       "the login name is longer than 60 characters"},
      {{"delete", "Home" + std::string(30, 'x')}, "the description is longer than 30 characters"},
      {{"set", "Home"}, "set needs --login, --password, --on or --off"},
      {{"set", "Home", "--on", "--off"}, "give --on or --off once"},
      {{"set", "Home", "--login"}, "--login needs a value"},
      {{"set", "Home", "--login", "a", "--login", "b"}, "--login given twice"},
      {{"set", "Nope", "--off"}, "no profile is named \"Nope\""},
      {{"delete", "Nope"}, "no profile is named \"Nope\""},
      {{"delete", "Home", "--off"}, "delete takes no options"},
  };
  for (const auto& c : cases) {
    // The trace names the subcommand and its first argument, when there is one.
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    Outcome run = Inboxer(dir, c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadFile(dir.File("inboxer.DBF")), before);
  }
}

TEST(ProfilesCommand, ValuesAsWideAsTheirFieldsAreKeptWhole) {
  testsupport::TempDir dir;
  const std::string description = "\u00c9" + std::string(29, 'd');  // 30 characters, 31 bytes
  const std::string login(60, 'l');
  ASSERT_EQ(Inboxer(dir, {"add", description, login, "p"}).status, 0);
  // The listing gives both values back unchanged, so a 30-character description of 31 bytes and a
  // 60-character login are not cut.
  EXPECT_EQ(Inboxer(dir, {}).out, description + "\t" + login + "\ton\n");
}

// Written by another tool or an older version: such records load and can be
// changed or deleted by their description.
TEST(ProfilesCommand, ATableWithBlankAndTwinDescriptionsStillLoads) {
  // A blank description and two records both named Twin, which add itself refuses. Delete with an
  // empty description removes the blank record, and set by description leaves both Twin lines off.
  testsupport::TempDir dir;
  WriteFile(dir.File("inboxer.DBF"), dbftest::HandMadeTable({{"", "", "blank", "<", ""},
                                                             {"Twin", "", "a", "<", ""},
                                                             {"Twin", "", "b", "<", ""}}));
  Outcome listed = Inboxer(dir, {});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out, "\tblank\ton\nTwin\ta\ton\nTwin\ta\ton\n");
  EXPECT_EQ(Inboxer(dir, {"add", "New", "n", "p"}).status, 0);
  EXPECT_EQ(Inboxer(dir, {"delete", ""}).status, 0);
  EXPECT_EQ(Inboxer(dir, {"set", "Twin", "--off"}).status, 0);
  EXPECT_EQ(Inboxer(dir, {}).out, "New\tn\ton\nTwin\ta\toff\nTwin\ta\toff\n");
}

// Commands started at the same moment take turns instead of failing because
// another one changed the table first.
TEST(ProfilesCommand, ConcurrentAddsAllSucceedAndKeepEveryRecord) {
  // The table is created first. Each child then adds its own profile, P00 to P19 with logins u0 to
  // u19, and the final listing must hold all twenty in description order.
  testsupport::TempDir dir;
  ASSERT_EQ(Inboxer(dir, {}).status, 0);
  constexpr int kCommands = 20;
  const QString program =
      QString::fromStdString((testsupport::BinaryDir() / "app" / "inboxer").string());
  std::vector<std::unique_ptr<QProcess>> processes;
  for (int i = 0; i < kCommands; ++i) {
    auto process = std::make_unique<QProcess>();
    process->start(program, {QStringLiteral("--dir"), QString::fromStdString(dir.Path().string()),
                             QStringLiteral("profiles"), QStringLiteral("add"),
                             QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')),
                             QStringLiteral("u%1").arg(i), QStringLiteral("p")});
    processes.push_back(std::move(process));
  }
  std::string expected;
  for (int i = 0; i < kCommands; ++i) {
    QProcess& process = *processes[static_cast<std::size_t>(i)];
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << i << ": " << process.readAllStandardError().toStdString();
    expected +=
        QStringLiteral("P%1\tu%2\ton\n").arg(i, 2, 10, QLatin1Char('0')).arg(i).toStdString();
  }
  EXPECT_EQ(Inboxer(dir, {}).out, expected);
}

// A set or delete of a missing profile, and an add with text the table cannot hold, fail with
// status 2 and leave no table file behind.
TEST(ProfilesCommand, ChangingWhatIsNotThereCreatesNoTable) {
  testsupport::TempDir dir;
  EXPECT_EQ(Inboxer(dir, {"set", "Home", "--off"}).status, 2);
  EXPECT_EQ(Inboxer(dir, {"delete", "Home"}).status, 2);
  EXPECT_EQ(Inboxer(dir, {"add", "Home", "x\u20ac", "pw"}).status, 2);
  EXPECT_FALSE(std::filesystem::exists(dir.File("inboxer.DBF")));
}

// A character with no form in the output, and a tab inside a value, each come out as '?'. This
// keeps every record on one tab-separated line.
TEST(ProfilesCommand, ListsEveryProfileOnOneLineWhateverItHolds) {
  testsupport::TempDir dir;
  // A box-drawing line (no ANSI form) and a tab, as another tool may write them.
  WriteFile(dir.File("inboxer.DBF"), dbftest::HandMadeTable({{"Box \xC4", "", "b", "<", ""},
                                                             {"Tab\there", "", "t\tt", "<", ""}}));
  Outcome listed = Inboxer(dir, {});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out, "Box ?\t\toff\nTab?here\tt?t\ton\n");
}

// A damaged table gives status 1, not the status 2 of a refused argument, and its bytes are left
// untouched.
TEST(ProfilesCommand, ADamagedTableIsReportedAndLeftAlone) {
  testsupport::TempDir dir;
  WriteFile(dir.File("inboxer.DBF"), "\x03short");
  Outcome run = Inboxer(dir, {});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("is not a readable dBASE III table"), std::string::npos) << run.err;
  EXPECT_EQ(ReadFile(dir.File("inboxer.DBF")), "\x03short");
}

}  // namespace
}  // namespace check
