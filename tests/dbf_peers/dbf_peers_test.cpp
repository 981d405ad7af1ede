/*
 * Checks that the profile table file works with outside readers and writers. Shell scripts in
 * PeersDir drive a Python dbf reader and writer and LibreOffice, and the built inboxer program is
 * run from the command line. Execute runs a process through QProcess with a given environment and
 * returns its exit code, standard output and standard error. CsvLine builds the CSV that the
 * reader scripts print, so whole outputs compare as strings. One test writes a table with
 * ProfileTable and reads it with both peers; the other has the Python script write a table, then
 * changes it through the program's profiles command.
 */
#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QStringList>
#include <string>
#include <vector>

#include "config/password.h"
#include "config/profile.h"
#include "config/profile_table.h"
#include "tests/support/temp_dir.h"

namespace config {
namespace {

using testsupport::ReadFile;

// status stays -1 unless the process exited normally.
struct Outcome {
  int status = -1;
  std::string out, err;
};

// Arguments are passed as UTF-8; a crash or a timeout gives status -1, so a failed ASSERT on
// status prints the captured standard error.
Outcome Execute(const std::string& program, const std::vector<std::string>& args,
                const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
  QStringList arguments;
  for (const auto& a : args) arguments << QString::fromUtf8(a.data(), static_cast<int>(a.size()));
  QProcess process;
  process.setProcessEnvironment(env);
  process.start(QString::fromStdString(program), arguments);
  EXPECT_TRUE(process.waitForFinished(300000)) << program << " did not end";
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          process.readAllStandardOutput().toStdString(),
          process.readAllStandardError().toStdString()};
}

std::string Peer(const char* script) { return (testsupport::PeersDir() / script).string(); }

// A CSV line as Python's csv module and the reader scripts write it.
std::string CsvLine(const std::vector<std::string>& cells) {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i) line += ',';
    const std::string& c = cells[i];
    if (c.find_first_of(",\"\n\r") == std::string::npos) {
      line += c;
      continue;
    }
    line += '"';
    for (char ch : c) line += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    line += '"';
  }
  return line + "\n";
}

const std::string kCsvHeader = "PROFILE,SERVER,NAME,PASSWORD,COLOR\n";

TEST(DbfPeers, ATableOfThisProgramIsReadRecordForRecordByPythonDbfAndLibreOffice) {
  testsupport::TempDir dir;
  ProfileTable table;
  table.SetDBFPath(dir.Path().string() + "/");
  ASSERT_TRUE(table.CreateTable());
  table.OpenTable();
  const std::string full(30, 'P');
  AddProfile(table, {"Home", "alice", "abc", true});
  AddProfile(table, {"Caf\xE9 \xDCrlaub", "\xFC\xDF", "p\xE4ss", false});  // é Ü; ü ß; ä
  AddProfile(table, {"Gone", "g", "g", true});
  // The expected output shows the profile name stored as its first 30 characters, so full + "cut"
  // reads back as full.
  AddProfile(table, {full + "cut", std::string(60, 'N'), std::string(18, 'w'), true});
  AddProfile(table, {"Comma, \"quoted\"", "", "", false});
  // The deleted record must not appear in either reader's output.
  ASSERT_TRUE(DeleteProfile(table, "Gone"));
  // Changes only the login name; the std::nullopt fields are left as they were.
  ASSERT_TRUE(ChangeProfile(table, "Home", {"alicia", std::nullopt, std::nullopt}));
  table.CloseTable();

  // Record order, values in UTF-8; passwords as stored.
  const std::string expected =
      kCsvHeader + CsvLine({"Home", kDefaultMailHost, "alicia", "<bcd", "0"}) +
      CsvLine({"Caf\u00e9 \u00dcrlaub", kDefaultMailHost, "\u00fc\u00df", ">q\u00e5tt", ""}) +
      CsvLine({full, kDefaultMailHost, std::string(60, 'N'), "<" + std::string(18, 'x'), ""}) +
      CsvLine({"Comma, \"quoted\"", kDefaultMailHost, "", ">", ""});
  const std::string file = dir.File("inboxer.DBF");
  // Both peers must print the same CSV, byte for byte.
  Outcome python = Execute(Peer("dbf-read.sh"), {file});
  ASSERT_EQ(python.status, 0) << python.err;
  EXPECT_EQ(python.out, expected);
  Outcome libreOffice = Execute(Peer("dbf-lo-read.sh"), {file});
  ASSERT_EQ(libreOffice.status, 0) << libreOffice.err;
  EXPECT_EQ(libreOffice.out, expected);
}

TEST(DbfPeers, ATableOfPythonDbfIsOpenedListedAndChangedByThisProgram) {
  testsupport::TempDir dir;
  // Upper-case name, code page 850 named in the header, a deleted record.
  const std::string file = dir.File("INBOXER.DBF");
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The write script reads DBF_DELETE; the listing below lacks Old, the second record, so that
  // record ends up deleted.
  env.insert(QStringLiteral("DBF_DELETE"), QStringLiteral("2"));
  Outcome written =
      Execute(Peer("dbf-write.sh"),
              {file, "Work,mail.example.test,wally,<bcd,01", "Old,old.test,bob,=qx,02",
               "S\u00f8ren,s.test,s\u00f8ren,>qx,", "Home,h.test,alice,<qbtt,"},
              env);
  ASSERT_EQ(written.status, 0) << written.err;

  const std::string inboxer = (testsupport::BinaryDir() / "app" / "inboxer").string();
  // Each call puts --dir and the subcommand first, so profiles({}) runs inboxer --dir <dir>
  // profiles.
  auto profiles = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"--dir", dir.Path().string(), "profiles"});
    return Execute(inboxer, args);
  };
  Outcome listed = profiles({});
  ASSERT_EQ(listed.status, 0) << listed.err;
  // The listing skips the deleted Old and prints name, login and on or off, tab-separated, in name
  // order.
  EXPECT_EQ(listed.out, "Home\talice\ton\nS\u00f8ren\ts\u00f8ren\toff\nWork\twally\ton\n");

  // Turns Work off and sets a new password; the Python read below shows the stored password and
  // server changed.
  EXPECT_EQ(profiles({"set", "Work", "--password", "new", "--off"}).status, 0);
  Outcome added = profiles({"add", "\u00c6bler", "\u00e6r\u00f8", "pw"});  // ø: in 850, not in 437
  EXPECT_EQ(added.status, 0) << added.err;
  EXPECT_EQ(profiles({"delete", "Home"}).status, 0);

  Outcome python = Execute(Peer("dbf-read.sh"), {file});
  ASSERT_EQ(python.status, 0) << python.err;
  // Work now reads with kDefaultMailHost, the unchanged Søren keeps s.test, Home is gone, and the
  // added profile comes last in record order.
  EXPECT_EQ(python.out, kCsvHeader + CsvLine({"Work", kDefaultMailHost, "wally", ">ofx", "0"}) +
                            CsvLine({"S\u00f8ren", "s.test", "s\u00f8ren", ">qx", ""}) +
                            CsvLine({"\u00c6bler", kDefaultMailHost, "\u00e6r\u00f8", "<qx", ""}));
  std::string bytes = ReadFile(file);
  EXPECT_EQ(bytes[29], '\x02') << "the code page python3-dbf named is kept";
  // Index order is the byte order of the stored text: AE (0x92) after the letters.
  EXPECT_EQ(profiles({}).out,
            "S\u00f8ren\ts\u00f8ren\toff\nWork\twally\toff\n\u00c6bler\t\u00e6r\u00f8\ton\n");
}

}  // namespace
}  // namespace config
