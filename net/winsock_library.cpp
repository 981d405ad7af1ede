/*
 * Loads the Winsock module on demand and calls each of its functions by looking up its address by
 * name on every call. A module or function that is missing therefore raises EWinsockDLLError at
 * the call that needs it. Load and Unload both return at once when there is nothing to do.
 * Winsock() hands out one process-wide instance, whose destructor unloads the module when static
 * objects are destroyed.
 */
#include "net/winsock_library.h"

#include "net/socket_errors.h"

namespace net {
namespace {

// Module handles below this value are failures, as the platform's loader
// reports them.
constexpr os::HMODULE kFirstValidModule = 32;

}  // namespace

WinsockLibrary::~WinsockLibrary() { Unload(); }

void WinsockLibrary::Load() {
  if (Loaded()) return;
  os::HMODULE handle = os::LoadLibrary(kWinsockModule);
  // Every handle from 0 to 31 counts as a failed load. m_handle is set to 0 before the throw.
  if (handle < kFirstValidModule) {
    m_handle = 0;
    throw EWinsockDLLError(TransportText(kErrWinsockNotFound));
  }
  m_handle = handle;
}

void WinsockLibrary::Unload() {
  if (!Loaded()) return;
  os::FreeLibrary(m_handle);
  m_handle = 0;
}

// Nothing is cached, so after Unload every wrapper raises "Winsock is not loaded" before it calls
// anything. The address is cast to the exact type of the declared os::wsock32 function, so each
// call passes its arguments with that signature.
template <typename Fn>
Fn* WinsockLibrary::Function(const char* name) const {
  if (!Loaded()) throw EWinsockDLLError(TransportText(kErrWinsockNotLoaded));
  os::FARPROC fn = os::GetProcAddress(m_handle, name);
  if (fn == nullptr) throw EWinsockDLLError(FunctionNotFoundMessage(name));
  return reinterpret_cast<Fn*>(fn);
}

int WinsockLibrary::WSAStartup(std::uint16_t version, os::WSADATA* data) const {
  return Function<decltype(os::wsock32::WSAStartup)>("WSAStartup")(version, data);
}

int WinsockLibrary::WSACleanup() const {
  return Function<decltype(os::wsock32::WSACleanup)>("WSACleanup")();
}

int WinsockLibrary::WSAGetLastError() const {
  return Function<decltype(os::wsock32::WSAGetLastError)>("WSAGetLastError")();
}

// Any nonzero result from the library counts as true.
bool WinsockLibrary::WSAIsBlocking() const {
  return Function<decltype(os::wsock32::WSAIsBlocking)>("WSAIsBlocking")() != 0;
}

int WinsockLibrary::WSACancelBlockingCall() const {
  return Function<decltype(os::wsock32::WSACancelBlockingCall)>("WSACancelBlockingCall")();
}

os::HANDLE WinsockLibrary::WSAAsyncGetHostByName(os::HWND window, os::UINT msg, const char* name,
                                                 char* buffer, int buflen) const {
  return Function<decltype(os::wsock32::WSAAsyncGetHostByName)>("WSAAsyncGetHostByName")(
      window, msg, name, buffer, buflen);
}

os::HANDLE WinsockLibrary::WSAAsyncGetAddrInfo(os::HWND window, os::UINT msg, const char* name,
                                               char* buffer, int buflen) const {
  return Function<decltype(os::wsock32::WSAAsyncGetAddrInfo)>("WSAAsyncGetAddrInfo")(
      window, msg, name, buffer, buflen);
}

os::HANDLE WinsockLibrary::WSAAsyncGetServByName(os::HWND window, os::UINT msg, const char* name,
                                                 const char* proto, char* buffer,
                                                 int buflen) const {
  return Function<decltype(os::wsock32::WSAAsyncGetServByName)>("WSAAsyncGetServByName")(
      window, msg, name, proto, buffer, buflen);
}

int WinsockLibrary::WSACancelAsyncRequest(os::HANDLE request) const {
  return Function<decltype(os::wsock32::WSACancelAsyncRequest)>("WSACancelAsyncRequest")(request);
}

int WinsockLibrary::WSAAsyncSelect(os::SOCKET s, os::HWND window, os::UINT msg, long events) const {
  return Function<decltype(os::wsock32::WSAAsyncSelect)>("WSAAsyncSelect")(s, window, msg, events);
}

os::SOCKET WinsockLibrary::socket(int af, int type, int protocol) const {
  return Function<decltype(os::wsock32::socket)>("socket")(af, type, protocol);
}

int WinsockLibrary::connect(os::SOCKET s, const os::SOCKADDR* name, int namelen) const {
  return Function<decltype(os::wsock32::connect)>("connect")(s, name, namelen);
}

int WinsockLibrary::send(os::SOCKET s, const char* buf, int len, int flags) const {
  return Function<decltype(os::wsock32::send)>("send")(s, buf, len, flags);
}

int WinsockLibrary::recv(os::SOCKET s, char* buf, int len, int flags) const {
  return Function<decltype(os::wsock32::recv)>("recv")(s, buf, len, flags);
}

int WinsockLibrary::closesocket(os::SOCKET s) const {
  return Function<decltype(os::wsock32::closesocket)>("closesocket")(s);
}

// Byte swapping goes through the library as well, so even htons needs the library loaded.
std::uint16_t WinsockLibrary::htons(std::uint16_t host) const {
  return Function<decltype(os::wsock32::htons)>("htons")(host);
}

std::uint32_t WinsockLibrary::inet_addr(const char* text) const {
  return Function<decltype(os::wsock32::inet_addr)>("inet_addr")(text);
}

// As with inet_pton in general, 1 means the text was a valid address of family af. ResolveHost
// treats every other result as failure.
int WinsockLibrary::inet_pton(int af, const char* text, void* address) const {
  return Function<decltype(os::wsock32::inet_pton)>("inet_pton")(af, text, address);
}

// The first call registers the module and builds the library. Every later call returns that same
// library.
WinsockLibrary& Winsock() {
  // Registered first, so the module table outlives the library that unloads
  // itself from it at exit.
  [[maybe_unused]] static const bool registered = (os::RegisterWinsockModule(), true);
  static WinsockLibrary library;
  return library;
}

}  // namespace net
