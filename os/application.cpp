/*
 * Holds the process-wide application, seeded with a headless one, and flips the minimised flag so
 * each hook fires only on a real change.
 */
#include "os/application.h"

#include "os/seam.h"

namespace os {
namespace {

HeadlessApplication g_headless;
constinit Seam<Application> g_app{g_headless};

}  // namespace

Application& App() { return g_app.Current(); }

Application* SetApplication(Application* app) { return g_app.Install(app); }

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
