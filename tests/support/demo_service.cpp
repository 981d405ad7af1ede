/*
 * Runs the demo service as a child process, reads its port from the first line it prints, and
 * gathers its standard error in m_log across calls to Log.
 */
#include "tests/support/demo_service.h"

#include "tests/support/temp_dir.h"

namespace testsupport {

DemoService::DemoService(const QStringList& args) {
  m_process.setProgram(
      QString::fromStdString((BinaryDir() / "tools" / "inboxer-demo-service").string()));
  m_process.setArguments(QStringList{QStringLiteral("--port"), QStringLiteral("0")} + args);
  m_process.setProcessChannelMode(QProcess::SeparateChannels);
  m_process.start();
  if (m_process.waitForReadyRead(10000)) {
    QByteArray line = m_process.readLine().trimmed();  // "listening on 127.0.0.1:PORT"
    m_port = line.mid(line.lastIndexOf(':') + 1).toUShort();
  }
}

DemoService::~DemoService() {
  m_process.terminate();
  m_process.waitForFinished(5000);
}

std::string DemoService::Log() {
  m_log += m_process.readAllStandardError().toStdString();
  return m_log;
}

}  // namespace testsupport
