/*
 * Runs the peer shell scripts with bash from PeersDir() and collects the KEY=VALUE lines they
 * print on standard output into a map. TryPeer is the shared core and gives nothing on a timeout
 * or a nonzero exit. RunPeer and StartPeer turn that into a gtest failure and an empty map.
 * StartPeer passes a probed free loopback port to the script's start command. It tries again, up
 * to kPortTries times, only when a second probe finds that port bound.
 */
#include "tests/support/peer_script.h"

#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtNetwork/QTcpServer>
#include <optional>

#include "tests/support/temp_dir.h"

namespace testsupport {
namespace {

constexpr int kScriptTimeoutMs = 300000;  // a first run installs the packages
constexpr int kPortTries = 5;

std::optional<std::map<std::string, std::string>> TryPeer(const std::string& script,
                                                          const QStringList& args) {
  QProcess process;
  // Only standard output is captured for parsing; the script's standard error goes straight
  // through to the test's.
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(QStringLiteral("bash"),
                QStringList{QString::fromStdString((PeersDir() / script).string())} + args);
  if (!process.waitForFinished(kScriptTimeoutMs) || process.exitCode() != 0) return std::nullopt;
  std::map<std::string, std::string> values;
  for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
    int eq = line.indexOf('=');
    // eq > 0 drops lines without '=' and lines starting with it. The value keeps any later '=', so
    // "URL=a=b" gives URL -> "a=b". A repeated key keeps its last value.
    if (eq > 0) values[line.left(eq).toStdString()] = line.mid(eq + 1).toStdString();
  }
  return values;
}

bool PortTaken(std::uint16_t port) {
  QTcpServer probe;
  // A listen that fails on loopback is read as another program holding the port.
  return !probe.listen(QHostAddress::LocalHost, port);
}

}  // namespace

std::map<std::string, std::string> RunPeer(const std::string& script, const QStringList& args) {
  auto values = TryPeer(script, args);
  if (!values) {
    ADD_FAILURE() << script << " " << args.join(QStringLiteral(" ")).toStdString() << " failed";
    return {};
  }
  return *values;
}

std::uint16_t FreePort() {
  QTcpServer probe;
  // Port 0 lets the kernel choose. The probe closes as it leaves scope, so the port is free only
  // at that moment, and 0 is returned if even this listen fails.
  if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
  return probe.serverPort();
}

std::map<std::string, std::string> StartPeer(const std::string& script, const std::string& dir) {
  std::uint16_t port = 0;
  for (int i = 0; i < kPortTries; ++i) {
    port = FreePort();
    auto values = TryPeer(
        script, {QStringLiteral("start"), QString::number(port), QString::fromStdString(dir)});
    if (values) return *values;
    // Only a port that someone else took is worth another try.
    if (!PortTaken(port)) break;
  }
  // Reports the last port tried.
  ADD_FAILURE() << script << " start " << port << " " << dir << " failed";
  return {};
}

}  // namespace testsupport
