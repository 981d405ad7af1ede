// SocketClient's writes and reads, and the waits between them.
//
// Received bytes go through a buffer, read in pieces, instead of one receive
// call per byte of a line; what a caller sees stays that of a byte-at-a-time
// reader: a block read after a line read gets the bytes after the line, the
// peer counts as closed only when nothing buffered is left, and the time-outs
// run as before. Waiting messages run before every receive or send call and
// whenever a read or write has to wait; what is already buffered is handed
// out without a turn of the event loop.

#include <algorithm>
#include <cmath>

#include "net/socket_client.h"
#include "net/socket_errors.h"
#include "net/winsock_library.h"
#include "os/message_loop.h"

namespace net {

void SocketClient::SendLine(const std::string& line) {
  if (Socket == os::INVALID_SOCKET) RaiseSocketError(kErrNotConnected);
  WinsockLibrary& ws = Winsock();
  std::string data = line + "\r\n";
  Timer.Start();
  std::size_t position = 0;
  do {
    os::ProcessMessages();
    int n = ws.send(Socket, data.data() + position, static_cast<int>(data.size() - position),
                    SendFlags);
    if (n == os::SOCKET_ERROR) {
      int code = ws.WSAGetLastError();
      if (code == os::WSAEWOULDBLOCK) {
        // FD_WRITE comes when the connection takes data again.
        WriteReady = false;
        os::WaitUntil([this] { return WriteReady || Timer.TimedOut || Canceled; });
      } else if (!Canceled) {
        RaiseSocketError(code);
      }
    } else {
      position += static_cast<std::size_t>(n);
    }
  } while (position < data.size() && !Timer.TimedOut && !Canceled);
  Timer.Stop();
  if (Timer.TimedOut) RaiseTimedOut();
  if (Canceled) RaiseCanceled();
}

int SocketClient::ReadLine(std::string& line) {
  int result = -1;
  if (Socket == os::INVALID_SOCKET) RaiseSocketError(kErrNotConnected);
  WaitForData();
  Timer.Start();
  ReadReady = false;
  line.clear();
  bool found = false;
  std::size_t taken = 0;
  int n = 0;
  do {
    n = 0;
    switch (m_received.TakeLine(kMaxLine, line, taken)) {
      case LineBuffer::LineResult::kLine:
        found = true;
        break;
      case LineBuffer::LineResult::kTooLong:
        RaiseError("Line from the server is longer than " + std::to_string(kMaxLine) + " bytes");
      case LineBuffer::LineResult::kNeedMore:
        n = Receive();
        break;
    }
  } while (!found && !Canceled && !Timer.TimedOut && !(PeerClosed && n == 0));
  Timer.Stop();
  std::size_t consumed = taken;
  if (found) {
    result = GetReplyCode(line);
  } else {
    // The part of a line the peer closed in is consumed, as it would have been.
    line.clear();
    if (PeerClosed && n == 0) {
      consumed = m_received.Size();
      m_received.Clear();
    }
  }
  // A byte-at-a-time reader saw a read notification for every byte after the
  // first, so after taking two bytes or more the next read starts at once,
  // even when nothing more comes (an empty body before the close).
  if (consumed >= 2) ReadReady = true;
  if (Timer.TimedOut) RaiseTimedOut();
  if (Canceled) RaiseCanceled();
  return result;
}

void SocketClient::ReadToStream(MemoryStream& stream, int count) {
  if (Socket == os::INVALID_SOCKET) RaiseSocketError(kErrNotConnected);
  if (OnProgress) OnProgress(this, 0, 0);
  int received = 0;
  WaitForData();
  ReadReady = false;
  Timer.Start();
  bool done = false;
  do {
    int size = count < 0 ? kBlockSize : std::min(count - received, kBlockSize);
    int n = 0;
    if (size > 0) n = m_received.Empty() ? Receive() : 1;
    if (n > 0) {
      n = static_cast<int>(std::min(m_received.Size(), static_cast<std::size_t>(size)));
      if (!stream.Fits(static_cast<std::size_t>(n))) {
        RaiseError("Response body is larger than " + std::to_string(stream.Limit()) + " bytes");
      }
      stream.Write(m_received.Data(), static_cast<std::size_t>(n));
      m_received.Drop(static_cast<std::size_t>(n));
      received += n;
      if (OnProgress) {
        int perc = count > 0 ? static_cast<int>(std::lround(static_cast<double>(stream.Position()) *
                                                            100.0 / count))
                             : -1;
        OnProgress(this, perc, received);
      }
      Timer.Start();  // each piece restarts the time-out
    }
    done = (n == 0 && Drained()) || received == count;
  } while (!done && !Canceled && !Timer.TimedOut);
  Timer.Stop();
  if (done) {
    Fire(OnClosed);
  } else if (Canceled) {
    RaiseCanceled();
  } else {
    RaiseTimedOut();
  }
}

void SocketClient::WaitForData() {
  Wait([this] {
    return ReadReady || !m_received.Empty() || Canceled || Timer.TimedOut || AsyncError;
  });
  if (Canceled) RaiseCanceled();
  if (Timer.TimedOut) RaiseTimedOut();
  if (AsyncError) RaiseSocketError(AsyncErrorCode);
}

int SocketClient::Receive() {
  os::ProcessMessages();
  WinsockLibrary& ws = Winsock();
  int n = ws.recv(Socket, m_received.Space(kReceiveSize), kReceiveSize, 0);
  if (n > 0) m_received.Commit(static_cast<std::size_t>(n));
  if (n == os::SOCKET_ERROR) {
    int code = ws.WSAGetLastError();
    if (code == os::WSAEWOULDBLOCK) {
      // Sleep until the next notification instead of asking again at once.
      ReadReady = false;
      os::WaitUntil(
          [this] { return ReadReady || PeerClosed || Canceled || Timer.TimedOut || AsyncError; });
    } else if (!Canceled) {
      RaiseSocketError(code);
    }
    return -1;
  }
  if (n == 0 && !PeerClosed) {
    // The close is seen; its notification is on its way.
    os::WaitUntil([this] { return PeerClosed || Canceled || Timer.TimedOut || AsyncError; });
  }
  return n;
}

}  // namespace net
