/*
 * Lets a second copy of the program ask the first to come forward over a local socket, one request
 * line and one answer line. The first copy's InstanceChannel reads a line from each peer, runs the
 * callback and answers when it is the request, then hangs up. AskToComeForward sends the request
 * once connected and runs a local event loop until the answer, an error, a disconnect or the
 * deadline ends it.
 */
#include "os/instance_channel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>
#include <utility>

namespace os {
namespace {

// One line each way.
constexpr char kForwardRequest[] = "forward\n";
constexpr char kForwardAnswer[] = "done\n";
// A request is one short line; a peer that sends more, or nothing, is cut
// off rather than buffered or waited for.
constexpr qint64 kMaxRequestBytes = 64;
constexpr int kPeerTimeoutMs = 5000;

QString PathName(const std::string& path) { return QString::fromStdString(path); }

}  // namespace

InstanceChannel::InstanceChannel(const std::string& path, std::function<void()> onForward)
    : m_server(new QLocalServer(this)), m_onForward(std::move(onForward)) {
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  // Removes a socket file left at the path first, so that listen does not fail on it.
  QLocalServer::removeServer(PathName(path));
  if (!m_server->listen(PathName(path))) {
    m_error = "cannot listen at " + path + ": " + m_server->errorString().toStdString();
    return;
  }
  connect(m_server, &QLocalServer::newConnection, this, &InstanceChannel::Accept);
}

InstanceChannel::~InstanceChannel() = default;

bool InstanceChannel::IsListening() const { return m_server->isListening(); }

void InstanceChannel::Accept() {
  while (QLocalSocket* peer = m_server->nextPendingConnection()) {
    connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
    // The timer has peer as its context, so it dies with the peer; a peer still there after
    // kPeerTimeoutMs is aborted, whatever it sent.
    QTimer::singleShot(kPeerTimeoutMs, peer, [peer] { peer->abort(); });
    connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
      if (!peer->canReadLine()) {
        // No full line yet: 64 bytes or more without a newline cut the peer off, fewer wait for
        // more.
        if (peer->bytesAvailable() >= kMaxRequestBytes) peer->abort();
        return;
      }
      const QByteArray line = peer->readLine(kMaxRequestBytes);
      // Any other line gets no answer, only the hang-up.
      if (line == kForwardRequest) {
        if (m_onForward) m_onForward();
        peer->write(kForwardAnswer);
      }
      peer->disconnectFromServer();
    });
  }
}

bool AskToComeForward(const std::string& path, int timeoutMs) {
  // Without an application object there is no event loop to wait on, so nothing is sent.
  if (QCoreApplication::instance() == nullptr) return false;
  QLocalSocket socket;
  QEventLoop loop;
  QTimer deadline;
  deadline.setSingleShot(true);
  bool answered = false;
  QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
  QObject::connect(&socket, &QLocalSocket::errorOccurred, &loop, &QEventLoop::quit);
  QObject::connect(&socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
  QObject::connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
    if (!socket.canReadLine()) return;
    answered = socket.readLine(kMaxRequestBytes) == kForwardAnswer;
    loop.quit();
  });
  QObject::connect(&socket, &QLocalSocket::connected, &loop,
                   [&] { socket.write(kForwardRequest); });
  deadline.start(timeoutMs);
  socket.connectToServer(PathName(path));
  // A connect that fails at once leaves the socket unconnected, and a quit from before exec would
  // not end the loop, which would then wait out the whole deadline.
  if (socket.state() != QLocalSocket::UnconnectedState) loop.exec();
  socket.abort();
  return answered;
}

}  // namespace os
