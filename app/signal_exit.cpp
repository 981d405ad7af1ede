/*
 * Turns an exit signal into a call on the event loop through a pipe. The handler writes one byte
 * into the pipe's non-blocking write end. A QSocketNotifier on the read end then empties the pipe
 * and runs the stored callback. The pipe ends are global because the handler can reach nothing
 * else.
 */
#include "app/signal_exit.h"

#include <fcntl.h>
#include <unistd.h>

#include <QtCore/QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstdio>

namespace app {
namespace {

// The pipe's ends: [0] read by the event loop, [1] written by the handler.
int g_pipe[2] = {-1, -1};

extern "C" void OnExitSignal(int) {
  // write may change errno, and the code the signal interrupted must find its own value again.
  const int saved = errno;
  const char byte = 1;
  // A full pipe already holds a wake-up; nothing more is needed.
  [[maybe_unused]] ssize_t written = ::write(g_pipe[1], &byte, 1);
  errno = saved;
}

const int kSignals[] = {SIGTERM, SIGINT};

}  // namespace

SignalExit::SignalExit(std::function<void()> onSignal) : m_onSignal(std::move(onSignal)) {
  if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::perror("inboxer: cannot watch for the end of the session");
    return;
  }
  m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
  connect(m_notifier, &QSocketNotifier::activated, this, [this] {
    char buffer[16];
    while (::read(g_pipe[0], buffer, sizeof buffer) > 0) {
    }
    if (m_onSignal) m_onSignal();
  });
  struct sigaction action {};
  action.sa_handler = OnExitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : kSignals) sigaction(signal, &action, nullptr);
}

SignalExit::~SignalExit() {
  // Default handlers return before the pipe is closed, so no signal reaches the handler while its
  // descriptor is going away.
  for (int signal : kSignals) std::signal(signal, SIG_DFL);
  delete m_notifier;
  for (int& fd : g_pipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

}  // namespace app
