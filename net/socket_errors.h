#pragma once

#include <string>

#include "base/exception.h"

// The transport's exceptions and the texts they carry. Each exception holds
// only its message; none carries a numeric code.
namespace net {

class ESocketError : public base::Exception {
  using Exception::Exception;
};

// Shared with the dial-up manager.
using base::ECanceledError;
using base::ETimedOutError;

// The Winsock library is missing, not loaded, or lacks a function.
class EWinsockDLLError : public base::Exception {
  using Exception::Exception;
};

// Numbers of the transport's own texts.
constexpr int kErrTimedOut = 57000;           // "Operation timed out"
constexpr int kErrCanceled = 57001;           // "Operation has been canceled"
constexpr int kErrServerRequired = 57002;     // "Server property is required"
constexpr int kErrWinsockVersion = 57003;     // "Invalid Winsock version"
constexpr int kErrResolveHost = 57004;        // "Error resolving remote host"
constexpr int kErrServiceRequired = 57005;    // "Service name is required"
constexpr int kErrProxyPortRequired = 57006;  // "Proxy port is required"
constexpr int kErrInvalidUrl = 57007;         // "Invalid URL"
constexpr int kErrNotConnected = 57008;       // "You have to connect to the server first"
constexpr int kErrFunctionNotFound = 57010;   // "Function %s not found"
constexpr int kErrWinsockNotLoaded = 57011;   // "Winsock is not loaded"
constexpr int kErrWinsockNotFound = 57012;    // "Winsock not found"

// The program's text for a transport or Winsock code ("[10061] Connection
// refused"), or the empty string when it has none.
std::string TransportText(int code);

// TransportText, or "Error #" and the code when there is no text.
std::string SocketErrorMessage(int code);

// "Function <name> not found".
std::string FunctionNotFoundMessage(const std::string& function);

}  // namespace net
