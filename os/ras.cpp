/*
 * Serves the ANSI rasapi32 entry points over a replaceable RasBackend, by default a
 * NetworkManagerRas held in a Seam, and registers them as the exports of "rasapi32.dll". Each call
 * checks the caller's pointers and dwSize fields, asks the current backend for entries or
 * connections, and copies names and addresses into fixed char fields, cut to fit and terminated.
 * Passwords set with RasSetEntryDialParamsA are kept only in process memory and reported back by
 * RasGetEntryDialParamsA. RasDialA passes the password from its own parameters to the backend and
 * reports progress by posting a registered "RASDIALEVENT" message to the caller's window.
 */
#include "os/ras.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "os/library.h"
#include "os/ras_errors.h"
#include "os/ras_network_manager.h"

namespace os {
namespace {

// Passwords given with RasSetEntryDialParams to keep: this module writes no
// secret into the user's connection profiles, so it keeps them for the run.
std::map<std::string, std::string>& KeptPasswords() {
  // A function-local static is built on first use, so it exists before any call, whatever the
  // order of static initialization.
  static std::map<std::string, std::string> passwords;
  return passwords;
}

Seam<RasBackend>& Backend() {
  static NetworkManagerRas networkManager;
  // networkManager is built before the seam that is made from it, so it is also destroyed after
  // that seam.
  static Seam<RasBackend> seam(networkManager);
  return seam;
}

// Copies text into a fixed field, cut to fit, always terminated.
template <std::size_t N>
void CopyField(char (&field)[N], const std::string& text) {
  // N - 1 leaves room for the terminator: "abcdef" copied into a 4-byte field keeps "abc".
  const std::size_t length = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), length);
  field[length] = '\0';
}

template <std::size_t N>
std::string FieldText(const char (&field)[N]) {
  // strnlen stops at N, so a field filled to its end without a terminator still gives at most N
  // characters.
  return std::string(field, strnlen(field, N));
}

const RasBackend::Entry* FindEntry(const std::vector<RasBackend::Entry>& entries,
                                   const std::string& name) {
  // Names compare exactly, with case. The pointer returned points into entries and is valid only
  // while that vector lives, which is why callers keep the vector in a named local.
  for (const RasBackend::Entry& e : entries) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

}  // namespace

RasBackend* SetRasBackend(RasBackend* backend) { return Backend().Install(backend); }
RasBackend& CurrentRasBackend() { return Backend().Current(); }

