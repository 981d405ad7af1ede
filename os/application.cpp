#include "os/application.h"

#include <atomic>

namespace os {
namespace {

HeadlessApplication g_headless;
std::atomic<Application*> g_app{&g_headless};

}  // namespace

Application& App() { return *g_app.load(); }

Application* SetApplication(Application* app) {
  Application* previous = g_app.exchange(app ? app : &g_headless);
  return previous == &g_headless ? nullptr : previous;
}

void Application::Minimize() {
  if (m_iconic) return;
  m_iconic = true;
  if (OnMinimize) OnMinimize();
}

void Application::Restore() {
  if (!m_iconic) return;
  m_iconic = false;
  if (OnRestore) OnRestore();
}

}  // namespace os
