#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "os/message_window.h"
#include "os/seam.h"

// The Remote Access Service functions the dialer calls, with their own
// meaning: the module is "rasapi32.dll" in the module table (os/library.h) and
// callers look every function up by name there. The phone book and the
// connections come from a backend: NetworkManager on the system D-Bus unless a
// test installs its own. Dial progress arrives as the registered
// "RASDIALEVENT" message posted to the notifier window (wParam: the
// RASCONNSTATE, lParam: the error code).
namespace os {

using DWORD = std::uint32_t;
using BOOL = int;
// A connection as 32 bits, so that the structures keep the sizes the dialer
// gives as dwSize.
using HRASCONN = std::uint32_t;
constexpr HRASCONN kNoRasConnection = 0xFFFFFFFFu;  // the handle -1: none

constexpr std::size_t RAS_MaxEntryName = 256;
constexpr std::size_t RAS_MaxDeviceType = 16;
constexpr std::size_t RAS_MaxDeviceName = 128;
constexpr std::size_t RAS_MaxPhoneNumber = 128;
constexpr std::size_t RAS_MaxCallbackNumber = 128;
constexpr std::size_t UNLEN = 256;
constexpr std::size_t PWLEN = 256;
constexpr std::size_t DNLEN = 15;
constexpr std::size_t RAS_MaxIpAddress = 15;

struct RASENTRYNAMEA {
  DWORD dwSize;
  char szEntryName[RAS_MaxEntryName + 1];
};

struct RASCONNA {
  DWORD dwSize;
  HRASCONN hrasconn;
  char szEntryName[RAS_MaxEntryName + 1];
  char szDeviceType[RAS_MaxDeviceType + 1];
  char szDeviceName[RAS_MaxDeviceName + 1];
};

struct RASDIALPARAMSA {
  DWORD dwSize;
  char szEntryName[RAS_MaxEntryName + 1];
  char szPhoneNumber[RAS_MaxPhoneNumber + 1];
  char szCallbackNumber[RAS_MaxCallbackNumber + 1];
  char szUserName[UNLEN + 1];
  char szPassword[PWLEN + 1];
  char szDomain[DNLEN + 1];
};

struct RASPPPIPA {
  DWORD dwSize;
  DWORD dwError;
  char szIpAddress[RAS_MaxIpAddress + 1];
};

static_assert(sizeof(RASENTRYNAMEA) == 264);
static_assert(sizeof(RASCONNA) == 412);
static_assert(offsetof(RASCONNA, hrasconn) == 4 && offsetof(RASCONNA, szEntryName) == 8);
static_assert(sizeof(RASDIALPARAMSA) == 1052);
static_assert(sizeof(RASPPPIPA) == 24);

constexpr DWORD RASP_PppIp = 0x8021;            // the IP projection of RasGetProjectionInfo
constexpr DWORD kNotifierWindow = 0xFFFFFFFFu;  // RasDial's notifier is a window

// RASCONNSTATE values the backends report.
constexpr DWORD RASCS_OpenPort = 0;
constexpr DWORD RASCS_PortOpened = 1;
constexpr DWORD RASCS_ConnectDevice = 2;
constexpr DWORD RASCS_DeviceConnected = 3;
constexpr DWORD RASCS_AllDevicesConnected = 4;
constexpr DWORD RASCS_Authenticate = 5;
constexpr DWORD RASCS_Authenticated = 14;
constexpr DWORD RASCS_StartAuthentication = 19;
constexpr DWORD RASCS_LogonNetwork = 21;
constexpr DWORD RASCS_Connected = 0x2000;
constexpr DWORD RASCS_Disconnected = 0x2001;

// Result codes (0 is success) of the RAS range that the module gives itself.
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_BUFFER_TOO_SMALL = 603;
constexpr DWORD ERROR_CANNOT_FIND_PHONEBOOK_ENTRY = 623;
constexpr DWORD ERROR_USER_DISCONNECTION = 631;
constexpr DWORD ERROR_INVALID_SIZE = 632;
constexpr DWORD ERROR_PROJECTION_NOT_COMPLETE = 730;
constexpr DWORD ERROR_NO_CONNECTION = 668;
constexpr DWORD ERROR_RASMAN_CANNOT_INITIALIZE = 711;  // no dial-up service (no NetworkManager)
// Failures that NetworkManager explains: base + its reason number, so each
// reason has a text of its own.
constexpr DWORD kActiveReasonBase = 20000;  // NMActiveConnectionStateReason
constexpr DWORD kDeviceReasonBase = 21000;  // NMDeviceStateReason
// A refusal of a D-Bus call: its message is kept and given a code of this
// range, reused when the same text comes again.
constexpr DWORD kBusErrorBase = 22000;
constexpr DWORD kBusErrorCodes = 256;

// String resources of the module (LoadString): the status texts.
constexpr unsigned kStringOpenPort = 120;
constexpr unsigned kStringDialing = 122;
constexpr unsigned kStringAuthenticate = 124;
constexpr unsigned kStringLogonNetwork = 128;
constexpr unsigned kStringConnected = 129;
constexpr unsigned kStringAuthenticated = 131;

// Where the phone book, the connections and the dials come from. Every call
// is made on the thread of the event loop; progress may be reported during
// Dial or later, from the event loop.
class RasBackend {
 public:
  struct Entry {
    std::string name;  // ANSI
    bool passwordStored = false;
    std::string userName;
  };
  struct Connection {
    HRASCONN handle = kNoRasConnection;
    std::string entry;
    std::string deviceType;  // "gsm", "vpn" ...
    std::string ipAddress;   // empty: no IPv4 address (yet)
  };
  using Progress = std::function<void(DWORD state, DWORD error)>;

