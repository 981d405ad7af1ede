#include "os/instance_channel.h"

#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>
#include <QtTest/QSignalSpy>
#include <string>

#include "tests/support/temp_dir.h"

namespace os {
namespace {

TEST(InstanceChannel, ASecondStartsRequestReachesTheFirstAndIsAnswered) {
  testsupport::TempDir dir;
  const std::string path = dir.File("a.socket");
  // A socket file a killed copy left behind does not stop the next one.
  testsupport::WriteFile(path, "");
  int requests = 0;
  InstanceChannel channel(path, [&requests] { ++requests; });
  ASSERT_TRUE(channel.IsListening()) << channel.Error();
  EXPECT_TRUE(AskToComeForward(path, 5000));
  EXPECT_TRUE(AskToComeForward(path, 5000));
  EXPECT_EQ(requests, 2);
}

TEST(InstanceChannel, AskingEndsWithoutAnAnswerWhenNobodyListensOrAnswers) {
  testsupport::TempDir dir;
  EXPECT_FALSE(AskToComeForward(dir.File("nobody.socket"), 5000));
  // A listener that accepts and never answers.
  QLocalServer mute;
  ASSERT_TRUE(mute.listen(QString::fromStdString(dir.File("mute.socket"))));
  EXPECT_FALSE(AskToComeForward(dir.File("mute.socket"), 200));
}

TEST(InstanceChannel, OtherBytesAreRefusedWithoutARequest) {
  testsupport::TempDir dir;
  const std::string path = dir.File("a.socket");
  int requests = 0;
  InstanceChannel channel(path, [&requests] { ++requests; });
  ASSERT_TRUE(channel.IsListening()) << channel.Error();
  for (const QByteArray& bytes :
       {QByteArray("hello\n"), QByteArray("forward"), QByteArray(4096, 'f'),
        QByteArray("forward\nforward\n").prepend("x")}) {
    SCOPED_TRACE(bytes.left(20).toStdString());
    QLocalSocket peer;
    peer.connectToServer(QString::fromStdString(path));
    ASSERT_TRUE(peer.waitForConnected());
    QSignalSpy closed(&peer, &QLocalSocket::disconnected);
    peer.write(bytes);
    // "forward" without its end of line is cut off when the peer stops
    // waiting; everything else at once.
    if (bytes != "forward") {
      ASSERT_TRUE(closed.wait(5000));
    }
    EXPECT_EQ(peer.readAll(), QByteArray());
  }
  EXPECT_EQ(requests, 0);
}

}  // namespace
}  // namespace os
