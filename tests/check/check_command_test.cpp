/*
 * Runs the built inboxer program's check command as a child process over data directories prepared
 * with damaged tables. Each run must exit with status 1, print nothing to standard output, write a
 * prefixed error that names the damage, and leave the main table's bytes unchanged. Cases marked
 * full run under a file size limit of zero.
 */
#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtCore/QStringList>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/check/damaged_tables.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace check {
namespace {

struct Outcome {
  int status = -1;
  std::string out, err;
};

Outcome Check(const testsupport::TempDir& dir) {
  QProcess process;
  process.start(QString::fromStdString((testsupport::BinaryDir() / "app" / "inboxer").string()),
                {QStringLiteral("--dir"), QString::fromStdString(dir.Path().string()),
                 QStringLiteral("check")});
  EXPECT_TRUE(process.waitForFinished(60000)) << "inboxer did not end";
  // A crash or kill reports -1 rather than an exit code, so it can never pass as status 1.
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          process.readAllStandardOutput().toStdString(),
          process.readAllStandardError().toStdString()};
}

TEST(CheckCommand, ATableThatCannotBeReadEndsTheCheckWithItsMessage) {
  for (const testing::DamagedTable& c : testing::DamagedTables()) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir dir;
    c.prepare(dir);
    const bool present = std::filesystem::exists(dir.File("inboxer.DBF"));
    // The snapshot is taken before the run, so the comparison below shows that the check wrote
    // nothing to the table.
    const std::string before = present ? testsupport::ReadFile(dir.File("inboxer.DBF")) : "";
    std::optional<testsupport::FileSizeLimit> full;
    if (c.full) full.emplace(0);
    Outcome run = Check(dir);
    // Destroying the limit here ends it before the test reads any files.
    full.reset();
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("inboxer: check: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    if (present) {
      EXPECT_EQ(testsupport::ReadFile(dir.File("inboxer.DBF")), before);
    }
  }
}

}  // namespace
}  // namespace check
