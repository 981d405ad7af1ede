#pragma once

#include <cstdint>
#include <map>
#include <string>

// Modules loaded by name, with their functions looked up by name, as the
// transport and the dialer load their system libraries. On this platform the
// modules are tables of functions built into the program; a module that is not
// registered, or a function missing from it, fails exactly as a missing library
// or export would.
namespace os {

using HMODULE = std::uintptr_t;  // 0: no module
using FARPROC = void (*)();

// The exported functions of a module by name. Callers cast a function back to
// its real type, as they would the result of GetProcAddress.
using ExportTable = std::map<std::string, FARPROC>;
// A module's string resources by identifier (ANSI texts).
using StringTable = std::map<unsigned, std::string>;

template <typename Fn>
FARPROC Export(Fn* fn) {
  return reinterpret_cast<FARPROC>(fn);
}

// Makes a module available under name (case-insensitive), replacing any module
// of that name. Modules register themselves before use; tests may register
// stand-ins or remove a module to take the failure paths.
void RegisterModule(const std::string& name, ExportTable exports, StringTable strings = {});
void UnregisterModule(const std::string& name);

// 0 when no module of that name is registered. Each successful load counts a
// reference that FreeLibrary gives back.
HMODULE LoadLibrary(const std::string& name);
bool FreeLibrary(HMODULE module);
FARPROC GetProcAddress(HMODULE module, const std::string& function);  // nullptr when missing

// Copies the module's string id into buffer (at most max - 1 characters and a
// terminating zero) and returns its length: 0 when the module or the string is
// missing, or when buffer holds no room.
int LoadString(HMODULE module, unsigned id, char* buffer, int max);

}  // namespace os
