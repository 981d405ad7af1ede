#pragma once

#include <QtCore/QProcess>
#include <QtCore/QStringList>
#include <string>

namespace testsupport {

// The demo web-mail service (tools/inboxer-demo-service) as a process of the
// test, on a port of its own choosing on 127.0.0.1, stopped when the object
// goes. Port() is 0 when it did not start.
class DemoService {
 public:
  // args: further arguments, such as --mailbox FILE and --arrival 0.
  explicit DemoService(const QStringList& args = {});
  ~DemoService();
  DemoService(const DemoService&) = delete;
  DemoService& operator=(const DemoService&) = delete;

  quint16 Port() const { return m_port; }
  std::string HostPort() const { return "127.0.0.1:" + std::to_string(m_port); }
  QProcess& Process() { return m_process; }
  // What the service wrote on standard error so far (a line per sign-in).
  std::string Log();

 private:
  QProcess m_process;
  quint16 m_port = 0;
  std::string m_log;
};

}  // namespace testsupport
