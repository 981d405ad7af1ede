/*
 * Scripted TCP server for tests. The constructor binds a loopback port the system picks, listens,
 * opens a wake pipe and starts a thread in Run, which accepts connections one at a time and lets
 * Serve play the steps in order until one leaves the connection closed. Requests and counts sit
 * under m_lock for the test thread. The destructor sets m_stop, notifies waiters and writes the
 * pipe, so every blocking step returns before the join.
 */
#include "tests/support/loopback_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace testsupport {
namespace {

// Only the end of the headers is looked for; body bytes are kept only if they came in the same
// reads.
constexpr const char* kRequestEnd = "\r\n\r\n";

// Binds a TCP socket to 127.0.0.1 on a port the system picks.
int BindLoopback(std::uint16_t& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // Binding port 0 lets the system choose, and getsockname then reports which port it gave.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    ::close(fd);
    throw std::runtime_error("bind to 127.0.0.1 failed");
  }
  port = ntohs(address.sin_port);
  return fd;
}

// The same on [::1]; -1 when the machine has no IPv6 loopback.
int BindLoopback6(std::uint16_t& port) {
  int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Failures return -1 instead of throwing, so HasIpv6Loopback can use this as a probe.
  if (fd < 0) return -1;
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_addr = in6addr_loopback;
  socklen_t size = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    ::close(fd);
    return -1;
  }
  port = ntohs(address.sin6_port);
  return fd;
}

}  // namespace

ServerStep ReadRequest() { return {ServerStep::Kind::kReadRequest, {}}; }
ServerStep Send(std::string bytes) { return {ServerStep::Kind::kSend, std::move(bytes)}; }
ServerStep SendBytewise(std::string bytes, int micros) {
  return {ServerStep::Kind::kSendBytewise, std::move(bytes), 0, micros};
}
ServerStep Pause(int ms) { return {ServerStep::Kind::kPause, {}, ms}; }
ServerStep CloseConnection() { return {ServerStep::Kind::kClose, {}}; }
ServerStep ResetConnection() { return {ServerStep::Kind::kReset, {}}; }
ServerStep Hold() { return {ServerStep::Kind::kHold, {}}; }

std::vector<ServerStep> Answer(std::string reply) {
  return {ReadRequest(), Send(std::move(reply)), CloseConnection()};
}

std::vector<ServerStep> AnswerBytewise(std::string reply, int micros) {
  return {ReadRequest(), SendBytewise(std::move(reply), micros), CloseConnection()};
}

LoopbackServer::LoopbackServer(std::vector<ServerStep> script, Family family)
    : m_script(std::move(script)), m_family(family) {
  // IPv6 failures become exceptions here, while the IPv4 binder throws on its own.
  if (family == Family::kIpv6) {
    m_listen = BindLoopback6(m_port);
    if (m_listen < 0) throw std::runtime_error("bind to [::1] failed");
  } else {
    m_listen = BindLoopback(m_port);
  }
  // Backlog 8 lets connections queue while one is being served; the wake pipe lets the destructor
  // interrupt a blocking poll.
  if (::listen(m_listen, 8) != 0 || ::pipe2(m_wake, O_CLOEXEC) != 0) {
    ::close(m_listen);
    throw std::runtime_error("listen failed");
  }
  m_thread = std::thread([this] { Run(); });
}

LoopbackServer::~LoopbackServer() {
  {
    std::lock_guard guard(m_lock);
    m_stop = true;
  }
  m_stopped.notify_all();
  char byte = 0;
  // The pipe byte wakes a poll in Run or ReadRequestFrom, and the condition variable covers Sleep
  // and Hold, so the thread reaches the join from any step.
  [[maybe_unused]] ssize_t ignored = ::write(m_wake[1], &byte, 1);
  m_thread.join();
  ::close(m_listen);
  ::close(m_wake[0]);
  ::close(m_wake[1]);
}

std::string LoopbackServer::HostPort() const {
  return (m_family == Family::kIpv6 ? "[::1]:" : "127.0.0.1:") + std::to_string(m_port);
}

