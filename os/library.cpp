/*
 * Keeps a process-wide table of named modules, each an export table, a string table and a
 * reference count, under one mutex. A new name gets the next handle; LoadLibrary finds it by
 * upper-cased name and counts a reference, and the handle then serves GetProcAddress, LoadString
 * and FreeLibrary until the module is unregistered.
 */
#include "os/library.h"

#include <algorithm>
#include <mutex>

#include "base/strings.h"

namespace os {
namespace {

struct Module {
  ExportTable exports;
  StringTable strings;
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

void RegisterModule(const std::string& name, ExportTable exports, StringTable strings) {
  Modules& m = Table();
  std::lock_guard guard(m.lock);
  std::string key = base::UpperCase(name);
  auto it = m.byName.find(key);
  if (it != m.byName.end()) {
    // A name seen before keeps its handle and reference count; only its tables are replaced, so
    // handles already handed out see the new functions.
    m.byHandle[it->second].exports = std::move(exports);
    m.byHandle[it->second].strings = std::move(strings);
    return;
  }
  HMODULE handle = m.next++;
  m.byName[key] = handle;
  m.byHandle[handle].exports = std::move(exports);
  m.byHandle[handle].strings = std::move(strings);
}

void UnregisterModule(const std::string& name) {
  Modules& m = Table();
  std::lock_guard guard(m.lock);
  auto it = m.byName.find(base::UpperCase(name));
  if (it == m.byName.end()) return;
  // Handles already loaded stop finding the module: lookups through them fail and FreeLibrary
  // returns false.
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
  // The count never goes below zero: freeing more often than loading returns false.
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

int LoadString(HMODULE module, unsigned id, char* buffer, int max) {
  if (buffer == nullptr || max <= 0) return 0;
  buffer[0] = '\0';
  Modules& m = Table();
  std::lock_guard guard(m.lock);
  auto it = m.byHandle.find(module);
  if (it == m.byHandle.end()) return 0;
  auto text = it->second.strings.find(id);
  if (text == it->second.strings.end()) return 0;
  // Truncates to fit: with max 4 and the text "Inbox", "Inb" and a zero are written and 3 is
  // returned.
  const std::size_t length = std::min(text->second.size(), static_cast<std::size_t>(max - 1));
  text->second.copy(buffer, length);
  buffer[length] = '\0';
  return static_cast<int>(length);
}

}  // namespace os
