#include "os/library.h"

#include <mutex>

#include "base/strings.h"

namespace os {
namespace {

struct Module {
  ExportTable exports;
  int references = 0;
};

struct Modules {
  std::mutex lock;
  std::map<std::string, HMODULE> byName;  // upper-cased name -> handle
  std::map<HMODULE, Module> byHandle;
  HMODULE next = 0x10000;  // any value of 32 or more reads as a valid module
};

Modules& Table() {
  static Modules modules;
  return modules;
}

}  // namespace

void RegisterModule(const std::string& name, ExportTable exports) {
  Modules& m = Table();
  std::lock_guard guard(m.lock);
  std::string key = base::UpperCase(name);
  auto it = m.byName.find(key);
  if (it != m.byName.end()) {
    m.byHandle[it->second].exports = std::move(exports);
    return;
  }
  HMODULE handle = m.next++;
  m.byName[key] = handle;
  m.byHandle[handle].exports = std::move(exports);
}

void UnregisterModule(const std::string& name) {
  Modules& m = Table();
  std::lock_guard guard(m.lock);
  auto it = m.byName.find(base::UpperCase(name));
  if (it == m.byName.end()) return;
  m.byHandle.erase(it->second);
  m.byName.erase(it);
}

HMODULE LoadLibrary(const std::string& name) {
  Modules& m = Table();
  std::lock_guard guard(m.lock);
  auto it = m.byName.find(base::UpperCase(name));
  if (it == m.byName.end()) return 0;
  ++m.byHandle[it->second].references;
  return it->second;
}

bool FreeLibrary(HMODULE module) {
  Modules& m = Table();
  std::lock_guard guard(m.lock);
  auto it = m.byHandle.find(module);
  if (it == m.byHandle.end() || it->second.references == 0) return false;
  --it->second.references;
  return true;
}

FARPROC GetProcAddress(HMODULE module, const std::string& function) {
  Modules& m = Table();
  std::lock_guard guard(m.lock);
  auto it = m.byHandle.find(module);
  if (it == m.byHandle.end()) return nullptr;
  auto fn = it->second.exports.find(function);
  return fn == it->second.exports.end() ? nullptr : fn->second;
}

}  // namespace os
