#pragma once

#include "os/winsock.h"

// What the parts of the Winsock module share; not for callers.
namespace os::winsock_internal {

// Sets the calling thread's WSAGetLastError code and returns SOCKET_ERROR.
int Fail(int code);
// Whether WSAStartup has been called more often than WSACleanup.
bool Started();
// What the last WSACleanup does: every socket closed, every lookup cancelled.
void CloseAllSockets();
void CancelAllLookups();

}  // namespace os::winsock_internal
