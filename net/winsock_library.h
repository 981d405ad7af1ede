#pragma once

#include "os/library.h"
#include "os/winsock.h"

// The Winsock library, loaded at run time by name and called only through
// functions looked up by name at each call, so a missing library or function
// is an error the user can be shown rather than a failure to start.
namespace net {

// The module name the library is loaded by.
inline constexpr const char* kWinsockModule = "wsock32.dll";

class WinsockLibrary {
 public:
  WinsockLibrary() = default;
  ~WinsockLibrary();  // unloads
  WinsockLibrary(const WinsockLibrary&) = delete;
  WinsockLibrary& operator=(const WinsockLibrary&) = delete;

  os::HMODULE Handle() const { return m_handle; }
  bool Loaded() const { return m_handle != 0; }
  // EWinsockDLLError "Winsock not found" when the module is missing.
  void Load();
  void Unload();

  // Each raises EWinsockDLLError "Winsock is not loaded", or "Function <name>
  // not found" when the module lacks it; otherwise Winsock's own result.
  int WSAStartup(std::uint16_t version, os::WSADATA* data) const;
  int WSACleanup() const;
  int WSAGetLastError() const;
  bool WSAIsBlocking() const;
  int WSACancelBlockingCall() const;
  os::HANDLE WSAAsyncGetHostByName(os::HWND window, os::UINT msg, const char* name, char* buffer,
                                   int buflen) const;
  os::HANDLE WSAAsyncGetAddrInfo(os::HWND window, os::UINT msg, const char* name, char* buffer,
                                 int buflen) const;
  os::HANDLE WSAAsyncGetServByName(os::HWND window, os::UINT msg, const char* name,
                                   const char* proto, char* buffer, int buflen) const;
  int WSACancelAsyncRequest(os::HANDLE request) const;
  int WSAAsyncSelect(os::SOCKET s, os::HWND window, os::UINT msg, long events) const;
  os::SOCKET socket(int af, int type, int protocol) const;
  int connect(os::SOCKET s, const os::SOCKADDR* name, int namelen) const;
  int send(os::SOCKET s, const char* buf, int len, int flags) const;
  int recv(os::SOCKET s, char* buf, int len, int flags) const;
  int closesocket(os::SOCKET s) const;
  std::uint16_t htons(std::uint16_t host) const;
  std::uint32_t inet_addr(const char* text) const;
  int inet_pton(int af, const char* text, void* address) const;

 private:
  template <typename Fn>
  Fn* Function(const char* name) const;

  os::HMODULE m_handle = 0;
};

// The process-wide library, created on first use and unloaded at exit. Its
// creation makes the platform's Winsock module available under its name.
WinsockLibrary& Winsock();

}  // namespace net
