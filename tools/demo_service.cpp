// inboxer-demo-service: a small web-mail service on 127.0.0.1 that answers the
// sign-in address with inbox pages, for the demo and the end-to-end tests.
#include <unistd.h>
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QSocketNotifier>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <csignal>
#include <cstdio>
#include <string>

#include "tools/demo_mailbox.h"

namespace {

// A request head larger than this is not a mail checker's.
constexpr qsizetype kMaxRequestHead = qsizetype{16} * 1024;
// Pieces of a chunked answer; small enough that a page comes in many chunks.
constexpr std::size_t kChunkSize = 4000;
// How long a silent answer keeps the connection before giving up on it.
constexpr int kSilentHoldMs = 10 * 60 * 1000;

// Read end at index 0, write end at index 1; the handler writes a byte to one end and the notifier
// in main watches the other.
int g_signalPipe[2];

// Only write is called here, because it is one of the few calls allowed in a signal handler;
// quitting is left to the event loop.
void OnSignal(int) {
  char c = 1;
  [[maybe_unused]] auto n = write(g_signalPipe[1], &c, 1);
}

struct Options {
  // With 0 the system picks the port, and main prints the real one from Port() so whoever started
  // the service can find it.
  quint16 port = 8025;
  int arrivalSeconds = 60;
  QString mailboxFile;
};

void Usage() {
  std::fputs(
      "Usage: inboxer-demo-service [--port N] [--mailbox FILE] [--arrival SECONDS]\n"
      "  --port N           listen on 127.0.0.1:N (default 8025; 0 picks a free port)\n"
      "  --mailbox FILE     accounts and messages (default: the built-in demo accounts)\n"
      "  --arrival SECONDS  a new message arrives every SECONDS (default 60; 0: never)\n",
      stderr);
}

class Service : public QObject {
 public:
  Service(demo::Mailbox mailbox, int arrivalSeconds)
      : m_mailbox(std::move(mailbox)), m_arrivalSeconds(arrivalSeconds) {
    m_clock.start();
    connect(&m_server, &QTcpServer::newConnection, this, &Service::Accept);
  }

  bool Listen(quint16 port) { return m_server.listen(QHostAddress::LocalHost, port); }
  quint16 Port() const { return m_server.serverPort(); }

