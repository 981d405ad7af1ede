// The demo service as a process, spoken to over loopback.
#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtNetwork/QTcpSocket>

#include "tests/support/demo_service.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::DemoService;

// Sends the target raw, spaces and "&" included, with Connection: close. It reads until the server
// closes or 5 s pass without data, and returns nothing if no connection is made within 5 s.
QByteArray Fetch(quint16 port, const QByteArray& target) {
  QTcpSocket socket;
  socket.connectToHost(QStringLiteral("127.0.0.1"), port);
  if (!socket.waitForConnected(5000)) return {};
  socket.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  QByteArray reply;
  while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000)) {
    reply += socket.readAll();
  }
  // The last readAll picks up bytes that arrived together with the disconnect.
  return reply + socket.readAll();
}

TEST(DemoService, AnswersSignInsWithInboxErrorAndChunkedPages) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir.File("mailbox"),
                         "account\ta b&c\tp w\n"
                         "message\tnew\tAnn\tDec 1\tHi\t1k\n"
                         "account\tchunky\tpw\tchunked\tmessages=60\n");
  // The expected count of one message relies on no arrivals being added while the test runs.
  DemoService service({QStringLiteral("--mailbox"), QString::fromStdString(dir.File("mailbox")),
                       QStringLiteral("--arrival"), QStringLiteral("0")});
  // A port of 0 means the service did not come up; every later Fetch would fail.
  ASSERT_NE(service.Port(), 0) << "the service did not start";

  QByteArray inbox =
      Fetch(service.Port(), "/cgi-bin/start?login=a b&c&passwd=p w&frames=no&curmbox=ACTIVE");
  EXPECT_TRUE(inbox.startsWith("HTTP/1.1 200 OK\r\n")) << inbox.left(200).toStdString();
  EXPECT_TRUE(inbox.contains("Content-Length: "));
  // The login and password contain a space and "&", so this only passes if they are cut at the
  // fixed query parts.
  EXPECT_TRUE(inbox.contains("You have 1 messages, 1 new"));

  QByteArray wrong =
      Fetch(service.Port(), "/cgi-bin/start?login=a b&c&passwd=nope&frames=no&curmbox=ACTIVE");
  EXPECT_TRUE(wrong.contains("Reason"));

  QByteArray chunked =
      Fetch(service.Port(), "/cgi-bin/start?login=chunky&passwd=pw&frames=no&curmbox=ACTIVE");
  // In chunked encoding the first size line is hexadecimal: fa0 is a first chunk of 4000 bytes.
  EXPECT_TRUE(chunked.contains("Transfer-Encoding: chunked\r\n\r\nfa0\r\n"));
  // The zero-size chunk and empty line close a chunked body.
  EXPECT_TRUE(chunked.endsWith("\r\n0\r\n\r\n"));

  // Any path other than the sign-in address gets a 404.
  EXPECT_TRUE(Fetch(service.Port(), "/favicon.ico").startsWith("HTTP/1.1 404 "));
}

TEST(DemoService, RefusesABadMailboxFile) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir.File("mailbox"), "account\tx\n");
  QProcess p;
  // Runs the executable directly so that its exit code and standard error can be read.
  p.start(QString::fromStdString(
              (testsupport::BinaryDir() / "tools" / "inboxer-demo-service").string()),
          {QStringLiteral("--mailbox"), QString::fromStdString(dir.File("mailbox"))});
  ASSERT_TRUE(p.waitForFinished(10000));
  // Exit code 2 together with the parser's own line message on standard error.
  EXPECT_EQ(p.exitCode(), 2);
  EXPECT_TRUE(p.readAllStandardError().contains("line 1: account needs a login and a password"));
}

}  // namespace
