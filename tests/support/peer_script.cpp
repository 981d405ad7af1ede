#include "tests/support/peer_script.h"

#include <gtest/gtest.h>

#include <QtCore/QProcess>

#include "tests/support/temp_dir.h"

namespace testsupport {
namespace {

constexpr int kScriptTimeoutMs = 300000;  // a first run installs the packages

}  // namespace

std::map<std::string, std::string> RunPeer(const std::string& script, const QStringList& args) {
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(QStringLiteral("bash"),
                QStringList{QString::fromStdString((PeersDir() / script).string())} + args);
  if (!process.waitForFinished(kScriptTimeoutMs) || process.exitCode() != 0) {
    ADD_FAILURE() << script << " " << args.join(QStringLiteral(" ")).toStdString() << " failed";
    return {};
  }
  std::map<std::string, std::string> values;
  for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
    int eq = line.indexOf('=');
    if (eq > 0) values[line.left(eq).toStdString()] = line.mid(eq + 1).toStdString();
  }
  return values;
}

}  // namespace testsupport
