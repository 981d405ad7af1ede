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

void HeadlessApplication::Minimize() {
  if (iconic) return;
  iconic = true;
  if (OnMinimize) OnMinimize();
}

void HeadlessApplication::Restore() {
  if (!iconic) return;
  iconic = false;
  if (OnRestore) OnRestore();
}

}  // namespace os