  virtual ~RasBackend() = default;
  // False when there is no dial-up service at all.
  virtual bool Available() = 0;
  virtual std::vector<Entry> Entries() = 0;
  virtual std::vector<Connection> Connections() = 0;
  // Starts bringing up entry. The password, when not empty, is for this dial
  // only. Returns 0 and the connection's handle, or an error code. progress
  // runs for each state until RASCS_Connected or an error.
  virtual DWORD Dial(const std::string& entry, const std::string& password, Progress progress,
                     HRASCONN& handle) = 0;
  virtual DWORD HangUp(HRASCONN handle) = 0;
  // The text of a code this backend gave; empty for the others.
  virtual std::string ErrorText(DWORD code) = 0;
};

// Installs backend (not owned) and returns the previous one; nullptr puts
// back NetworkManager.
RasBackend* SetRasBackend(RasBackend* backend);
RasBackend& CurrentRasBackend();
using ScopedRasBackend = ScopedInstall<RasBackend, SetRasBackend>;

namespace rasapi32 {

DWORD RasEnumEntriesA(const char* reserved, const char* phoneBook, RASENTRYNAMEA* entries,
                      DWORD* size, DWORD* count);
DWORD RasEnumConnectionsA(RASCONNA* connections, DWORD* size, DWORD* count);
DWORD RasGetProjectionInfoA(HRASCONN connection, DWORD projection, void* buffer, DWORD* size);
DWORD RasGetEntryDialParamsA(const char* phoneBook, RASDIALPARAMSA* params, BOOL* passwordStored);
DWORD RasSetEntryDialParamsA(const char* phoneBook, RASDIALPARAMSA* params, BOOL removePassword);
// The notifier is a window (notifierType kNotifierWindow); no other kind is
// supported.
DWORD RasDialA(void* extensions, const char* phoneBook, RASDIALPARAMSA* params, DWORD notifierType,
               HWND notifier, HRASCONN* connection);
DWORD RasHangUpA(HRASCONN connection);
DWORD RasGetErrorStringA(unsigned code, char* buffer, DWORD size);

}  // namespace rasapi32

// Makes "rasapi32.dll" available in the module table, with its status texts.
void RegisterRasModule();

}  // namespace os
