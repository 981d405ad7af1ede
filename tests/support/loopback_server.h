#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A TCP server on 127.0.0.1 that plays a script to every connection it
// accepts, one connection at a time, on a thread of its own (the client under
// test waits on the event loop of the test's thread). It records the exact
// bytes of each request it reads.
namespace testsupport {

struct ServerStep {
  enum class Kind {
    kReadRequest,   // read up to and including the empty line that ends a request
    kSend,          // send bytes as one piece
    kSendBytewise,  // send bytes one at a time, each in a segment of its own,
                    // micros microseconds apart
    kPause,         // wait ms milliseconds
    kClose,         // close the connection (FIN)
    kReset,         // abort the connection (RST)
    kHold,          // keep the connection open, silent, until the server stops
  };
  Kind kind;
  std::string bytes;
  int ms = 0;
  int micros = 0;
};

ServerStep ReadRequest();
ServerStep Send(std::string bytes);
ServerStep SendBytewise(std::string bytes, int micros = 200);
ServerStep Pause(int ms);
ServerStep CloseConnection();
ServerStep ResetConnection();
ServerStep Hold();

// The usual exchange: read the request, answer with reply, close.
std::vector<ServerStep> Answer(std::string reply);
std::vector<ServerStep> AnswerBytewise(std::string reply, int micros = 200);

class LoopbackServer {
 public:
  enum class Family { kIpv4, kIpv6 };  // listens on 127.0.0.1, or on [::1]

  explicit LoopbackServer(std::vector<ServerStep> script, Family family = Family::kIpv4);
  ~LoopbackServer();  // stops holding, closes, joins
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::uint16_t Port() const { return m_port; }
  std::string HostPort() const;  // "127.0.0.1:<port>" or "[::1]:<port>"

  // Whether this machine can listen on [::1].
  static bool HasIpv6Loopback();
  std::string Url(const std::string& path = "/") const;

  std::vector<std::string> Requests() const;
  std::string LastRequest() const;  // empty when none came
  int Connections() const;

 private:
  void Run();
  void Serve(int fd);
  bool ReadRequestFrom(int fd);
  bool Sleep(int ms);  // false when the server is stopping
  bool Stopping() const;

  std::vector<ServerStep> m_script;
  int m_listen = -1;
  int m_wake[2] = {-1, -1};  // written to when the server stops
  std::uint16_t m_port = 0;
  Family m_family;
  mutable std::mutex m_lock;
  std::condition_variable m_stopped;
  bool m_stop = false;
  std::vector<std::string> m_requests;
  int m_connections = 0;
  std::thread m_thread;
};

// A port on 127.0.0.1 where nothing listens: held bound, so no one else takes
// it while it lives, and a connection attempt is refused.
class ClosedPort {
 public:
  ClosedPort();
  ~ClosedPort();
  ClosedPort(const ClosedPort&) = delete;
  ClosedPort& operator=(const ClosedPort&) = delete;
  std::uint16_t Port() const { return m_port; }
  std::string HostPort() const;

 private:
  int m_fd = -1;
  std::uint16_t m_port = 0;
};

}  // namespace testsupport
