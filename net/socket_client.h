#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/line_buffer.h"
#include "net/memory_stream.h"
#include "net/time_counter.h"
#include "os/message_window.h"
#include "os/winsock.h"

// One TCP connection whose operations look synchronous to the caller: each
// returns when done or raises a transport exception. Inside, each waits on the
// event loop for Winsock's notifications, bounded by TimeOut seconds without
// progress and ended early by Cancel, so the program stays responsive.
namespace net {

class SocketClient;

using TNotifyEvent = std::function<void(SocketClient* sender)>;
using TmsProgressEvent = std::function<void(SocketClient* sender, int perc, int transferred)>;
// The handler may change the message the exception will carry.
using TmsErrorEvent = std::function<void(SocketClient* sender, std::string& msg)>;

// The messages of NotifyWindow.
constexpr os::UINT WM_HOSTRESOLVED = os::WM_USER + 148;
constexpr os::UINT WM_SERVICERESOLVED = os::WM_USER + 149;
constexpr os::UINT WM_SOCKETEVENT = os::WM_USER + 150;

class SocketClient {
 public:
  // The longest line ReadLine accepts, its line feed included.
  static constexpr std::size_t kMaxLine = 1024;
  // The most bytes a block read hands out at a time (one progress event each).
  static constexpr int kBlockSize = 8192;
  // The most bytes one receive call takes into the buffer the reads draw on.
  static constexpr int kReceiveSize = 64 * 1024;
  // Every notification a connection needs (51).
  static constexpr long kSelectEvents = os::FD_READ | os::FD_WRITE | os::FD_CONNECT | os::FD_CLOSE;

  SocketClient();
  virtual ~SocketClient();
  SocketClient(const SocketClient&) = delete;
  SocketClient& operator=(const SocketClient&) = delete;

  // Whether the process-wide Winsock library is loaded; setting loads or
  // unloads it (EWinsockDLLError "Winsock not found").
  bool WinsockLoaded() const;
  void SetWinsockLoaded(bool loaded);
  int TimeOut() const { return Timer.TimeOut; }
  void SetTimeOut(int seconds) { Timer.TimeOut = seconds; }

  // Clears every wait flag; called before each Open.
  virtual void Reset();
  // The first three characters of line as a number, -1 when they are none.
  virtual int GetReplyCode(const std::string& line);
  // Starts Winsock, resolves the host and the port, creates the socket.
  virtual void Open();
  virtual void Close();
  // Abandons what is under way: the current or next wait raises
  // ECanceledError. Safe to call from a handler that runs during a wait.
  virtual void Cancel();

  void Connect();
  void SendLine(const std::string& line);  // sends line + CR LF
  // Reads one line, CR and LF removed; a peer that closes in the middle of a
  // line gives an empty line. Returns GetReplyCode of the line, or -1.
  int ReadLine(std::string& line);
  // Reads count bytes into stream, or until the peer closes when count < 0.
  void ReadToStream(MemoryStream& stream, int count);

  // Each stops the counter and fires OnError before it raises.
  void RaiseSocketError(int code);  // nothing when code is 0
  [[noreturn]] void RaiseTimedOut();
  [[noreturn]] void RaiseCanceled();
  // ESocketError with a text of its own, for the bounds on what a peer sends.
  [[noreturn]] void RaiseError(std::string message);

  // The peer has closed and every byte it sent has been read.
  bool Drained() const { return PeerClosed && m_received.Empty(); }

  std::string Host;  // "name", "name:port", "[IPv6]" or "[IPv6]:port"
  std::uint16_t DefaultPort = 0;
  std::string Service;
  TNotifyEvent OnOpen;
  TNotifyEvent OnClosing;
  TNotifyEvent OnClosed;
  TNotifyEvent OnCancel;
  TmsProgressEvent OnProgress;
  TmsErrorEvent OnError;
  os::HWND NotifyWindow = 0;
  os::SOCKET Socket = os::INVALID_SOCKET;
  os::HANDLE AsyncHandle = 0;
  TTimeCounter Timer;
  std::uint32_t Address = 0;  // the first IPv4 address, network byte order; 0 when none
  std::string IPAddress;
  std::uint16_t Port = 0;
  int StartupCount = 0;
  bool Canceled = false;
  bool HostResolved = false;
  bool ServiceResolved = false;
  bool Connected = false;
  bool ReadReady = false;
  bool WriteReady = false;
  bool PeerClosed = false;
  bool AsyncError = false;
  std::uint16_t AsyncErrorCode = 0;
  std::uint16_t SendFlags = 0;

 private:
  // Answer buffers of the lookups, apart from the object so that a lookup
  // that could not be cancelled never writes into freed memory.
  struct Answers {
    alignas(os::HOSTENT) char host[os::MAXGETHOSTSTRUCT];
    alignas(os::SERVENT) char service[os::MAXGETHOSTSTRUCT];
  };

  os::LRESULT Notify(os::UINT msg, os::WPARAM wParam, os::LPARAM lParam);
  void SetAsyncError(std::uint16_t code);
  void Fire(const TNotifyEvent& event);
  // Starts the counter, waits on the event loop until done(), stops it.
  void Wait(const std::function<bool()>& done);
  void ResolveHost();
  // One connection attempt: 0 when connected, else the Winsock code it ended with.
  int ConnectTo(os::SOCKADDR_INET address);
  void ResolvePort();
  void AbandonLookup(bool answered);
  // The first wait of both reads: for data, a cancel, a time-out or an error.
  void WaitForData();
  // One receive call into the buffer: n > 0 bytes came, 0 when the peer has
  // closed, -1 when nothing came (having waited for the next notification).
  int Receive();

  std::unique_ptr<os::MessageWindow> m_window;
  std::unique_ptr<Answers> m_answers;
  LineBuffer m_received;                       // bytes received and not yet read
  std::vector<os::SOCKADDR_INET> m_addresses;  // of Host, tried in this order by Connect
};

}  // namespace net