namespace rasapi32 {

DWORD RasEnumEntriesA(const char*, const char*, RASENTRYNAMEA* entries, DWORD* size, DWORD* count) {
  if (size == nullptr || count == nullptr) return ERROR_INVALID_PARAMETER;
  // Only the first element's dwSize is checked; the call itself sets dwSize in every element it
  // fills.
  if (entries == nullptr || entries->dwSize != sizeof(RASENTRYNAMEA)) return ERROR_INVALID_SIZE;
  RasBackend& backend = CurrentRasBackend();
  const std::vector<RasBackend::Entry> found =
      backend.Available() ? backend.Entries() : std::vector<RasBackend::Entry>{};
  const DWORD needed = static_cast<DWORD>(found.size() * sizeof(RASENTRYNAMEA));
  *count = static_cast<DWORD>(found.size());
  // count is set even when the buffer is too small, and size then gives the bytes needed: three
  // entries in room for one return ERROR_BUFFER_TOO_SMALL with *size = 3 * sizeof(RASENTRYNAMEA).
  if (*size < needed) {
    *size = needed;
    return ERROR_BUFFER_TOO_SMALL;
  }
  *size = needed;
  for (std::size_t i = 0; i < found.size(); ++i) {
    entries[i].dwSize = sizeof(RASENTRYNAMEA);
    CopyField(entries[i].szEntryName, found[i].name);
  }
  return 0;
}

DWORD RasEnumConnectionsA(RASCONNA* connections, DWORD* size, DWORD* count) {
  if (size == nullptr || count == nullptr) return ERROR_INVALID_PARAMETER;
  if (connections == nullptr || connections->dwSize != sizeof(RASCONNA)) return ERROR_INVALID_SIZE;
  RasBackend& backend = CurrentRasBackend();
  const std::vector<RasBackend::Connection> found =
      backend.Available() ? backend.Connections() : std::vector<RasBackend::Connection>{};
  const DWORD needed = static_cast<DWORD>(found.size() * sizeof(RASCONNA));
  *count = static_cast<DWORD>(found.size());
  if (*size < needed) {
    *size = needed;
    return ERROR_BUFFER_TOO_SMALL;
  }
  *size = needed;
  for (std::size_t i = 0; i < found.size(); ++i) {
    RASCONNA& c = connections[i];
    c.dwSize = sizeof(RASCONNA);
    // The handle is the backend's own, which is what RasGetProjectionInfoA and RasHangUpA match
    // against.
    c.hrasconn = found[i].handle;
    CopyField(c.szEntryName, found[i].entry);
    CopyField(c.szDeviceType, found[i].deviceType);
    CopyField(c.szDeviceName, found[i].entry);
  }
  return 0;
}

DWORD RasGetProjectionInfoA(HRASCONN connection, DWORD projection, void* buffer, DWORD* size) {
  if (buffer == nullptr || size == nullptr) return ERROR_INVALID_PARAMETER;
  // Only the PPP IPv4 projection is answered; any other projection gets ERROR_INVALID_PARAMETER.
  if (projection != RASP_PppIp) return ERROR_INVALID_PARAMETER;
  auto* ip = static_cast<RASPPPIPA*>(buffer);
  if (*size < sizeof(RASPPPIPA) || ip->dwSize != sizeof(RASPPPIPA)) return ERROR_INVALID_SIZE;
  RasBackend& backend = CurrentRasBackend();
  if (!backend.Available()) return ERROR_INVALID_HANDLE;
  // Connections are fetched afresh and matched by handle, so a handle that has since gone ends in
  // ERROR_INVALID_HANDLE.
  for (const RasBackend::Connection& c : backend.Connections()) {
    if (c.handle != connection) continue;
    // A connection without an IPv4 address yet is no failure: it simply has
    // no address text, as the caller's on-line test expects.
    ip->dwError = c.ipAddress.empty() ? ERROR_PROJECTION_NOT_COMPLETE : 0;
    CopyField(ip->szIpAddress, c.ipAddress);
    return 0;
  }
  return ERROR_INVALID_HANDLE;
}

DWORD RasGetEntryDialParamsA(const char*, RASDIALPARAMSA* params, BOOL* passwordStored) {
  if (params == nullptr || passwordStored == nullptr) return ERROR_INVALID_PARAMETER;
  if (params->dwSize != sizeof(RASDIALPARAMSA)) return ERROR_INVALID_SIZE;
  RasBackend& backend = CurrentRasBackend();
  if (!backend.Available()) return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
  // The caller names the entry in szEntryName of the same structure that receives the answer.
  const std::string name = FieldText(params->szEntryName);
  const std::vector<RasBackend::Entry> entries = backend.Entries();
  const RasBackend::Entry* entry = FindEntry(entries, name);
  if (entry == nullptr) return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
  CopyField(params->szUserName, entry->userName);
  // The stored secret stays with NetworkManager (or the user's keyring);
  // only whether there is one is told.
  auto kept = KeptPasswords().find(name);
  *passwordStored = entry->passwordStored || kept != KeptPasswords().end();
  // szPassword is filled only from a password kept in this run, so passwordStored can be TRUE
  // while szPassword comes back empty.
  CopyField(params->szPassword, kept != KeptPasswords().end() ? kept->second : std::string());
  return 0;
}

DWORD RasSetEntryDialParamsA(const char*, RASDIALPARAMSA* params, BOOL removePassword) {
  if (params == nullptr) return ERROR_INVALID_PARAMETER;
  if (params->dwSize != sizeof(RASDIALPARAMSA)) return ERROR_INVALID_SIZE;
  RasBackend& backend = CurrentRasBackend();
  if (!backend.Available()) return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
  const std::string name = FieldText(params->szEntryName);
  // Passwords are kept only for entries that the backend lists at the time of the call.
  if (FindEntry(backend.Entries(), name) == nullptr) return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
  const std::string password = FieldText(params->szPassword);
  // An empty password clears the kept one just as removePassword does, and RasGetEntryDialParamsA
  // then reports only what the backend stores.
  if (removePassword || password.empty()) {
    KeptPasswords().erase(name);
  } else {
    KeptPasswords()[name] = password;
  }
  return 0;
}

DWORD RasDialA(void*, const char*, RASDIALPARAMSA* params, DWORD notifierType, HWND notifier,
               HRASCONN* connection) {
  if (params == nullptr || connection == nullptr) return ERROR_INVALID_PARAMETER;
  if (params->dwSize != sizeof(RASDIALPARAMSA)) return ERROR_INVALID_SIZE;
  // Progress is delivered only by posting to a window, so only window notification is accepted,
  // and the window must be live.
  if (notifierType != kNotifierWindow || !IsWindow(notifier)) return ERROR_INVALID_PARAMETER;
  *connection = kNoRasConnection;
  // *connection is cleared before any later failure, so a caller never keeps a handle from an
  // earlier dial.
  RasBackend& backend = CurrentRasBackend();
  if (!backend.Available()) return ERROR_RASMAN_CANNOT_INITIALIZE;
  // The same name always gives the same number, so the dialer can register "RASDIALEVENT" itself
  // and compare what it receives.
  const UINT message = RegisterWindowMessage("RASDIALEVENT");
  // Posted, never called: the dialer handles progress from its message loop,
  // also for an activation that is complete before this call returns.
  RasBackend::Progress progress = [notifier, message](DWORD state, DWORD error) {
    // wParam carries the connection state and lParam the error code.
    PostMessage(notifier, message, state, static_cast<LPARAM>(error));
  };
  return backend.Dial(FieldText(params->szEntryName), FieldText(params->szPassword),
                      std::move(progress), *connection);
}

DWORD RasHangUpA(HRASCONN connection) {
  RasBackend& backend = CurrentRasBackend();
  if (!backend.Available()) return ERROR_INVALID_HANDLE;
  // The handle is passed on unchecked; the backend decides what an unknown handle returns.
  return backend.HangUp(connection);
}

DWORD RasGetErrorStringA(unsigned code, char* buffer, DWORD size) {
  if (buffer == nullptr) return ERROR_INVALID_PARAMETER;
  std::string text = RasErrorText(code);
  // The backend is asked only for a code that RasErrorText leaves empty, and a code with no text
  // from either gives ERROR_INVALID_PARAMETER.
  if (text.empty()) text = CurrentRasBackend().ErrorText(code);
  if (text.empty()) return ERROR_INVALID_PARAMETER;
  // size must count the terminator: a text of 10 characters needs a size of 11.
  if (size < text.size() + 1) return ERROR_INSUFFICIENT_BUFFER;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return 0;
}

}  // namespace rasapi32

void RegisterRasModule() {
  RegisterModule("rasapi32.dll",
                 {
                     {"RasEnumEntriesA", Export(&rasapi32::RasEnumEntriesA)},
                     {"RasEnumConnectionsA", Export(&rasapi32::RasEnumConnectionsA)},
                     {"RasGetProjectionInfoA", Export(&rasapi32::RasGetProjectionInfoA)},
                     {"RasGetEntryDialParamsA", Export(&rasapi32::RasGetEntryDialParamsA)},
                     {"RasSetEntryDialParamsA", Export(&rasapi32::RasSetEntryDialParamsA)},
                     {"RasDialA", Export(&rasapi32::RasDialA)},
                     {"RasHangUpA", Export(&rasapi32::RasHangUpA)},
                     {"RasGetErrorStringA", Export(&rasapi32::RasGetErrorStringA)},
                 },
                 RasStatusStrings());
}

}  // namespace os