// Probes by binding a throwaway socket to [::1] and closing it at once.
bool LoopbackServer::HasIpv6Loopback() {
  std::uint16_t port = 0;
  int fd = BindLoopback6(port);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

std::string LoopbackServer::Url(const std::string& path) const {
  return "http://" + HostPort() + path;
}

std::vector<std::string> LoopbackServer::Requests() const {
  std::lock_guard guard(m_lock);
  return m_requests;
}

std::string LoopbackServer::LastRequest() const {
  std::lock_guard guard(m_lock);
  return m_requests.empty() ? std::string() : m_requests.back();
}

int LoopbackServer::Connections() const {
  std::lock_guard guard(m_lock);
  return m_connections;
}

bool LoopbackServer::Stopping() const {
  std::lock_guard guard(m_lock);
  return m_stop;
}

bool LoopbackServer::Sleep(int ms) {
  std::unique_lock guard(m_lock);
  // wait_for returns the predicate, true once m_stop is set, so this gives true when the full time
  // passed and false when the destructor cut it short.
  return !m_stopped.wait_for(guard, std::chrono::milliseconds(ms), [this] { return m_stop; });
}

void LoopbackServer::Run() {
  while (!Stopping()) {
    pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    // A poll error or a byte on the wake pipe ends the loop; the pipe is never drained, so later
    // polls also return at once.
    if (::poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN) != 0) break;
    int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    {
      std::lock_guard guard(m_lock);
      ++m_connections;
    }
    Serve(fd);
  }
}

void LoopbackServer::Serve(int fd) {
  // Disabling Nagle's delay lets each one-byte send of a bytewise step leave at once instead of
  // being merged.
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  bool open = true;
  for (const ServerStep& step : m_script) {
    if (!open) break;
    switch (step.kind) {
      case ServerStep::Kind::kReadRequest:
        open = ReadRequestFrom(fd);
        break;
      case ServerStep::Kind::kSend:
        open = ::send(fd, step.bytes.data(), step.bytes.size(), MSG_NOSIGNAL) >= 0;
        break;
      case ServerStep::Kind::kSendBytewise:
        for (char c : step.bytes) {
          // Checking Stopping after each byte lets the destructor end a slow reply early.
          if (::send(fd, &c, 1, MSG_NOSIGNAL) < 0 || Stopping()) {
            open = false;
            break;
          }
          if (step.micros > 0) std::this_thread::sleep_for(std::chrono::microseconds(step.micros));
        }
        break;
      case ServerStep::Kind::kPause:
        open = Sleep(step.ms);
        break;
      case ServerStep::Kind::kClose:
        open = false;
        break;
      case ServerStep::Kind::kReset: {
        // Linger on with a zero timeout makes the close after the loop send RST instead of FIN.
        linger abort{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        open = false;
        break;
      }
      case ServerStep::Kind::kHold: {
        std::unique_lock guard(m_lock);
        // Holds the connection open and silent until the destructor sets m_stop.
        m_stopped.wait(guard, [this] { return m_stop; });
        open = false;
        break;
      }
    }
  }
  ::close(fd);
}

bool LoopbackServer::ReadRequestFrom(int fd) {
  std::string request;
  while (request.find(kRequestEnd) == std::string::npos) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    // Stops on a poll error, the wake byte, end of stream or a receive error; whatever arrived so
    // far is still recorded.
    if (::poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN) != 0) break;
    char piece[4096];
    ssize_t n = ::recv(fd, piece, sizeof piece, 0);
    if (n <= 0) break;
    request.append(piece, static_cast<std::size_t>(n));
  }
  bool complete = request.find(kRequestEnd) != std::string::npos;
  std::lock_guard guard(m_lock);
  m_requests.push_back(std::move(request));
  // False on an incomplete request or a stopping server makes Serve skip the remaining steps and
  // close.
  return complete && !m_stop;
}

ClosedPort::ClosedPort() {
  std::uint16_t port = 0;
  // Binding without listening keeps the port reserved while connections to it are refused.
  m_fd = BindLoopback(port);
  m_port = port;
}

ClosedPort::~ClosedPort() { ::close(m_fd); }

std::string ClosedPort::HostPort() const { return "127.0.0.1:" + std::to_string(m_port); }

}  // namespace testsupport