 private:
  // One newConnection signal may stand for several waiting sockets, so the loop drains them all;
  // each socket deletes itself once it disconnects.
  void Accept() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
      connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Read(socket); });
    }
  }

  void Read(QTcpSocket* socket) {
    // A socket gets one answer only; bytes that arrive after it are read and dropped so they do
    // not pile up.
    if (socket->property("answered").toBool()) {
      socket->readAll();
      return;
    }
    // The head is gathered across readyRead calls in the socket's "head" property until the blank
    // line after the headers arrives; the size limit applies only while that line is still
    // missing.
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0) {
      if (head.size() > kMaxRequestHead) {
        Answer(socket, "431 Request Header Fields Too Large", demo::NotFoundPage(), {});
      } else {
        socket->setProperty("head", head);
      }
      return;
    }
    socket->setProperty("answered", true);
    std::string line = head.left(head.indexOf("\r\n")).toStdString();
    // The sign-in query may hold spaces: the target runs to the last " HTTP/".
    std::size_t first = line.find(' ');
    std::size_t version = line.rfind(" HTTP/");
    // For "GET /x?a=b c HTTP/1.1", first is 3 and version is the start of " HTTP/", so the target
    // is "/x?a=b c".
    if (line.rfind("GET ", 0) != 0 || version == std::string::npos || version <= first) {
      Answer(socket, "400 Bad Request", demo::NotFoundPage(), {});
      return;
    }
    std::string target = line.substr(first + 1, version - first - 1);
    auto login = demo::ParseLoginTarget(target);
    if (!login) {
      Answer(socket, "404 Not Found", demo::NotFoundPage(), {});
      return;
    }
    // Pending arrivals are delivered only here, from the whole seconds since start, before the
    // account lookup, so the inbox shown includes them.
    demo::DeliverArrivals(m_mailbox, m_clock.elapsed() / 1000, m_arrivalSeconds, m_delivered);
    const demo::Account* account = nullptr;
    // Every match overwrites the pointer, so with duplicate logins the last account wins.
    for (const auto& a : m_mailbox.accounts) {
      if (a.login == login->login) account = &a;
    }
    std::fprintf(stderr, "demo service: sign-in of '%s'\n", login->login.c_str());
    // An unknown login and a wrong password get the same sign-in error page, with status 200.
    if (!account || account->password != login->password) {
      Answer(socket, "200 OK", demo::SignInErrorPage(), {});
      return;
    }
    demo::Delivery delivery = account->delivery;
    // A silent account gets no bytes at all; the timer is tied to the socket, so it does not fire
    // if the socket is gone before then.
    if (delivery.silent) {
      QTimer::singleShot(kSilentHoldMs, socket, [socket] { socket->abort(); });
      return;
    }
    std::string page = demo::InboxPage(*account);
    // The socket may disconnect and be deleted during the delay; the guard turns null then and the
    // answer is skipped.
    QPointer<QTcpSocket> guard(socket);
    QTimer::singleShot(delivery.delayMs, this, [guard, page, delivery] {
      if (guard) Answer(guard, "200 OK", page, delivery);
    });
  }

  // Every answer closes the connection; chunked framing is checked first, then end-at-close, else
  // a Content-Length.
  static void Answer(QTcpSocket* socket, const char* status, const std::string& body,
                     const demo::Delivery& delivery) {
    std::string out = std::string("HTTP/1.1 ") + status + "\r\n";
    out += "Content-Type: text/html; charset=windows-1252\r\n";
    out += "Cache-Control: no-store\r\n";
    out += "Connection: close\r\n";
    if (delivery.chunked) {
      out += "Transfer-Encoding: chunked\r\n\r\n";
      // A 9000-byte body goes out as chunks of fa0, fa0 and 3e8 hex bytes, then the zero-size
      // chunk that ends the body.
      for (std::size_t at = 0; at < body.size(); at += kChunkSize) {
        std::size_t n = std::min(kChunkSize, body.size() - at);
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", n);
        out += size;
        out.append(body, at, n);
        out += "\r\n";
      }
      out += "0\r\n\r\n";
    } else if (delivery.untilClose) {
      out += "\r\n" + body;
    } else {
      out += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    }
    // disconnectFromHost waits for the written bytes to go out before closing, which then fires
    // disconnected and deletes the socket.
    socket->write(out.data(), static_cast<qint64>(out.size()));
    socket->disconnectFromHost();
  }

  QTcpServer m_server;
  demo::Mailbox m_mailbox;
  int m_arrivalSeconds;
  // Running count of arrivals already delivered, handed to DeliverArrivals on each sign-in.
  int m_delivered = 0;
  QElapsedTimer m_clock;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  Options options;
  const QStringList args = app.arguments().mid(1);
  // Each value option needs a following argument; without one, or with an unknown option, the loop
  // stops with usage and exit code 2.
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    bool ok = true;
    if (a == QStringLiteral("--help")) {
      Usage();
      return 0;
    }
    // toUShort fails above 65535, which rejects ports out of range.
    if (a == QStringLiteral("--port") && i + 1 < args.size()) {
      options.port = args[++i].toUShort(&ok);
    } else if (a == QStringLiteral("--arrival") && i + 1 < args.size()) {
      options.arrivalSeconds = args[++i].toInt(&ok);
      ok = ok && options.arrivalSeconds >= 0;
    } else if (a == QStringLiteral("--mailbox") && i + 1 < args.size()) {
      options.mailboxFile = args[++i];
    } else {
      ok = false;
    }
    if (!ok) {
      std::fprintf(stderr, "inboxer-demo-service: bad argument: %s\n", a.toLocal8Bit().constData());
      Usage();
      return 2;
    }
  }

  demo::Mailbox mailbox = demo::DefaultMailbox();
  if (!options.mailboxFile.isEmpty()) {
    QFile file(options.mailboxFile);
    // A mailbox file is a few lines; refuse anything that is clearly not one.
    if (!file.open(QIODevice::ReadOnly) || file.size() > qsizetype{64} * 1024 * 1024) {
      std::fprintf(stderr, "inboxer-demo-service: cannot read %s\n",
                   options.mailboxFile.toLocal8Bit().constData());
      return 2;
    }
    std::string error;
    auto parsed = demo::ParseMailbox(file.readAll().toStdString(), error);
    if (!parsed) {
      std::fprintf(stderr, "inboxer-demo-service: %s: %s\n",
                   options.mailboxFile.toLocal8Bit().constData(), error.c_str());
      return 2;
    }
    mailbox = std::move(*parsed);
  }

  Service service(std::move(mailbox), options.arrivalSeconds);
  if (!service.Listen(options.port)) {
    std::fprintf(stderr, "inboxer-demo-service: cannot listen on 127.0.0.1:%u\n", options.port);
    return 1;
  }

  // Stop cleanly on TERM and INT, so whoever started the service can end it.
  if (pipe(g_signalPipe) != 0) return 1;
  // The handlers are set only after the pipe exists, so a signal never writes to a pipe that was
  // not created.
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGINT, OnSignal);
  QSocketNotifier stopper(g_signalPipe[0], QSocketNotifier::Read);
  QObject::connect(&stopper, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });

  // Flushed at once so a process reading the pipe sees the line while the service keeps running.
  std::printf("listening on 127.0.0.1:%u\n", service.Port());
  std::fflush(stdout);
  return app.exec();
}
